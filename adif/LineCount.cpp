#include "LineCount.h"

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

// How many bytes of a word from bytesEqual() have their high bit set.
std::int64_t highBits(std::uint64_t bits) {
    return static_cast<std::int64_t>(((bits >> 7) * 0x0101010101010101) >> 56);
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
    // Every LF ends a line, and every CR that no LF follows: 64 bytes at a time, a bit for each,
    // then eight at a time, each byte's high bit telling whether it is a line end.
    std::int64_t ends = 0;
    std::size_t i = 0;
    for (; i + 64 < n; i += 64) {
        const std::uint64_t lf = byteMask64(p + i, '\n'), cr = byteMask64(p + i, '\r');
        if ((lf | cr) == 0) continue;
        const std::uint64_t lfAfter = (lf >> 1) | (std::uint64_t{p[i + 64] == '\n'} << 63);
        ends += onesIn(lf) + onesIn(cr & ~lfAfter);
    }
    for (; i + 8 < n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        const std::uint64_t lf = bytesEqual(word, '\n'), cr = bytesEqual(word, '\r');
        if ((lf | cr) == 0) continue;  // most words of a log
        ends += highBits(lf);
        if (cr != 0)
            for (std::size_t k = i; k < i + 8; ++k) ends += (p[k] == '\r') & (p[k + 1] != '\n');
    }
    for (; i + 1 < n; ++i) ends += (p[i] == '\n') | ((p[i] == '\r') & (p[i + 1] != '\n'));
    ends += p[n - 1] == '\n';
    line_ += ends;
    afterCR_ = p[n - 1] == '\r';
    // The last line to end, short of a final CR whose end waits for the next byte.
    for (std::size_t i = afterCR_ ? n - 1 : n; i > 0 && ends > 0; --i) {
        if (p[i - 1] == '\n' || p[i - 1] == '\r') {
            lineStart_ = offset_ + static_cast<std::int64_t>(i);
            break;
        }
    }
    offset_ += static_cast<std::int64_t>(n);
}

}  // namespace splintra
