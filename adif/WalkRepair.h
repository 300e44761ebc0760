#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Refusal.h"

namespace splintra {

struct Marker;
struct RepairReport;
class RecordValues;
struct SourceBlock;

/// What a walk that mends tells the mending as it goes (see SourceWalk): each marker before the
/// walk acts on it, and where the header, each record and the data end.
class WalkRepair {
  public:
    virtual ~WalkRepair() = default;
    /// Whether it takes the markers at all (see take()); when not, they are none of its
    /// concern and the walk does not hand them over.
    virtual bool takesMarkers() const { return true; }
    /// Takes the next marker, before the walk acts on it; it may mend the marker in place.
    /// Returns false for a marker that is none: inside a value that a mended length took in.
    virtual bool take(Marker& marker, const SourceBlock& block) = 0;
    /// The header ends where the records start, at `offset` (0: a log without a header).
    virtual void headerEnded(std::int64_t offset, const std::string& header) = 0;
    /// The record `record` (from 1), in [start, cut), has ended, with its watched fields in
    /// `values`. Returns true when it goes into no file.
    virtual bool recordEnded(std::int64_t record, std::int64_t start, std::int64_t cut,
                             const RecordValues& values, const SourceBlock& block) = 0;
    /// The bytes in [start, end) after the last record hold fields but no <eor>; `record` is
    /// the number they would have. They go into no file.
    virtual void tailSetAside(std::int64_t record, std::int64_t start, std::int64_t end,
                              const SourceBlock& block) = 0;
    /// Why no record went into a file, when it was more than records set aside for their
    /// faults: nothing when there is no more to say than that none is left.
    virtual std::optional<Refusal> noneKept() const { return std::nullopt; }
    /// The first record that was not set aside has gone into a file.
    virtual void firstRecordKept() = 0;
    /// The run was refused: nothing is written, the records set aside included.
    virtual void runRefused() = 0;
    /// The data has ended: what was done goes into `report`.
    virtual void dataEnded(RepairReport& report) = 0;
};

}  // namespace splintra
