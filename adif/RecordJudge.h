#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "AdifScanner.h"
#include "Findings.h"
#include "LengthReading.h"

namespace splintra {

class LogSource;
struct SourceBlock;

/// How a mending judges a log as it is walked: which lengths it mends (see readLength), and
/// which records it sets aside, with the fault that sets each aside. The mending acts on it; the
/// check counts by it what a mending would do, so that the two give the same numbers.
///
/// A record is set aside for an error that no reading explains: a length past the end or into
/// the next tag, a tag that never closes, a length that is no number. A record that starts
/// inside the stated value of a length set aside that ran into a tag goes with the record
/// before it, as one QSO.
class RecordJudge {
  public:
    struct Fault {
        std::int64_t at;  ///< the tag's "<"
        FindingKind kind;
        std::string field, text;
    };

    explicit RecordJudge(LogSource& source) : source_(source) {}

    /// What a marker is to the mending.
    enum class Verdict : std::uint8_t {
        NoMarker,  ///< inside a value that a mended length took in: it is none
        AsItIs,
        Mend,  ///< a length that a reading explains: `mended` says how
    };
    /// Takes the next marker of the log, before the walk acts on it.
    Verdict take(const Marker& marker, const SourceBlock& block,
                 std::optional<MendedField>& mended) {
        // Most markers are sound fields and record ends, past any mended value.
        const bool sound = marker.kind == MarkerKind::FieldValue
                               ? marker.flags == 0
                               : marker.kind != MarkerKind::BadTag;
        if (sound && marker.start >= mendedUntil_) return Verdict::AsItIs;
        return judged(marker, block, mended);
    }
    /// The header has ended: what was noted was the header's, which stays as it is.
    void headerEnded();

    /// What became of a record that ended.
    struct Ending {
        bool setAside = false;
        std::optional<Fault> fault;  ///< none for a record that goes with the one before
        std::int64_t mends = 0;      ///< its lengths mended, when it is kept
    };
    /// The record that started at `start` has ended.
    Ending recordEnded(std::int64_t start) {
        if (sound(start)) return {};
        return ended(start);
    }
    /// Whether the record that started at `start` is sound so far: kept, nothing mended,
    /// nothing noted; most are, and their end changes nothing.
    bool sound(std::int64_t start) const {
        return !fault_ && recordMends_ == 0 && coverUntil_ < 0 && start >= coveredUntil_;
    }
    /// The same, for a record that is not sound.
    Ending ended(std::int64_t start);
    /// Fields with no <eor> after them, from `start` to the end of the data at `end`, are set
    /// aside: their fault, or none where they go with the record set aside before them.
    std::optional<Fault> tailEnded(std::int64_t start, std::int64_t end);
    /// Whether fields with no <eor> after them from `start` go with the record set aside before.
    bool tailGoesWithRecordBefore(std::int64_t start) const { return start < coveredUntil_; }

  private:
    Verdict judged(const Marker& marker, const SourceBlock& block,
                   std::optional<MendedField>& mended);
    void forgetRecord();

    LogSource& source_;
    std::optional<Fault> fault_;     // the record's first
    std::int64_t mendedUntil_ = -1;  // the end of the last value whose length was mended
    // The stated end of a length in the record being read that ran into a tag and was not
    // mended; once that record is set aside, the records that start before it go with it.
    std::int64_t coverUntil_ = -1, coveredUntil_ = -1;
    std::int64_t recordMends_ = 0;  // in the record being read
};

}  // namespace splintra
