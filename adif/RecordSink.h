#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Refusal.h"
#include "RunHost.h"

namespace splintra {

class RecordValues;
struct Marker;
struct SourceBlock;

/// What the walk over a log tells the part that decides its files: the plain series
/// (SeriesWriter) or the groups' plan (GroupPlan).
class RecordSink {
  public:
    virtual ~RecordSink() = default;

    /// The records start at `offset`, right after `header`, which starts every file and lives
    /// as long as the walk.
    virtual void headerEnded(std::int64_t offset, const std::string& header) = 0;
    /// The next record ends at `cut` in `block`, the block in hand; it may start in an earlier
    /// one. `values` holds its watched fields' values. Returns false when the run cannot go on,
    /// with refusal() saying why.
    virtual bool recordEnded(std::int64_t cut, const RecordValues& values,
                             const SourceBlock& block) = 0;
    /// The next record, ending at `cut`, is set aside (see WalkRepair): it goes into no file,
    /// and the next record starts after it. Only a run that repairs sets records aside.
    virtual void recordSetAside(std::int64_t /*cut*/, const SourceBlock& /*block*/) {}
    /// Each marker of the log, in order, before the walk acts on it: a check reads them all.
    virtual void markerRead(const Marker& /*marker*/, const SourceBlock& /*block*/) {}
    /// Whether markerRead() must be told of every marker; asked once, before the walk. When
    /// false, the records' markers go by untold.
    virtual bool readsMarkers() const { return false; }
    /// A 0x1A byte outside values at `offset`: records follow it, and it is data; or none do,
    /// fields do, and the data ends there without them.
    virtual void endOfFileMarkPassed(std::int64_t /*offset*/, bool /*recordsFollow*/) {}
    /// The walk is done with `block`: the bytes before `settled` follow the records so far.
    virtual void blockWalked(const SourceBlock& /*block*/, std::int64_t /*settled*/) {}
    /// The share of the work done once the log has been walked up to `offset`, in bytes of the
    /// log, for the host's progress.
    virtual std::int64_t progressAt(std::int64_t offset) { return offset; }
    /// The data ends at `offset`, after at least one record: whatever follows the last record
    /// goes into its file, and every file is completed (in a dry run: reported). Gives the
    /// files made and, grouped, the groups.
    virtual RunResult dataEnded(std::int64_t offset) = 0;

    /// Why the run cannot go on, once recordEnded() said so.
    const std::optional<Refusal>& refusal() const { return refusal_; }

  protected:
    /// Refuses the run: recordEnded() then returns false.
    bool refuse(Refusal refusal) {
        refusal_ = std::move(refusal);
        return false;
    }

  private:
    std::optional<Refusal> refusal_;
};

}  // namespace splintra
