#pragma once

// The bytes of ADIF's own syntax, all ASCII: letter case, blanks and the UTF-8 byte-order mark.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace splintra {

/// The UTF-8 byte-order mark that some loggers write before the header.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// An ASCII capital made small; every other byte as it is.
constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

/// The text with its ASCII capitals made small.
inline std::string asciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = asciiLower(c);
    return lower;
}

/// The text with its ASCII small letters made capitals, into `out`.
inline void asciiUpper(std::string_view text, std::string& out) {
    out.assign(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
}
/// The same, as a new text.
inline std::string asciiUpper(std::string_view text) {
    std::string out;
    asciiUpper(text, out);
    return out;
}

/// The eight bytes of a word with their ASCII capitals made small, all at once: a byte's top bit
/// marks where it lies from "A" to "Z", and moved down two places it is the bit that makes a
/// capital small.
constexpr std::uint64_t asciiLower8(std::uint64_t x) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    const std::uint64_t low7 = x & (0x7F * kOnes);
    const std::uint64_t fromA = low7 + (0x80 - 'A') * kOnes;
    const std::uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * kOnes;
    const std::uint64_t capital = fromA & ~pastZ & ~x & (0x80 * kOnes);
    return x | (capital >> 2);
}

/// How many bytes at the start of `bytes` are ASCII (below 0x80), eight at a time.
inline std::size_t asciiPrefix(std::string_view bytes) {
    constexpr std::uint64_t kTopBits = 0x8080808080808080;
    std::size_t i = 0;
    for (std::uint64_t word = 0; i + 8 <= bytes.size(); i += 8) {
        std::memcpy(&word, bytes.data() + i, 8);
        if ((word & kTopBits) != 0) break;
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
    return i;
}

/// Whether two texts are equal but for the case of ASCII letters.
constexpr bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

/// Space, tab, CR or LF: what may stand between fields.
constexpr bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// The text without the blanks (see isBlank) before and after it.
constexpr std::string_view withoutBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace splintra
