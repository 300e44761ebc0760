#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace splintra {

/// The moment from which a run takes QSOs (--since): a UTC day, or a minute of it.
class Since {
  public:
    /// From "YYYYMMDD" or "YYYY-MM-DD", with an optional "HHMM" after it, straight after or
    /// after a blank or "T"; nothing for any other text, or a day or minute that is none.
    static std::optional<Since> parse(std::string_view text);

    enum class Place : std::uint8_t { Before, FromIt, Unknown };
    /// Where a QSO of QSO_DATE `date` and TIME_ON `time` lies: Unknown when its date is no
    /// date YYYYMMDD, or it falls on the day itself and its time, which is then needed, is no
    /// time HHMM[SS].
    Place placeOf(std::string_view date, std::string_view time) const;

    /// As the user reads it: "2024-06-01" or "2024-06-01 14:30".
    std::string text() const;

  private:
    std::uint32_t day_ = 0;  // YYYYMMDD
    int minute_ = -1;        // of the day; -1: from its start
};

/// The day a QSO_DATE value names, as YYYYMMDD; nothing when it is no date.
std::optional<std::uint32_t> dayOf(std::string_view date);
/// The minute of the day a TIME_ON value names (HHMM or HHMMSS); nothing when it is no time.
std::optional<int> minuteOf(std::string_view time);
/// Today's UTC date as YYYYMMDD.
std::uint32_t todayUtc();

}  // namespace splintra
