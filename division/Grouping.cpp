/*
 * Turns a comma-separated key into parts that point into a list of distinct fields, then builds a
 * record's group name from the values of those fields. parse() accepts just what problem() finds
 * nothing wrong with, and both split the text with nameAt(). The values given to name() must stand
 * in the order of fields(), since each part looks its value up by index. isGroupName() works the
 * other way, on a finished name.
 */
#include "Grouping.h"

#include <algorithm>
#include <array>

#include "Ascii.h"
#include "RecordValues.h"
#include "Texts.h"

namespace splintra {

namespace {

// No value gives it: values are upper-cased and hold no "_", so that on a file system that
// ignores letter case a value "none" does not take its files.
constexpr std::string_view kNone = "_none";

// Upper-cased; every byte other than a letter, a digit, "-" and "." made "-".
constexpr std::array<char, 256> kCleaned = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        table[c] = kept ? static_cast<char>(c) : '-';
    }
    // Has to follow the loop above, which made the lower-case letters "-"; "a" (97) less 32 is "A"
    // (65).
    for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<char>(c - 32);
    return table;
}();

char cleaned(char c) {
    // Without the cast a byte above 127 would be a negative index where char is signed.
    return kCleaned[static_cast<unsigned char>(c)];
}

void appendCleaned(std::string_view value, std::string& out) {
    value = value.substr(0, RecordValues::kMaxBytes);
    const std::size_t at = out.size();
    out.resize(at + value.size());
    for (std::size_t i = 0; i < value.size(); ++i) out[at + i] = cleaned(value[i]);
}

// The name between `from` and the next comma, lower-cased, without blanks around it.
std::string nameAt(const std::string& text, std::size_t from, std::size_t comma) {
    std::string name;
    // For the last name `comma` is npos and substr() stops at the text's end. After a trailing
    // comma `from` equals the size, which gives an empty name.
    for (char c : text.substr(from, comma - from)) name += asciiLower(c);
    const std::size_t first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string GroupKey::problem(const std::string& text) {
    std::vector<std::string> names;
    for (std::size_t from = 0;;) {
        const std::size_t comma = text.find(',', from);
        std::string name = nameAt(text, from, comma);
        if (name.empty()) return emptyKeyNameText();
        if (name.find_first_of("<>: \t\r\n") != std::string::npos) return noSuchFieldText(name);
        // Names are compared, not the fields they read: "Band,band" is refused, "year,month"
        // passes.
        if (std::find(names.begin(), names.end(), name) != names.end())
            return fieldNamedTwiceText(name);
        names.push_back(std::move(name));
        if (names.size() > kMaxNames) return tooManyKeyNamesText();
        if (comma == std::string::npos) return {};
        from = comma + 1;
    }
}

bool GroupKey::isGroupName(std::string_view name) {
    if (name.empty()) return false;
    for (std::size_t from = 0;;) {
        // A value may hold "-" itself, so "2023-05" is checked as two parts, and an empty part, as
        // in "A--B", passes.
        const std::size_t dash = std::min(name.find('-', from), name.size());
        const std::string_view part = name.substr(from, dash - from);
        if (part != kNone)
            for (const char c : part)
                if (c == '-' || cleaned(c) != c) return false;
        if (dash == name.size()) return true;
        from = dash + 1;
    }
}

std::optional<GroupKey> GroupKey::parse(const std::string& text) {
    if (!problem(text).empty()) return std::nullopt;
    GroupKey key;
    for (std::size_t from = 0;;) {
        const std::size_t comma = text.find(',', from);
        std::string name = nameAt(text, from, comma);
        const Kind kind = name == "year" ? Kind::Year : name == "month" ? Kind::Month : Kind::Field;
        if (kind != Kind::Field) name = "qso_date";
        // Parts share a field already listed: "year,month,band" gives the fields qso_date and
        // band, and parts with the indexes 0, 0 and 1.
        auto field = std::find(key.fields_.begin(), key.fields_.end(), name);
        if (field == key.fields_.end()) field = key.fields_.insert(field, name);
        key.parts_.push_back({kind, static_cast<std::size_t>(field - key.fields_.begin())});
        if (comma == std::string::npos) return key;
        from = comma + 1;
    }
}

void GroupKey::name(const std::vector<std::string_view>& values, std::string& out) const {
    out.clear();
    bool any = false;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (i > 0) out += '-';
        const std::string_view value = values[parts_[i].field];
        if (value.empty()) {
            out += kNone;
            continue;
        }
        any = true;
        if (parts_[i].kind == Kind::Field) {
            appendCleaned(value, out);
            continue;
        }
        // "YYYY" or "YYYY-MM", made in place: this runs once per record.
        std::array<char, 7> text{};
        const std::size_t year = std::min<std::size_t>(value.size(), 4);
        for (std::size_t k = 0; k < year; ++k) text[k] = cleaned(value[k]);
        std::size_t size = year;
        // "20230517" gives "2023-05"; a value of four bytes or fewer gets no dash. Four, one and
        // two bytes fill `text` exactly.
        if (parts_[i].kind == Kind::Month && value.size() > 4) {
            text[size++] = '-';
            for (std::size_t k = 4; k < std::min<std::size_t>(value.size(), 6); ++k)
                text[size++] = cleaned(value[k]);
        }
        out.append(text.data(), size);
    }
    // With "year,band", two missing values give "_none" rather than "_none-_none"; one missing
    // gives "2023-_none".
    if (!any) out = kNone;
}

}  // namespace splintra
