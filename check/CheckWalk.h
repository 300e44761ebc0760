#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AdifScanner.h"
#include "FindingPlace.h"
#include "Findings.h"
#include "LineCount.h"
#include "LogSource.h"
#include "RecordJudge.h"
#include "RecordSink.h"
#include "SameQsos.h"
#include "ServiceCheck.h"

namespace splintra {

class LogSource;

/// The check's side of a walk over a log: told every marker and every record the division's walk
/// finds, it applies the rules and tells the findings. Reads the fields CheckWalk::kFields.
class CheckWalk : public RecordSink {
  public:
    using Tell = std::function<void(const Finding&)>;
    /// The fields a record's rules read, in the order the scanner must watch them.
    static const std::vector<std::string>& watchedFields();

    /// `adi`: the log is named .adi or .adif, where bytes above 127 are a finding. `service`,
    /// when given, judges each record too; it outlives the walk.
    CheckWalk(LogSource& source, bool adi, Tell tell, ServiceCheck* service = nullptr);

    void markerRead(const Marker& marker, const SourceBlock& block) override;
    bool readsMarkers() const override { return true; }
    void headerEnded(std::int64_t offset, const std::string& header) override;
    bool recordEnded(std::int64_t cut, const RecordValues& values,
                     const SourceBlock& block) override;
    void endOfFileMarkPassed(std::int64_t offset, bool recordsFollow) override;
    RunResult dataEnded(std::int64_t offset) override;

    /// After the walk: `refusal` is what the division would have said (none when it would
    /// divide the log). Tells what waits for the end of the log; returns the counts.
    CheckSummary finish(const std::optional<Refusal>& refusal, const SourceBlock& lastBlock);

  private:
    // A watched field's first value in the record: its place, size, first bytes and a hash of
    // the value with its letters folded (TIME_ON's first 4 bytes, to the minute).
    struct Value {
        bool present = false;
        std::int64_t tag = 0;  // the offset of its tag's "<"
        std::int64_t size = 0;
        std::array<char, 32> head;
        std::size_t headSize = 0;
        std::uint64_t hash = 0;
        std::string_view headBytes() const { return {head.data(), headSize}; }
    };
    struct Record {
        bool started = false;
        bool placed = false;     // whether `place` has been counted
        std::int64_t start = 0;  // the offset of its first tag
        Place place;
        std::vector<Value> values;
    };

    // Lines are counted only up to where a finding needs them; the places are asked for in the
    // log's order, so that the counting never goes back: the record's own first.
    Place placeOf(std::int64_t offset, const SourceBlock& block) {
        if (record_.started && !record_.placed && record_.start <= offset) recordPlace(block);
        return places_.placeOf(offset, block);
    }
    const Place& recordPlace(const SourceBlock& block) {
        if (!record_.placed) {
            record_.place = places_.placeOf(record_.start, block);
            record_.placed = true;
        }
        return record_.place;
    }
    // The bytes in [from, to): from the block in hand, or read again into `into`.
    std::string_view bytes(const SourceBlock& block, std::int64_t from, std::int64_t to,
                           std::string& into) {
        return source_.bytesAt(block, from, to, into);
    }
    void field(const Marker& m, const SourceBlock& block);
    void badTag(const Marker& m, const SourceBlock& block);
    void startRecord(std::int64_t offset);
    void report(FindingKind kind, const Place& place, std::string field, std::string text);
    void emit(Finding&& finding);
    // Counts a finding that would not be told, and says so: its words need not be made.
    bool counted(FindingKind kind);
    void decide(std::int64_t record);
    void checkRecord(const SourceBlock& block);
    // The place of a tag of the record being read, counted from the record's start.
    Place placeInRecord(std::int64_t offset, const SourceBlock& block);
    std::int64_t currentRecord() const { return summary_.records + 1; }

    // Tells a finding, or counts it past the most told of its kind.
    void found(Finding&& finding) {
        if (!counted(finding.kind)) emit(std::move(finding));
    }

    LogSource& source_;
    ServiceCheck* service_;
    const bool adi_;
    Tell tell_;
    PlaceCounter places_;
    RecordJudge judge_;         // what a mending would mend and set aside
    std::int64_t lastCut_ = 0;  // where the last record, or the header, ended
    std::string scratch_;       // a value read again
    CheckSummary summary_;
    std::array<std::int64_t, Finding::kKinds> told_{};
    // Until the first <eoh> or record, it is not known whether the fields so far are the
    // header's or the first record's: their findings wait, the first kMaxPerKind of each kind.
    bool undecided_ = true;
    std::vector<Finding> waiting_;
    std::array<std::int64_t, Finding::kKinds> waitingCounts_{};
    Record record_;
    Marker lastRecordEnd_{MarkerKind::RecordEnd};
    bool sawHeaderEnd_ = false, sawRecordEnd_ = false;
    // The first 0x1A outside values since the last record's end, and where it is.
    std::int64_t markSince_ = -1;
    Place markPlace_;
    std::int64_t dataEnd_ = -1;  // where a 0x1A ended the data, with fields after it
    SameQsos sameQsos_;
    std::int64_t highValues_ = 0;
    bool highAllUtf8_ = true;
    std::optional<Finding> firstHigh_;
};

}  // namespace splintra
