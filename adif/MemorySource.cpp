/*
 * Walks a log in memory block by block, running the scanner over each piece and handing out the
 * bytes with their markers. A block's markers and line counts live in members that the next call
 * overwrites, so each block must be used before then.
 */
#include "MemorySource.h"

#include <algorithm>
#include <cstring>

namespace splintra {

MemorySource::MemorySource(std::string_view bytes, std::size_t blockSize,
                           const std::vector<std::string>& watched, std::string path)
    : LogSource(std::max<std::size_t>(blockSize, 1)), bytes_(bytes), path_(std::move(path)) {
    scanner_.watchFields(watched);
    scanner_.setDataEnd(static_cast<std::int64_t>(bytes.size()));
}

bool MemorySource::next(SourceBlock& block) {
    if (ended_) return false;
    markers_.clear();
    const std::size_t size = std::min(blockSize_, bytes_.size() - at_);
    // The block before was short but held bytes, and finish() has run: this closing block has no
    // bytes and no markers.
    if (lastDue_) {
        ended_ = true;
        block = SourceBlock{static_cast<std::int64_t>(at_),
                            {},
                            &markers_,
                            -1,
                            fieldsRead_,
                            endedInsideTag_,
                            nullptr};
        return true;
    }
    const std::string_view piece = bytes_.substr(at_, size);
    scanner_.scanBlock(piece, markers_, [this](std::int64_t offset, char* into, std::size_t n) {
        return readAt(offset, into, n);
    });
    fieldsRead_ = scanner_.fieldsRead();
    // A short block is the last: with blocks of 4, 10 bytes give 4, 4, 2 and then an empty one,
    // while 8 give 4, 4, 0 and end there.
    const bool last = size < blockSize_;
    if (last) {
        scanner_.finish(markers_);
        endedInsideTag_ = scanner_.endedInsideTag();
        lastDue_ = size > 0;
        ended_ = !lastDue_;
    }
    block = SourceBlock{static_cast<std::int64_t>(at_),
                        piece,
                        &markers_,
                        last ? -1 : scanner_.holdFrom(),
                        fieldsRead_,
                        endedInsideTag_,
                        nullptr};
    if (countLines_) {
        steps_.clear();
        const auto step = static_cast<std::size_t>(SourceBlock::kLineStep);
        // Pushes before it tests, so the last entry counts up to the piece's end, and an empty
        // piece still gets one.
        for (std::size_t at = 0;; at += step) {
            steps_.push_back(lines_);
            if (at >= piece.size()) break;
            lines_.feed(piece.data() + at, std::min(step, piece.size() - at));
        }
        block.lines = &steps_;
    }
    at_ += size;
    return true;
}

std::size_t MemorySource::readAt(std::int64_t offset, char* buffer, std::size_t size) {
    // An offset past the end becomes the end, so the subtraction below cannot wrap and 0 bytes are
    // read.
    const auto from = static_cast<std::size_t>(
        std::clamp<std::int64_t>(offset, 0, static_cast<std::int64_t>(bytes_.size())));
    const std::size_t n = std::min(size, bytes_.size() - from);
    if (n > 0) std::memcpy(buffer, bytes_.data() + from, n);
    return n;
}

}  // namespace splintra
