/*
 * Splits comma lists and tests the form of park references and calls. The tests look at the
 * characters alone, not at whether a park or call exists, and the list parts are views into the
 * caller's text, which must outlive them.
 */
#include "Parks.h"

#include "Ascii.h"

namespace splintra {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetterOrDigit(char c) {
    const char lower = asciiLower(c);
    return isDigit(c) || (lower >= 'a' && lower <= 'z');
}
// True for an empty text, so callers that need a character test the length themselves.
bool allOf(std::string_view text, bool (*test)(char)) {
    for (const char c : text)
        if (!test(c)) return false;
    return true;
}

}  // namespace

void listParts(std::string_view list, std::vector<std::string_view>& parts) {
    parts.clear();
    // "a,,b" gives three parts, the middle one empty; an empty list gives one empty part, not
    // none.
    for (;;) {
        const std::size_t comma = list.find(',');
        parts.push_back(withoutBlanks(list.substr(0, comma)));
        if (comma == std::string_view::npos) return;
        list.remove_prefix(comma + 1);
    }
}

bool isPotaPark(std::string_view park) {
    const std::size_t at = park.find('@');
    if (at != std::string_view::npos) {
        const std::string_view location = park.substr(at + 1);
        if (location.empty() ||
            !allOf(location, [](char c) { return isLetterOrDigit(c) || c == '-'; }))
            return false;
        // "K-1234@US-CA" becomes "K-1234" before its number is tested.
        park = park.substr(0, at);
    }
    const std::size_t dash = park.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 4) return false;
    const std::string_view prefix = park.substr(0, dash), number = park.substr(dash + 1);
    return allOf(prefix, isLetterOrDigit) && (number.size() == 4 || number.size() == 5) &&
           allOf(number, isDigit);
}

bool isWwffReference(std::string_view reference) {
    const std::size_t dash = reference.find('-');
    // In "KFF-1234" the dash is at 3, so places 1 and 2 hold "FF". At least 2 keeps those indexes
    // from wrapping below zero.
    if (dash == std::string_view::npos || dash < 2 || dash > 5) return false;
    const std::string_view prefix = reference.substr(0, dash), number = reference.substr(dash + 1);
    return allOf(prefix, isLetterOrDigit) && asciiLower(prefix[dash - 2]) == 'f' &&
           asciiLower(prefix[dash - 1]) == 'f' && number.size() == 4 && allOf(number, isDigit);
}

bool isCall(std::string_view call) {
    return !call.empty() && allOf(call, [](char c) { return isLetterOrDigit(c) || c == '/'; });
}

}  // namespace splintra
