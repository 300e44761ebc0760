/*
 * Hands out byte ranges of the source through readAt() and finds line numbers and line ends.
 * copyRange() keeps the last block read in a window that later calls share, so a range that starts
 * inside it begins without a read. lineAt() and lineEndFrom() read into buffers of their own and
 * leave the window as it is.
 */
#include "LogSource.h"

#include <algorithm>

#include "Errors.h"

namespace splintra {

namespace {

// lineAt() and lineEndFrom() run at most a few times a run.
constexpr std::size_t kLineBufferSize = std::size_t{16} << 10;

}  // namespace

LogSource::~LogSource() = default;

void LogSource::copyRange(std::int64_t from, std::int64_t to, const Sink& sink,
                          std::int64_t readUntil) {
    if (!window_) window_.reset(new char[blockSize_]);
    const auto block = static_cast<std::int64_t>(blockSize_);
    while (from < to) {
        if (from < windowOffset_ || from >= windowOffset_ + windowSize_) {
            // A negative `readUntil` reads a whole block ahead; otherwise the read stops at
            // `readUntil`, or at `to` if that is later, and never exceeds a block.
            const std::int64_t want =
                readUntil < 0 ? block : std::clamp(std::max(to, readUntil) - from, {}, block);
            windowOffset_ = from;
            windowSize_ = static_cast<std::int64_t>(
                readAt(from, window_.get(), static_cast<std::size_t>(want)));
            // Nothing left to read before `to` means the source has become shorter; the sink may
            // already have had the bytes before.
            if (windowSize_ == 0) throw Error(Error::Kind::SourceChanged, path(), 0);
        }
        const std::int64_t n = std::min(to, windowOffset_ + windowSize_) - from;
        // The view points into the window, which a later read overwrites.
        sink(std::string_view(window_.get() + (from - windowOffset_), static_cast<std::size_t>(n)));
        from += n;
    }
}

void LogSource::copyRange(const SourceBlock& block, std::int64_t from, std::int64_t to,
                          const Sink& sink) {
    if (from < block.offset) {
        // The rest is in the block in hand: read only what lies before it.
        copyRange(from, std::min(to, block.offset), sink, block.offset);
        from = block.offset;
    }
    if (from < to)
        sink(block.bytes.substr(static_cast<std::size_t>(from - block.offset),
                                static_cast<std::size_t>(to - from)));
}

std::int64_t LogSource::lineAt(std::int64_t offset) {
    std::int64_t line = 1;
    char previous = 0;
    char buffer[kLineBufferSize];
    for (std::int64_t at = 0; at < offset;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::int64_t>(offset - at, sizeof buffer));
        const std::size_t n = readAt(at, buffer, want);
        if (n == 0) break;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            // A CR is counted at the byte after it, so that CR LF counts once, even when split
            // between two reads.
            if (c == '\n' || previous == '\r') ++line;  // an LF, or a CR without one
            previous = c == '\n' ? 0 : c;
        }
        at += static_cast<std::int64_t>(n);
    }
    char next = 0;
    if (previous == '\r' && (readAt(offset, &next, 1) == 0 || next != '\n')) ++line;
    return line;
}

std::string LogSource::lineEndFrom(std::int64_t from) {
    char buffer[kLineBufferSize];
    for (;;) {
        const std::size_t n = readAt(from, buffer, sizeof buffer);
        const char* begin = buffer;
        const char* p = std::find_if(begin, begin + n, [](char c) {
            return c == '\r' || c == '\n' || c == AdifScanner::kEndOfFileMark;
        });
        if (p == begin + n) {
            if (n == 0) return {};
            // Nothing is carried over to the next read, as a CR would have ended the search.
            from += static_cast<std::int64_t>(n);
            continue;
        }
        if (*p == '\n') return "\n";
        if (*p == AdifScanner::kEndOfFileMark) return {};
        char next = 0;
        // A CR may be the last byte in the buffer; one more byte then tells CR LF from a lone CR.
        if (p + 1 < begin + n) {
            next = p[1];
        } else if (readAt(from + (p + 1 - begin), &next, 1) == 0) {
            next = 0;
        }
        return next == '\n' ? "\r\n" : "\r";
    }
}

}  // namespace splintra
