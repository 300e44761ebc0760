#include "LineCount.h"

#include <bit>
#include <cstring>

#include "ByteMasks.h"

namespace splintra {

namespace {

// The high bit of each byte of `word` that equals `c`, the others clear.
std::uint64_t bytesEqual(std::uint64_t word, char c) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
    const std::uint64_t x = word ^ (0x0101010101010101 * static_cast<unsigned char>(c));
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// How many bits of `x` are set, without a call where the processor has no instruction for it.
std::int64_t onesIn(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555;
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<std::int64_t>((x * 0x0101010101010101) >> 56);
}

}  // namespace

void LineCount::feed(const char* p, std::size_t n) {
    if (n == 0) return;
    if (afterCR_ && p[0] != '\n') {
        ++line_;
        lineStart_ = offset_;
    }
    // Every LF ends a line, and every CR that no LF follows. The last byte is told apart: the
    // byte after it is the next piece's.
    std::int64_t ends = 0;
    std::int64_t lastEnd = -1;  // where in p the last line that ends here ends
    if (n > 64) {
        // 64 bytes at a time, a bit for each, the byte after them read to tell a CR's end; the
        // rest in one more step of 64 that ends before the last byte, its bytes already counted
        // masked off.
        const auto step = [&](std::size_t at, std::uint64_t keep) {
            const std::uint64_t lf = byteMask64(p + at, '\n'), cr = byteMask64(p + at, '\r');
            const std::uint64_t lfAfter = (lf >> 1) | (std::uint64_t{p[at + 64] == '\n'} << 63);
            const std::uint64_t endsHere = (lf | (cr & ~lfAfter)) & keep;
            if (endsHere == 0) return;
            ends += onesIn(endsHere);
            lastEnd = static_cast<std::int64_t>(at) + 63 - std::countl_zero(endsHere);
        };
        std::size_t i = 0;
        for (; i + 64 < n; i += 64) step(i, ~std::uint64_t{0});
        if (i < n - 1) step(n - 65, ~std::uint64_t{0} << (i - (n - 65)));
    } else {
        // Eight at a time, each byte's high bit telling whether it is a line end.
        std::size_t i = 0;
        for (; i + 8 < n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            const std::uint64_t lf = bytesEqual(word, '\n'), cr = bytesEqual(word, '\r');
            if ((lf | cr) == 0) continue;  // most words of a log
            for (std::size_t k = i; k < i + 8; ++k) {
                if ((p[k] == '\n') | ((p[k] == '\r') & (p[k + 1] != '\n'))) {
                    ++ends;
                    lastEnd = static_cast<std::int64_t>(k);
                }
            }
        }
        for (; i + 1 < n; ++i) {
            if ((p[i] == '\n') | ((p[i] == '\r') & (p[i + 1] != '\n'))) {
                ++ends;
                lastEnd = static_cast<std::int64_t>(i);
            }
        }
    }
    if (p[n - 1] == '\n') {
        ++ends;
        lastEnd = static_cast<std::int64_t>(n - 1);
    }
    line_ += ends;
    // A final CR's end waits for the next byte.
    afterCR_ = p[n - 1] == '\r';
    if (lastEnd >= 0) lineStart_ = offset_ + lastEnd + 1;
    offset_ += static_cast<std::int64_t>(n);
}

}  // namespace splintra
