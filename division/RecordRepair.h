#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AdifScanner.h"
#include "FindingPlace.h"
#include "Findings.h"
#include "LineCount.h"
#include "Naming.h"
#include "RecordJudge.h"
#include "RunHost.h"
#include "ServiceRules.h"
#include "WalkRepair.h"

namespace splintra {

class LogSource;
class Output;
class Outputs;
struct SourceBlock;

/// What --repair, a service's rules and --since do as a log is walked. A length that a reading
/// explains (see readLength) is mended: the source copies the tag with the value's byte length,
/// every other byte as it is. A record with an error that no reading explains (a length past the
/// end or into the next tag, a tag that never closes, a length that is no number), and fields with
/// no <eor> after them at the end, are set aside: written byte for byte, after the header, to
/// BASE_rejected.ext (in a dry run only reported), each told to the host in the check's form.
///
/// Without `mends`, nothing is mended and no record is set aside for its faults: only the
/// records that `rules` refuse are, and those it leaves out go into no file, counted.
class RecordRepair : public WalkRepair {
  public:
    /// With `mends`, the source must be scanned for faults (AdifScanner::reportFaults). Writes
    /// into `outputs`, or, with none, only reports (a dry run). `rules`, when given, judge each
    /// record that is not set aside; they outlive the repair.
    RecordRepair(LogSource& source, const OutputStem& stem, Outputs* outputs, RunHost& host,
                 bool mends = true, ServiceRules* rules = nullptr);
    ~RecordRepair() override;
    RecordRepair(const RecordRepair&) = delete;
    RecordRepair& operator=(const RecordRepair&) = delete;

    /// The path of the file of the records set aside.
    static std::string rejectedPath(const OutputStem& stem);

    /// Takes the next marker of the log, before the walk acts on it: mends a field's marker in
    /// place (its value then ends where its bytes do), and notes what breaks the record.
    /// Returns false for a marker inside a value that a mended length took in: it is none.
    bool take(Marker& marker, const SourceBlock& block) override;
    /// Only a mending takes the markers.
    bool takesMarkers() const override { return mends_; }
    /// The header ends where the records start, at `offset`: what was noted and mended is the
    /// header's, which stays as it is (unless `offset` is 0: a log without a header), and
    /// `header` starts the rejected file.
    void headerEnded(std::int64_t offset, const std::string& header) override;
    /// The record `record` (from 1), in [start, cut), has ended. Returns true when it is set
    /// aside: written to the rejected file, its mends forgotten, and told to the host.
    bool recordEnded(std::int64_t record, std::int64_t start, std::int64_t cut,
                     const RecordValues& values, const SourceBlock& block) override;
    /// Sets aside the bytes in [start, end) after the last record, which hold fields but no
    /// <eor>; `record` is the number it would have.
    void tailSetAside(std::int64_t record, std::int64_t start, std::int64_t end,
                      const SourceBlock& block) override;
    /// When QSOs were left out for the rules: how many, and why.
    std::optional<Refusal> noneKept() const override;
    void firstRecordKept() override;
    void runRefused() override;
    /// Completes the rejected file, if any, and puts what was done into `report`.
    void dataEnded(RepairReport& report) override;

  private:
    using Fault = RecordJudge::Fault;
    // Writes [start, end) to the rejected file; with a fault, as a QSO of its own, told to the
    // host; without, as the rest of the QSO set aside before.
    void setAside(std::int64_t record, std::int64_t start, std::int64_t end, const Fault* fault,
                  const SourceBlock& block);
    void tell(std::int64_t record, const Fault& fault, const SourceBlock& block);
    // What a line about a record set aside ends in: a dry run writes nothing.
    const char* setAsideWords() const {
        return outputs_ != nullptr ? " (set aside)" : " (would be set aside)";
    }

    LogSource& source_;
    const std::string path_;
    Outputs* outputs_;
    RunHost& host_;
    const std::string* header_ = nullptr;
    std::unique_ptr<Output> rejected_;
    std::int64_t rejectedRecords_ = 0, rejectedBytes_ = 0;
    RecordJudge judge_;
    const bool mends_;
    ServiceRules* rules_;
    std::int64_t beforeSince_ = 0, noPark_ = 0;
    std::int64_t mendedLengths_ = 0, mendedRecords_ = 0;
    PlaceCounter places_;
    // Until a record goes into a file, the records set aside may yet be written nowhere: what
    // is told of them waits, to be told as set aside or, if the run is refused, as found.
    bool kept_ = false;
    std::vector<std::string> told_;
};

}  // namespace splintra
