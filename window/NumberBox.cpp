/*
 * Reads, steps and filters the number box's text; reading, checking and stepping all go through
 * parseInteger, so they agree on what a number is.
 */
#include "NumberBox.h"

#include <algorithm>
#include <limits>

#include "Naming.h"
#include "Numbers.h"

namespace splintra::window::number_box {

std::int32_t value(const std::string& text) {
    return parseInteger(text).value_or(kMinValue);
}

bool isWholeNumber(const std::string& text) {
    return parseInteger(text).has_value();
}

const char* noNumberTip() {
    return "Not a whole number: all QSO records will go into one file.";
}

std::string stepped(const std::string& text, int steps) {
    // Summed in 64 bits, so a step up from 2147483647 stays there instead of overflowing.
    const std::int64_t next = std::clamp<std::int64_t>(
        std::int64_t{parseInteger(text).value_or(0)} + std::int64_t{steps} * kIncrement,
        std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    return std::to_string(next);
}

bool isTypable(char32_t c, char32_t decimalSeparator) {
    // Tested first, because both are below 0x20 and would pass as control characters.
    if (c == U'\r' || c == U'\n') return false;  // Enter
    return c < 0x20 || c == 0x7F || (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' ||
           c == decimalSeparator;
}

}  // namespace splintra::window::number_box
