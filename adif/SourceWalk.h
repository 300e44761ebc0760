#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "LogSource.h"
#include "RecordJudge.h"
#include "RecordValues.h"
#include "Refusal.h"
#include "RunHost.h"

namespace splintra {

class RecordSink;
class WalkRepair;

/// Walks a log's blocks in order, finds its header, its records and where its data ends, and
/// tells a RecordSink.
///
/// The header runs up to the first `<eoh>`: through the end of its line when only blanks
/// follow the marker there, else through the marker, with that line's own line end added (CR LF
/// where it has none). A log whose first byte (after a UTF-8 BOM, blanks and line ends) is "<"
/// and whose first marker is `<eor>` has no header. The data ends at a 0x1A byte outside field
/// values that no `<eor>` follows, as in old DOS files, with a warning when fields follow it; one
/// that records follow is data, with a warning too.
class SourceWalk {
  public:
    /// A header (or, without one, a first record) that has not ended within this many bytes
    /// is no ADIF log.
    static constexpr std::int64_t kMaxHeaderBytes = std::int64_t{16} << 20;

    /// `watchedFields`: how many fields the source watches. With `repair`, the walk mends and
    /// sets records aside as it says; the source must then be scanned for faults.
    SourceWalk(LogSource& source, RecordSink& sink, RunHost& host, std::size_t watchedFields,
               WalkRepair* repair = nullptr);

    /// Walks the whole log. Returns nothing once the sink has had every record and the data's
    /// end, with what it made and the header in `result`; or why there is nothing to divide, or
    /// why the sink refused.
    std::optional<Refusal> walk(RunResult& result);
    /// Has a walk without a mending count what a mending would do (RunResult::faults); the
    /// source must be scanned for faults (AdifScanner::flagFaults: a value whose length is
    /// right but that holds a record end is not counted).
    void countFaults() {
        tally_.emplace(source_);
        plain_ = false;
    }
    /// The last block walk() was given: the log's last, unless it refused before.
    const SourceBlock& lastBlock() const { return block_; }

  private:
    enum class Start { Unknown, Tag, Other };

    std::optional<Refusal> walkAll(RunResult& result);

    // Acts on the block's markers from the `i`th on; false when the sink refused the run.
    // kPlain: no one but the walk reads them (see plain_).
    template <bool kPlain>
    bool walkMarkers(const SourceBlock& block, std::size_t i);
    void noteStart(const SourceBlock& block);
    void touchValues(const SourceBlock& block, std::size_t from);
    void takeHeader(const Marker& marker);
    // False when the sink refused the run.
    bool recordEnded(const Marker& marker, const SourceBlock& block);
    void endOfFileMarkFound(const Marker& marker) {
        if (endOfFileMark_ >= 0) return;
        endOfFileMark_ = marker.end;
        fieldsBeforeMark_ = marker.nextEnd;
    }

    // The marker the walk acts on: `m` itself, or as the repair mended it; nullptr when the
    // repair says it is none.
    // Most markers are sound and go by as they are: that much is read here, once per marker.
    const Marker* taken(const Marker& m, const SourceBlock& block) {
        if (tally_) {
            std::optional<MendedField> mended;
            tally_->take(m, block, mended);
        }
        if (!takesMarkers_) return &m;
        return takenByRepair(m, block);
    }
    const Marker* takenByRepair(const Marker& m, const SourceBlock& block);

    LogSource& source_;
    RecordSink& sink_;
    WalkRepair* repair_;
    const bool takesMarkers_;  // whether repair_ takes each marker
    std::optional<RecordJudge> tally_;
    FaultCount faults_;
    Marker mended_;
    std::int64_t lastCut_ = 0;          // where the last record ends, or the records start
    std::int64_t fieldsAtLastCut_ = 0;  // the fields read before the last record's end
    std::int64_t kept_ = 0;             // records not set aside
    SourceBlock block_;
    RunHost& host_;
    std::string header_;
    RecordValues values_;
    bool watching_;
    const bool sinkReadsMarkers_;
    // Neither a tally, nor the repair, nor the sink reads the markers: they go by as they are.
    bool plain_;
    Start start_ = Start::Unknown;
    bool headerFound_ = false;
    std::int64_t records_ = 0;
    std::int64_t headerEnd_ = 0;
    // The first 0x1A byte outside values since the last record's end, or -1: where the data
    // ends, unless another record follows.
    std::int64_t endOfFileMark_ = -1;
    std::int64_t fieldsBeforeMark_ = 0;  // the fields read before it
    volatile unsigned char touched_ = 0;
};

}  // namespace splintra
