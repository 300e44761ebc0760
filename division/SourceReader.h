#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AdifScanner.h"
#include "InputFile.h"

namespace splintra {

/// A block of the source, with the markers the scanner settled in it.
struct SourceBlock {
    std::int64_t offset = 0;                       ///< the source offset of bytes[0]
    std::string_view bytes;                        ///< empty in the last block
    const std::vector<Marker>* markers = nullptr;  ///< in order
    /// The end of a marker still to be settled after this block's bytes, or -1. What follows it
    /// may yet belong before a cut.
    std::int64_t unsettledEnd = -1;
};

/// Reads the source in blocks and finds their markers on a thread of its own, a few blocks ahead
/// of the caller. The caller's thread reads blocks too, whenever it would otherwise wait.
///
/// Every 0x1A byte outside field values comes as an EndOfFileMark marker; the run decides where
/// the data ends. Every failure throws Error, naming the file.
class SourceReader {
  public:
    static constexpr std::size_t kDefaultBlockSize = std::size_t{256} << 10;
    static constexpr std::size_t kMinBlockSize = 8;

    explicit SourceReader(std::size_t blockSize = kDefaultBlockSize);
    ~SourceReader();
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    /// Also finds the values of the fields with these names; call it before open().
    void watchFields(std::vector<std::string> names) { watched_ = std::move(names); }
    /// Opens the source (see InputFile::open) and starts the thread that scans its blocks.
    void open(const std::string& path);
    /// The file's size when it was opened.
    std::int64_t size() const { return file_.size(); }
    /// The source's path, as given to open().
    const std::string& path() const { return file_.path(); }
    /// Throws Error (Kind::SourceChanged) when the file's size or modification time differs from
    /// when it was opened: the run must not go on with what it read.
    void checkUnchanged();
    /// The number, from 1, of the line that holds the byte at `offset`; lines end at LF, CR LF
    /// and a CR alone. Reads the file again up to there.
    std::int64_t lineAt(std::int64_t offset);
    /// The file's permission bits.
    unsigned permissions() const { return file_.permissions(); }

    /// The next block, valid until the next call; false once the last one (with empty bytes
    /// and the markers settled by the data's end) has been given.
    bool next(SourceBlock& block);

    /// Receives bytes, in pieces of any size.
    using Sink = std::function<void(std::string_view)>;
    /// Passes the source's bytes in [from, to) to `sink`, read again from the file a block at a
    /// time, so that many small ranges in order cost few reads. The range must lie within the
    /// data. A caller that knows what it needs next may limit a read to the bytes up to
    /// `readUntil`; by default a whole block is read.
    void copyRange(std::int64_t from, std::int64_t to, const Sink& sink,
                   std::int64_t readUntil = -1);
    /// Passes the bytes in [from, to) to `sink`: those in `block` (the block in hand) from it,
    /// those before it read again from the file. `to` must not lie past the block's end.
    void copyRange(const SourceBlock& block, std::int64_t from, std::int64_t to, const Sink& sink);
    /// The first line end at or after `from` ("\r\n", "\r" or "\n"), or "" when the file, or
    /// its line at a 0x1A byte, ends before one.
    std::string lineEndFrom(std::int64_t from);

  private:
    class ReadAhead;
    struct Slot;

    InputFile file_;
    std::size_t blockSize_;
    std::unique_ptr<ReadAhead> readAhead_;
    std::vector<std::string> watched_;
    std::unique_ptr<char[]> window_;  // the block copyRange() read last
    std::int64_t windowOffset_ = 0;
    std::int64_t windowSize_ = 0;
    std::int64_t dataEnd_ = 0;   // the offset after the last byte handed out
    bool emptyLastDue_ = false;  // the empty last block is still to be handed out
    bool ended_ = false;
};

}  // namespace splintra
