#pragma once

// The bytes of ADIF's own syntax, all ASCII: letter case, blanks and the UTF-8 byte-order mark.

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

}  // namespace splintra
