#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Refusal.h"

namespace splintra {

/// One output file, as written or, in a dry run, as planned.
struct FileReport {
    std::string path;
    std::string group;  ///< the group's name, when grouped
    std::int64_t records = 0;
    std::int64_t bytes = 0;  ///< header included
    /// The earliest and the latest QSO_DATE of its records (its first 8 bytes), "" when none
    /// has one; only in a dry run.
    std::string firstDate, lastDate;
};

/// One group of a grouped run.
struct GroupReport {
    std::string name;  ///< as in its files' names
    std::int64_t files = 0;
    std::int64_t records = 0;
    std::int64_t qsos = 0;  ///< the log's QSOs among the records, each counted once
};

/// What a run with --repair mended and set aside.
struct RepairReport {
    bool repaired = false;  ///< whether the run mended at all
    std::int64_t mendedLengths = 0;
    std::int64_t mendedRecords = 0;  ///< the records those lengths are in
    std::int64_t setAside = 0;       ///< records set aside
    std::string rejectedPath;        ///< where they went (in a dry run: would go)
    /// Whether there is anything to tell: a mending, or records set aside without one.
    bool told() const { return repaired || setAside > 0; }
};

/// What a division that does not mend met that a mending would act on (see RecordJudge).
struct FaultCount {
    std::int64_t mendable = 0;  ///< lengths that count characters or CR LF, in QSOs it keeps
    std::int64_t broken = 0;    ///< QSOs it would set aside
};

/// What a run found.
struct RunResult {
    std::int64_t files = 0;           ///< made (in a dry run: planned); 0 when refused
    std::int64_t records = 0;         ///< the log's records, those set aside among them
    std::vector<GroupReport> groups;  ///< in the order first met; none unless grouped
    std::string header;               ///< at the top of every file
    RepairReport repair;
    FaultCount faults;  ///< in a run that does not mend
};

/// What a division run tells its surroundings: the window, the command-line tool or a test.
/// Failures are not events: the run throws Error once it has cleaned up. A host may end a run
/// early by throwing from progressed(); the run cleans up as after a failure.
class RunHost {
  public:
    virtual ~RunHost() = default;
    /// The source is open; it holds `totalBytes` bytes.
    virtual void started(std::int64_t totalBytes) = 0;
    /// The source has been divided up to `doneBytes`. Called often, so it must be cheap; the
    /// window processes its pending events here.
    virtual void progressed(std::int64_t doneBytes) = 0;
    /// Every output file is complete and named; the run returns `result` next.
    virtual void finished(const RunResult& result) = 0;
    /// An expected condition stopped the run before any output was written.
    virtual void refused(const Refusal& refusal) = 0;
    /// An output file is complete and named (in a dry run: planned).
    virtual void fileEnded(const FileReport&) {}
    /// Something the user should know, that does not stop the run.
    virtual void warned(const std::string&) {}
    /// A record set aside by --repair, told as a check tells it, with the path as given:
    /// "logs/LOG.adi:12:1: error: record 3: CALL: the length 9 ... (set aside)". When the run is
    /// refused, nothing is written and the line ends without " (set aside)".
    virtual void recordSetAside(const std::string&) {}
    /// Files numbered on from the last output remain from an earlier run (see olderOutputs);
    /// told before finished(), and only when there are some.
    virtual void olderFilesFound(const std::vector<std::string>& /*paths*/) {}
};

}  // namespace splintra
