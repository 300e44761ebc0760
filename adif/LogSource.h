#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AdifScanner.h"
#include "LineCount.h"

namespace splintra {

/// A block of the source, with the markers the scanner settled in it.
struct SourceBlock {
    std::int64_t offset = 0;                       ///< the source offset of bytes[0]
    std::string_view bytes;                        ///< empty in the last block
    const std::vector<Marker>* markers = nullptr;  ///< in order
    /// Where what is still to be settled after this block's bytes starts, or -1: what follows
    /// it may yet belong before a cut (see AdifScanner::holdFrom).
    std::int64_t holdFrom = -1;
    /// The fields read up to the end of this block.
    std::int64_t fieldsRead = 0;
    /// In the last block: the "<" of a tag the data ended inside, or -1.
    std::int64_t endedInsideTag = -1;
    /// Where the source reports faults (a mending tells where each record it sets aside lies),
    /// from the first block with one on, and where it reports every tag (a check), from the
    /// first block: the lines before each kLineStep bytes of the block, lines[k] before
    /// offset + k * kLineStep; else none.
    static constexpr std::int64_t kLineStep = 4096;
    const std::vector<LineCount>* lines = nullptr;
};

/// A log being divided: its blocks in order, each with its markers (every 0x1A byte outside
/// field values among them, as an EndOfFileMark), and its bytes read again on demand. Every
/// failure throws Error, naming the file.
class LogSource {
  public:
    explicit LogSource(std::size_t blockSize) : blockSize_(blockSize) {}
    virtual ~LogSource();
    LogSource(const LogSource&) = delete;
    LogSource& operator=(const LogSource&) = delete;

    /// The next block, valid until the next call; false once the last one (with empty bytes
    /// and the markers settled by the data's end) has been given.
    virtual bool next(SourceBlock& block) = 0;
    /// The source's path, as opened.
    virtual const std::string& path() const = 0;
    /// Its size in bytes.
    virtual std::int64_t size() const = 0;
    /// Throws Error (Kind::SourceChanged) when the source differs from what was read: the run
    /// must not go on with it.
    virtual void checkUnchanged() {}
    /// The permission bits for its outputs.
    virtual unsigned permissions() const { return 0666; }

    /// Receives bytes, in pieces of any size.
    using Sink = std::function<void(std::string_view)>;
    /// Passes the source's bytes in [from, to) to `sink`, read again a block at a time, so that
    /// many small ranges in order cost few reads. The range must lie within the data. A caller
    /// that knows what it needs next may limit a read to the bytes up to `readUntil`; by
    /// default a whole block is read.
    void copyRange(std::int64_t from, std::int64_t to, const Sink& sink,
                   std::int64_t readUntil = -1);
    /// Passes the bytes in [from, to) to `sink`: those in `block` (the block in hand) from it,
    /// those before it read again. `to` must not lie past the block's end.
    void copyRange(const SourceBlock& block, std::int64_t from, std::int64_t to, const Sink& sink);
    /// Has copyRange() pass `length` (below 2^24) in decimal in place of the source's bytes in
    /// [from, to), at most 255 of them: the digits of a length that was mended. Mends come in the
    /// source's order; a range copied holds each whole or not at all.
    void mend(std::int64_t from, std::int64_t to, std::uint32_t length);
    /// Forgets the mends that lie in [from, to): their bytes are copied as they are again.
    void forgetMends(std::int64_t from, std::int64_t to);
    /// Whether any mend is noted: without one, copyRange() passes the source's bytes as they are.
    bool mends() const { return !mendFroms_.empty(); }
    /// How many bytes copyRange() passes for [from, to), the mends counted.
    std::int64_t mendedSize(std::int64_t from, std::int64_t to) const {
        return mendFroms_.empty() ? to - from : to - from + growthIn(from, to);
    }

    /// The first line end at or after `from` ("\r\n", "\r" or "\n"), or "" when the data ends
    /// before one: at the source's end, or at a 0x1A byte outside values that no <eor> follows.
    std::string lineEndFrom(std::int64_t from);
    /// The number, from 1, of the line that holds the byte at `offset` (see LineCount). Reads the
    /// source again up to there.
    std::int64_t lineAt(std::int64_t offset);

    /// The source's bytes in [from, to) as they are, no mend applied: from `block`, the block
    /// in hand, where they lie in it, else read again into `into`; fewer where the data ends
    /// before `to`.
    std::string_view bytesAt(const SourceBlock& block, std::int64_t from, std::int64_t to,
                             std::string& into) {
        if (from >= block.offset &&
            to <= block.offset + static_cast<std::int64_t>(block.bytes.size()))
            return block.bytes.substr(static_cast<std::size_t>(from - block.offset),
                                      static_cast<std::size_t>(to - from));
        return into = bytesAt(from, to);
    }
    /// The same, read again.
    std::string bytesAt(std::int64_t from, std::int64_t to);
    /// Reads up to `size` bytes at `offset`; 0 at the end.
    virtual std::size_t readAt(std::int64_t offset, char* buffer, std::size_t size) = 0;

  protected:
    /// Forgets what copyRange() read last, for a source opened anew.
    void forgetReads() { windowSize_ = 0; }

    std::size_t blockSize_;

  private:
    // The index of the first mend at or after `offset`.
    std::size_t firstMendFrom(std::int64_t offset) const;
    void copyPlain(std::int64_t from, std::int64_t to, const Sink& sink, std::int64_t readUntil);
    void copyPlain(const SourceBlock& block, std::int64_t from, std::int64_t to, const Sink& sink);
    std::int64_t growthIn(std::int64_t from, std::int64_t to) const;
    // Copies [from, to) with the mends in it, each part by `plain`.
    template <typename Plain>
    void copyMended(std::int64_t from, std::int64_t to, const Sink& sink, const Plain& plain);

    // The mends in the source's order, 12 bytes each, in deques that never copy them to grow:
    // a record of millions of mended lengths stays within a few tens of megabytes. Each starts
    // at its `from`, and its code is its length << 8 | the number of bytes it replaces.
    std::deque<std::int64_t> mendFroms_;
    std::deque<std::uint32_t> mendCodes_;
    std::unique_ptr<char[]> window_;  // the block copyRange() read last
    std::int64_t windowOffset_ = 0;
    std::int64_t windowSize_ = 0;
};

}  // namespace splintra
