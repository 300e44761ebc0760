#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "InputFile.h"
#include "LogSource.h"

namespace splintra {

/// Reads the source in blocks and finds their markers on a thread of its own, a few blocks ahead
/// of the caller. The caller's thread reads blocks too, whenever it would otherwise wait.
///
/// Every failure throws Error, naming the file.
class SourceReader : public LogSource {
  public:
    static constexpr std::size_t kDefaultBlockSize = std::size_t{256} << 10;
    static constexpr std::size_t kMinBlockSize = 8;

    explicit SourceReader(std::size_t blockSize = kDefaultBlockSize);
    ~SourceReader() override;

    /// Also finds the values of the fields with these names; call it before open().
    void watchFields(std::vector<std::string> names) { watched_ = std::move(names); }
    /// Also reports every field and every tag that is no field (see
    /// AdifScanner::reportEveryTag), and counts the lines of every block (SourceBlock::lines),
    /// for a check's findings; call it before open().
    void reportEveryTag(bool every) { everyTag_ = every; }
    /// Also reports the faults a mending needs (see AdifScanner::reportFaults), and counts the
    /// lines before each block (SourceBlock::linesBefore); before open().
    void reportFaults(bool faults) { faults_ = faults; }
    /// Also reports the faults a division tells of (see AdifScanner::flagFaults); before open().
    void flagFaults(bool faults) { flagged_ = faults; }
    /// Opens the source (see InputFile::open) and starts the thread that scans its blocks.
    void open(const std::string& path);
    /// The file's size when it was opened.
    std::int64_t size() const override { return file_.size(); }
    const std::string& path() const override { return file_.path(); }
    /// Throws when the file's size or modification time differs from when it was opened.
    void checkUnchanged() override;
    /// The file's permission bits.
    unsigned permissions() const override { return file_.permissions(); }

    bool next(SourceBlock& block) override;

  protected:
    std::size_t readAt(std::int64_t offset, char* buffer, std::size_t size) override {
        return file_.readAt(offset, buffer, size);
    }

  private:
    class ReadAhead;
    struct Slot;

    InputFile file_;
    std::unique_ptr<ReadAhead> readAhead_;
    std::vector<std::string> watched_;
    bool everyTag_ = false;
    bool faults_ = false;
    bool flagged_ = false;
    std::int64_t dataEnd_ = 0;  // the offset after the last byte handed out
    std::int64_t fieldsRead_ = 0;
    std::int64_t endedInsideTag_ = -1;
    bool emptyLastDue_ = false;  // the empty last block is still to be handed out
    bool ended_ = false;
};

}  // namespace splintra
