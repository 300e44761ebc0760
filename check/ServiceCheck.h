#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FindingPlace.h"
#include "Findings.h"
#include "ServiceRules.h"

namespace splintra {

/// What a check for a service (and a --since) adds to the ADIF rules: the QSOs the service
/// refuses are errors; a park's day with fewer QSOs than an activation needs, and a QSO that
/// the service takes for an earlier one, are warnings.
class ServiceCheck {
  public:
    using Tell = std::function<void(Finding&&)>;

    /// Watches in `watched` the fields it reads.
    ServiceCheck(Service service, std::optional<Since> since, WatchedFields& watched);

    /// Judges the record `record`, whose first tag is at `place`.
    void recordEnded(const RecordValues& values, std::int64_t record, const Place& place,
                     const Tell& tell);
    /// The log has been read: tells what waited for its end.
    void finish(const Tell& tell);

    /// Minutes apart within which QRZ and LoTW take two QSOs of one CALL, BAND and MODE for
    /// one; Club Log within kClubLogMinutes.
    static constexpr int kSameQsoMinutes = 30, kClubLogMinutes = 15;

  private:
    struct Day {
        std::int64_t qsos = 0;
        std::int64_t record = 0;  // its first
        Place place;
    };
    struct Heard {
        std::uint64_t key;  // of CALL, BAND and MODE
        std::int64_t minute;
        std::int64_t record;
        Place place;
    };

    ServiceRules rules_;
    int window_ = 0;  // minutes; 0 where the service does not match QSOs
    std::optional<FieldId> call_, date_, time_, band_, mode_;
    std::map<std::string, Day> days_;  // by park and day, as the warning names them
    std::vector<Heard> heard_;
};

}  // namespace splintra
