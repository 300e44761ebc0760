#pragma once

// Bytes read in bulk by the scanner and the check: which of 16 or 64 bytes are of a kind, a bit
// for each, with the processor's vector instructions where the compiler offers them (the bytes
// must all be readable); and a usual tag's length from one word.

#include <cstdint>

#include "AdifScanner.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace splintra {

// Bit i set where p[i] ends a tag's name (AdifScanner::endsName), for the 16 bytes at p.
#if defined(__SSE2__)
inline unsigned specialMask16(const char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(':')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')),
                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                  _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
}
#else
inline unsigned specialMask16(const char* p) {
    unsigned mask = 0;
    for (unsigned i = 0; i < 16; ++i)
        mask |= static_cast<unsigned>(AdifScanner::endsName(p[i])) << i;
    return mask;
}
#endif

// Bit i set where p[i] may end the name of a usual tag: where it is ":", "<" or ">", or a byte up
// to CR. That takes in LF, and the control bytes below CR too, whose tags go to the exact path;
// it costs fewer operations than the exact special bytes.
#if defined(__SSE2__)
inline unsigned nameEndMask16(const char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i colonOrClose =
        _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(4)), _mm_set1_epi8('>'));
    const __m128i open = _mm_cmpeq_epi8(v, _mm_set1_epi8('<'));
    const __m128i control =
        _mm_cmpeq_epi8(_mm_subs_epu8(v, _mm_set1_epi8('\r')), _mm_setzero_si128());
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(colonOrClose, open), control)));
}
#else
inline unsigned nameEndMask16(const char* p) {
    unsigned mask = 0;
    for (unsigned i = 0; i < 16; ++i)
        mask |= static_cast<unsigned>(AdifScanner::endsName(p[i]) ||
                                      static_cast<unsigned char>(p[i]) <= '\r')
                << i;
    return mask;
}
#endif

// Bit i set where p[i] is `c`, for the 16 bytes at p.
#if defined(__SSE2__)
inline unsigned byteMask16(const char* p, char c) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}
#else
inline unsigned byteMask16(const char* p, char c) {
    unsigned mask = 0;
    for (unsigned i = 0; i < 16; ++i) mask |= static_cast<unsigned>(p[i] == c) << i;
    return mask;
}
#endif

// Bit i set where p[i] is no printable ASCII: a control byte, DEL or a byte above 127, for the
// 16 bytes at p.
#if defined(__SSE2__)
inline unsigned unprintableMask16(const char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // As signed bytes, those above 127 are below 0x20 too.
    const __m128i hit = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                                     _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
}
#else
inline unsigned unprintableMask16(const char* p) {
    unsigned mask = 0;
    for (unsigned i = 0; i < 16; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        mask |= static_cast<unsigned>(c < 0x20 || c >= 0x7F) << i;
    }
    return mask;
}
#endif

// Bit i set where p[i] is `c`, for the 64 bytes at p.
inline std::uint64_t byteMask64(const char* p, char c) {
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i)
        mask |= static_cast<std::uint64_t>(byteMask16(p + 16 * i, c)) << (16 * i);
    return mask;
}

// Bit i set where p[i] is a byte a plain value has not: a control byte (tab, CR and LF among
// them), DEL, a byte above 127, or "<".
inline unsigned notPlainMask16(const char* p) {
    return unprintableMask16(p) | byteMask16(p, '<');
}

/// The length of a usual field tag, read at its ":" from one word, with no loop to mispredict:
/// `valueAt` is 3 for ":L>", 4 for ":LL>", 0 for anything else. Four bytes at `colon` must be
/// readable.
struct ShortLength {
    std::uint32_t length = 0;
    int valueAt = 0;
};
inline ShortLength shortLengthAt(const char* colon) {
    const auto at = [colon](int k) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(colon[k]));
    };
    const std::uint32_t w = at(0) | at(1) << 8 | at(2) << 16 | at(3) << 24;
    const std::uint32_t d1 = (w >> 8) & 0xF;
    const std::uint32_t d2 = (w >> 16) & 0xF;
    // A digit is 0x30 to 0x39: its high nibble is 3, its low one at most 9.
    if ((w & 0x00FFF0FF) == 0x003E303A && d1 <= 9) return {d1, 3};
    if ((w & 0xFFF0F0FF) == 0x3E30303A && d1 <= 9 && d2 <= 9) return {d1 * 10 + d2, 4};
    return {};
}

}  // namespace splintra
