/*
 * Parses numbers typed as text, returning nothing rather than a partial or clamped value when any
 * character or the range is wrong. parseInteger() accumulates digit by digit through digitValue(),
 * in base 10 or 16. parseByteSize() splits the text into digits and a suffix, then scales by the
 * matching unit. Both check the range before a result could overflow.
 */
#include "Numbers.h"

#include <algorithm>
#include <utility>

#include "Ascii.h"

namespace splintra {

namespace {

int digitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    // A digit too large for the base counts as no digit: "f" is 15 in base 16 but -1 in base 10.
    return v < base ? v : -1;
}

}  // namespace

std::optional<std::int32_t> parseInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    int base = 10;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    } else if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Catches empty or blank text as well as a prefix with no digits after it, such as "-" or
    // "0x".
    if (i == text.size()) return std::nullopt;
    // The negative range reaches one further, so "-2147483648" is accepted and "2147483648" is
    // not.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        int d = digitValue(text[i], base);
        if (d < 0) return std::nullopt;
        value = value * base + d;
        // Checking after each digit keeps `value` far inside 64 bits however long the text is.
        // "0x1F" goes through 1 to 1 * 16 + 15 = 31.
        if (value > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<std::int64_t> parseByteSize(const std::string& text) {
    const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
    // Nineteen digits always fit in 64 unsigned bits, so std::stoull below cannot throw; leading
    // zeros count towards the nineteen.
    if (digits == 0 || digits > 19) return std::nullopt;
    const std::string suffix = asciiLower(std::string_view(text).substr(digits));
    static constexpr std::pair<const char*, std::int64_t> kUnits[] = {{"", 1},
                                                                      {"k", std::int64_t{1} << 10},
                                                                      {"m", std::int64_t{1} << 20},
                                                                      {"g", std::int64_t{1} << 30},
                                                                      {"kb", 1000},
                                                                      {"mb", 1000 * 1000},
                                                                      {"gb", 1000 * 1000 * 1000}};
    for (const auto& [name, unit] : kUnits) {
        if (suffix != name) continue;
        const std::uint64_t value = std::stoull(text.substr(0, digits));
        constexpr std::uint64_t kLimit = std::uint64_t{1} << 62;
        // Dividing the limit avoids overflowing the product: with "k" the largest number accepted
        // is 2^62 / 2^10 = 2^52.
        if (value == 0 || value > kLimit / static_cast<std::uint64_t>(unit)) return std::nullopt;
        return static_cast<std::int64_t>(value) * unit;
    }
    return std::nullopt;
}

}  // namespace splintra
