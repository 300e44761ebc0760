/*
 * Passes ranges of a log's bytes to a sink, with the digits of mended lengths put in place of the
 * source's, and answers questions about its lines. copyRange() goes straight to copyPlain() when
 * no mend is noted; otherwise copyMended() splits the range at each mend and hands the stretches
 * between them to copyPlain(). The mends lie in two parallel deques, found by binary search, so
 * mend() must be called in source order. bytesAt(), lineAt() and lineEndFrom() call readAt()
 * directly: they see no mends and leave the window alone.
 */
#include "LogSource.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <vector>

#include "Errors.h"
#include "LineCount.h"

namespace splintra {

namespace {

// lineAt() and lineEndFrom() run at most a few times a run.
constexpr std::size_t kLineBufferSize = std::size_t{16} << 10;

}  // namespace

LogSource::~LogSource() = default;

void LogSource::copyPlain(std::int64_t from, std::int64_t to, const Sink& sink,
                          std::int64_t readUntil) {
    if (!window_) window_.reset(new char[blockSize_]);
    const auto block = static_cast<std::int64_t>(blockSize_);
    while (from < to) {
        // The window is refilled only when `from` lies outside it, and then starts exactly there,
        // so small ascending ranges share one read while a step backwards costs a new one.
        if (from < windowOffset_ || from >= windowOffset_ + windowSize_) {
            const std::int64_t want =
                readUntil < 0 ? block : std::clamp(std::max(to, readUntil) - from, {}, block);
            windowOffset_ = from;
            windowSize_ = static_cast<std::int64_t>(
                readAt(from, window_.get(), static_cast<std::size_t>(want)));
            // Nothing read inside a range that must lie within the data means the source has
            // shrunk; without the throw the loop would never advance.
            if (windowSize_ == 0) throw Error(Error::Kind::SourceChanged, path(), 0);
        }
        const std::int64_t n = std::min(to, windowOffset_ + windowSize_) - from;
        sink(std::string_view(window_.get() + (from - windowOffset_), static_cast<std::size_t>(n)));
        from += n;
    }
}

void LogSource::copyPlain(const SourceBlock& block, std::int64_t from, std::int64_t to,
                          const Sink& sink) {
    // A range wholly before the block ends here too: `from` becomes the block's offset, which is
    // not below `to`, so the second part passes nothing.
    if (from < block.offset) {
        // The rest is in the block in hand: read only what lies before it.
        copyPlain(from, std::min(to, block.offset), sink, block.offset);
        from = block.offset;
    }
    if (from < to)
        sink(block.bytes.substr(static_cast<std::size_t>(from - block.offset),
                                static_cast<std::size_t>(to - from)));
}

template <typename Plain>
void LogSource::copyMended(std::int64_t from, std::int64_t to, const Sink& sink,
                           const Plain& plain) {
    // With a mend to 9 of the two bytes at 110, the range [100, 200) goes out as plain [100, 110),
    // then "9", then plain [112, 200). `plain` may be given an empty stretch, as when a mend
    // starts at `from`, so the callers test a < b.
    for (std::size_t i = firstMendFrom(from); i < mendFroms_.size() && mendFroms_[i] < to; ++i) {
        plain(from, mendFroms_[i]);
        // A code shifted right by 8 leaves at most 24 bits, 16777215, so eight digits are the most
        // written and to_chars() cannot run out of room.
        char digits[16];
        const auto written =
            std::to_chars(std::begin(digits), std::end(digits), mendCodes_[i] >> 8).ptr;
        sink(std::string_view(digits, static_cast<std::size_t>(written - digits)));
        from = mendFroms_[i] + (mendCodes_[i] & 0xFF);
    }
    plain(from, to);
}

void LogSource::copyRange(std::int64_t from, std::int64_t to, const Sink& sink,
                          std::int64_t readUntil) {
    if (mendFroms_.empty()) return copyPlain(from, to, sink, readUntil);
    copyMended(from, to, sink, [&](std::int64_t a, std::int64_t b) {
        if (a < b) copyPlain(a, b, sink, readUntil);
    });
}

void LogSource::copyRange(const SourceBlock& block, std::int64_t from, std::int64_t to,
                          const Sink& sink) {
    if (mendFroms_.empty()) return copyPlain(block, from, to, sink);
    copyMended(from, to, sink, [&](std::int64_t a, std::int64_t b) {
        if (a < b) copyPlain(block, a, b, sink);
    });
}

void LogSource::mend(std::int64_t from, std::int64_t to, std::uint32_t length) {
    mendFroms_.push_back(from);
    // A length of 37 replacing three bytes gives 37 * 256 + 3 = 9475. A length of 2^24 or more
    // would lose its high bits, and a span above 255 would spill into the length.
    mendCodes_.push_back(length << 8 | static_cast<std::uint32_t>(to - from));
}

std::size_t LogSource::firstMendFrom(std::int64_t offset) const {
    return static_cast<std::size_t>(std::lower_bound(mendFroms_.begin(), mendFroms_.end(), offset) -
                                    mendFroms_.begin());
}

void LogSource::forgetMends(std::int64_t from, std::int64_t to) {
    if (mendFroms_.empty()) return;
    const auto first = static_cast<std::ptrdiff_t>(firstMendFrom(from));
    const auto last = static_cast<std::ptrdiff_t>(firstMendFrom(to));
    // Both deques lose the same indexes, since a mend's start and its code are matched by position
    // alone.
    mendFroms_.erase(mendFroms_.begin() + first, mendFroms_.begin() + last);
    mendCodes_.erase(mendCodes_.begin() + first, mendCodes_.begin() + last);
}

std::int64_t LogSource::growthIn(std::int64_t from, std::int64_t to) const {
    std::int64_t growth = 0;
    // The sum may be negative: 98 in place of three digits counts as -1.
    for (std::size_t i = firstMendFrom(from); i < mendFroms_.size() && mendFroms_[i] < to; ++i)
        growth += static_cast<std::int64_t>(std::to_string(mendCodes_[i] >> 8).size()) -
                  static_cast<std::int64_t>(mendCodes_[i] & 0xFF);
    return growth;
}

std::string LogSource::bytesAt(std::int64_t from, std::int64_t to) {
    std::string out;
    if (to <= from) return out;
    out.resize(static_cast<std::size_t>(to - from));
    std::size_t got = 0;
    // A read may give fewer bytes than asked for, so reading goes on until the range is full or
    // the data ends; the resize below then drops the unfilled tail.
    while (got < out.size()) {
        const std::size_t n =
            readAt(from + static_cast<std::int64_t>(got), out.data() + got, out.size() - got);
        if (n == 0) break;
        got += n;
    }
    out.resize(got);
    return out;
}

std::int64_t LogSource::lineAt(std::int64_t offset) {
    LineCount lines;
    char buffer[kLineBufferSize];
    for (std::int64_t at = 0; at < offset;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::int64_t>(offset - at, sizeof buffer));
        const std::size_t n = readAt(at, buffer, want);
        if (n == 0) break;
        lines.feed(buffer, n);
        at += static_cast<std::int64_t>(n);
    }
    // The byte at `offset` decides whether a CR just before it ended its line: an LF there still
    // belongs to that line, anything else starts the next.
    char next = 0;
    if (readAt(offset, &next, 1) == 0) next = 0;
    return lines.line(next);
}

std::string LogSource::lineEndFrom(std::int64_t from) {
    char buffer[kLineBufferSize];
    std::int64_t at = from;
    std::string lineEnd;
    bool markBefore = false;  // a 0x1A byte lies between `from` and the line end
    for (;;) {
        const std::size_t n = readAt(at, buffer, sizeof buffer);
        const char* const begin = buffer;
        const char* const end = begin + n;
        const char* p = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
        markBefore = markBefore || std::find(begin, p, AdifScanner::kEndOfFileMark) != p;
        if (p != end) {
            char next = 0;
            if (p + 1 < end) {
                next = p[1];
            } else if (readAt(at + (p + 1 - buffer), &next, 1) == 0) {
                // A CR that is the buffer's last byte needs one more byte read to tell CR LF from
                // a lone CR.
                next = 0;
            }
            lineEnd = *p == '\n' ? "\n" : next == '\n' ? "\r\n" : "\r";
            at += p - buffer;
            break;
        }
        if (n == 0) return {};
        at += static_cast<std::int64_t>(n);
    }
    if (!markBefore) return lineEnd;

    // The data may end before the line does, at a 0x1A byte outside values that no <eor>
    // follows: the scanner reads on from `from`, outside any value, until it knows.
    AdifScanner scanner;
    // The scanner starts at `from`, so its offsets and its markers' count from there; hence the
    // size less `from` here, and `from` added back in each read.
    scanner.setDataEnd(size() - from);  // it reads lengths as the run's own scanner does
    std::vector<Marker> markers;
    const auto readBack = [this, from](std::int64_t offset, char* into, std::size_t size) {
        return readAt(from + offset, into, size);
    };
    // A 0x1A before the line end that no <eor> follows yet, from `from`.
    std::int64_t mark = -1;
    const std::int64_t lineEndAt = at - from;
    for (;;) {
        const std::size_t n = readAt(from + scanner.offset(), buffer, sizeof buffer);
        markers.clear();
        if (n == 0) {
            scanner.finish(markers);
        } else {
            scanner.scanBlock(std::string_view(buffer, n), markers, readBack);
        }
        for (const Marker& m : markers) {
            if (m.kind == MarkerKind::EndOfFileMark && m.start < lineEndAt && mark < 0)
                mark = m.start;
            if (m.kind == MarkerKind::RecordEnd) mark = -1;  // the marks before it are data
        }
        // At the data's end a mark still standing means the data stopped before the line end was
        // reached, so there is none to return.
        if (n == 0) return mark >= 0 ? std::string() : lineEnd;
        // Past the line end with nothing pending: no 0x1A before it ends the data.
        if (mark < 0 && scanner.offset() > lineEndAt && scanner.holdFrom() < 0) return lineEnd;
    }
}

}  // namespace splintra
