#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "LogSource.h"

namespace splintra {

/// A log held in memory, scanned a block at a time as it is walked, as a file would be: for a
/// division with no files, such as the in-memory fuzz target's.
class MemorySource : public LogSource {
  public:
    /// The bytes must outlive the source. `watched` as for AdifScanner::watchFields.
    MemorySource(std::string_view bytes, std::size_t blockSize,
                 const std::vector<std::string>& watched, std::string path = "memory");
    /// See AdifScanner::reportEveryTag; before the first block.
    void reportEveryTag(bool every) { scanner_.reportEveryTag(every); }
    /// See AdifScanner::reportFaults and SourceBlock::linesBefore; before the first block.
    void reportFaults(bool faults) {
        scanner_.reportFaults(faults);
        countLines_ = faults;
    }
    /// See AdifScanner::flagFaults; before the first block.
    void flagFaults(bool faults) { scanner_.flagFaults(faults); }

    bool next(SourceBlock& block) override;
    const std::string& path() const override { return path_; }
    std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }

  protected:
    std::size_t readAt(std::int64_t offset, char* buffer, std::size_t size) override;

  private:
    std::string_view bytes_;
    std::string path_;
    AdifScanner scanner_;
    std::vector<Marker> markers_;
    std::size_t at_ = 0;
    std::int64_t fieldsRead_ = 0;
    std::int64_t endedInsideTag_ = -1;
    bool lastDue_ = false;  // the data ended in a block with bytes: an empty one follows
    bool ended_ = false;
    bool countLines_ = false;
    LineCount lines_;               // before the next block
    std::vector<LineCount> steps_;  // see SourceBlock::lines
};

}  // namespace splintra
