/*
 * Judges records one at a time and holds back what only the whole log can show. recordEnded()
 * tells a refusal at once; a record that is kept may add to a count by activator, park and day,
 * and to a list of hashed QSOs with their minutes. finish() turns the short counts and the close
 * neighbours in that list into warnings, so it must come after the last recordEnded().
 */
#include "ServiceCheck.h"

#include <algorithm>
#include <chrono>

#include "Ascii.h"

namespace splintra {

namespace {

// FNV-1a over lower-cased bytes, so that case makes no difference. `hash` brings in the parts
// hashed before, which lets calls be chained over several fields.
std::uint64_t foldedHash(std::string_view text, std::uint64_t hash) {
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(asciiLower(c))) * 1099511628211u;
    return (hash ^ 0xFF) * 1099511628211u;  // ends each part, so that parts do not run together
}

}  // namespace

// With window_ left at 0 none of the five fields is watched here and their ids stay empty:
// recordEnded() must return before it dereferences them.
ServiceCheck::ServiceCheck(Service service, std::optional<Since> since, WatchedFields& watched)
    : rules_(service, since, watched, todayUtc()) {
    if (service == Service::Qrz || service == Service::Lotw) window_ = kSameQsoMinutes;
    if (service == Service::ClubLog) window_ = kClubLogMinutes;
    if (window_ > 0) {
        call_ = watched.watch("call");
        date_ = watched.watch("qso_date");
        time_ = watched.watch("time_on");
        band_ = watched.watch("band");
        mode_ = watched.watch("mode");
    }
}

void ServiceCheck::recordEnded(const RecordValues& values, std::int64_t record, const Place& place,
                               const Tell& tell) {
    const ServiceRules::Judgement judgement = rules_.judge(values);
    switch (judgement.verdict) {
        case ServiceRules::Verdict::Refused:
            tell(Finding{FindingKind::ServiceRefuses, place.line, place.column, record,
                         judgement.field, judgement.reason});
            return;
        case ServiceRules::Verdict::BeforeSince:
        case ServiceRules::Verdict::NoPark:
            return;
        case ServiceRules::Verdict::Keep:
            break;
    }
    if (rules_.byPark()) {
        const ServiceRules::ParkQso& qso = rules_.parks();
        // A QSO made from two parks at once counts in full for each of them.
        for (const std::string_view park : qso.own.parks) {
            const std::string key =
                asciiUpper(qso.activator + " " + std::string(park) + " " + std::string(qso.date));
            Day& day = days_[key];
            if (day.qsos++ == 0) {
                day.record = record;
                day.place = place;
            }
        }
    }
    if (window_ == 0) return;
    const std::optional<std::uint32_t> day = dayOf(values.value(*date_));
    const std::optional<int> minute = minuteOf(values.value(*time_));
    if (!day || !minute) return;  // the ADIF rules tell of these
    const std::chrono::sys_days days{std::chrono::year_month_day{
        std::chrono::year(static_cast<int>(*day / 10000)), std::chrono::month(*day / 100 % 100),
        std::chrono::day(*day % 100)}};
    std::uint64_t key = 14695981039346656037u;
    for (const FieldId field : {*call_, *band_, *mode_}) key = foldedHash(values.value(field), key);
    // Minutes run on from 1970, so a pair across midnight still compares: 23:50 on the first day
    // is 1430, 00:10 on the second is 1450, 20 apart.
    heard_.push_back({key, days.time_since_epoch().count() * 1440 + *minute, record, place});
}

void ServiceCheck::finish(const Tell& tell) {
    for (const auto& [key, day] : days_) {
        if (day.qsos >= kActivationQsos) continue;
        // The key is "ACTIVATOR PARK YYYYMMDD".
        const std::size_t first = key.find(' '), last = key.rfind(' ');
        tell(Finding{FindingKind::ShortActivation, day.place.line, day.place.column, day.record, "",
                     shortActivationText(std::string_view(key).substr(first + 1, last - first - 1),
                                         std::string_view(key).substr(last + 1), day.qsos)});
    }
    // Puts the QSOs of one key side by side in time order, so that comparing neighbours is enough.
    // In the same minute the later record comes second and gets the warning.
    std::sort(heard_.begin(), heard_.end(), [](const Heard& a, const Heard& b) {
        return a.key != b.key         ? a.key < b.key
               : a.minute != b.minute ? a.minute < b.minute
                                      : a.record < b.record;
    });
    std::vector<Finding> found;
    for (std::size_t k = 1; k < heard_.size(); ++k) {
        const Heard& before = heard_[k - 1];
        const Heard& now = heard_[k];
        // The window includes its end, and each QSO is held against its neighbour, not the first
        // of a chain: with 30 minutes, QSOs at 0, 20 and 40 give two warnings.
        if (now.key != before.key || now.minute - before.minute > window_) continue;
        const std::int64_t apart = now.minute - before.minute;
        found.push_back(Finding{
            FindingKind::ServiceSameQso, now.place.line, now.place.column, now.record, "",
            "the same CALL, BAND and MODE as record " + std::to_string(before.record) + ", " +
                std::to_string(apart) + (apart == 1 ? " minute" : " minutes") +
                " apart: " + serviceRow(rules_.service()).caption + " takes them for one QSO"});
    }
    heard_.clear();
    // The order by hash means nothing to a reader: the warnings go out by record.
    std::sort(found.begin(), found.end(),
              [](const Finding& a, const Finding& b) { return a.record < b.record; });
    for (Finding& finding : found) tell(std::move(finding));
}

}  // namespace splintra
