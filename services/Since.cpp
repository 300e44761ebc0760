/*
 * Turns date and time text into integers that sort in time order, and places a QSO before or from
 * a chosen moment. A day becomes a YYYYMMDD number and a time a minute of the day. The starting
 * moment and each QSO go through the same two readers, so both follow the same calendar and clock
 * checks. A negative minute means the whole day counts, and then no QSO time is read.
 */
#include "Since.h"

#include <chrono>

namespace splintra {

namespace {

bool allDigits(std::string_view text) {
    // The loop below passes over an empty text and would call it digits.
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Takes digits only, and at most nine are sure to fit 32 bits; the callers pass eight at most.
std::uint32_t number(std::string_view digits) {
    std::uint32_t n = 0;
    for (const char c : digits) n = n * 10 + static_cast<std::uint32_t>(c - '0');
    return n;
}

// Needs n below 100, since a tens part of 10 or more gives no digit.
std::string twoDigits(unsigned n) {
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

}  // namespace

std::optional<std::uint32_t> dayOf(std::string_view date) {
    if (date.size() != 8 || !allDigits(date)) return std::nullopt;
    const std::chrono::year_month_day day{
        std::chrono::year(static_cast<int>(number(date.substr(0, 4)))),
        std::chrono::month(number(date.substr(4, 2))), std::chrono::day(number(date.substr(6, 2)))};
    // Digits alone do not make a day: 20230229 stops here, 20240229 passes.
    if (!day.ok()) return std::nullopt;
    return number(date);
}

std::optional<int> minuteOf(std::string_view time) {
    if ((time.size() != 4 && time.size() != 6) || !allDigits(time)) return std::nullopt;
    const auto hour = number(time.substr(0, 2)), minute = number(time.substr(2, 2));
    // Seconds are checked but then dropped: 143059 gives 14 * 60 + 30 = 870.
    if (hour > 23 || minute > 59 || (time.size() == 6 && number(time.substr(4, 2)) > 59))
        return std::nullopt;
    return static_cast<int>(hour * 60 + minute);
}

std::uint32_t todayUtc() {
    const std::chrono::year_month_day today{
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    return static_cast<std::uint32_t>(static_cast<int>(today.year())) * 10000 +
           static_cast<unsigned>(today.month()) * 100 + static_cast<unsigned>(today.day());
}

std::optional<Since> Since::parse(std::string_view text) {
    std::string date;
    // Tried first, since a dashed date also has eight characters and would be cut to "2024-06-"
    // below.
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        date = std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) +
               std::string(text.substr(8, 2));
        text.remove_prefix(10);
    } else if (text.size() >= 8) {
        date = std::string(text.substr(0, 8));
        text.remove_prefix(8);
    } else {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> day = dayOf(date);
    if (!day) return std::nullopt;
    Since since;
    since.day_ = *day;
    if (text.empty()) return since;
    if (text.front() == ' ' || text.front() == 'T') text.remove_prefix(1);
    // minuteOf would also take six digits, so seconds are refused here, as is a separator with
    // nothing after it.
    if (text.size() != 4) return std::nullopt;
    const std::optional<int> minute = minuteOf(text);
    if (!minute) return std::nullopt;
    since.minute_ = *minute;
    return since;
}

Since::Place Since::placeOf(std::string_view date, std::string_view time) const {
    const std::optional<std::uint32_t> day = dayOf(date);
    if (!day) return Place::Unknown;
    // On another day the time is not read, so a QSO with a broken time is still placed.
    if (*day != day_) return *day < day_ ? Place::Before : Place::FromIt;
    if (minute_ < 0) return Place::FromIt;
    const std::optional<int> minute = minuteOf(time);
    if (!minute) return Place::Unknown;
    return *minute < minute_ ? Place::Before : Place::FromIt;
}

std::string Since::text() const {
    // For 20240601, 20240601 / 100 is 202406, and % 100 leaves month 6, written "06".
    std::string text = std::to_string(day_ / 10000) + "-" + twoDigits(day_ / 100 % 100) + "-" +
                       twoDigits(day_ % 100);
    if (minute_ >= 0)
        text += " " + twoDigits(static_cast<unsigned>(minute_ / 60)) + ":" +
                twoDigits(static_cast<unsigned>(minute_ % 60));
    return text;
}

}  // namespace splintra
