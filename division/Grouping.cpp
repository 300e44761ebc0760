#include "Grouping.h"

#include <algorithm>
#include <array>

namespace splintra {

namespace {

// No value gives it: values are upper-cased and hold no "_", so that on a file system that
// ignores letter case a value "none" does not take its files.
constexpr std::string_view kNone = "_none";

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Upper-cased; every byte other than a letter, a digit, "-" and "." made "-".
constexpr std::array<char, 256> kCleaned = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        table[c] = kept ? static_cast<char>(c) : '-';
    }
    for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<char>(c - 32);
    return table;
}();

char cleaned(char c) {
    return kCleaned[static_cast<unsigned char>(c)];
}

void appendCleaned(std::string_view value, std::string& out) {
    value = value.substr(0, GroupKey::kMaxValueBytes);
    const std::size_t at = out.size();
    out.resize(at + value.size());
    for (std::size_t i = 0; i < value.size(); ++i) out[at + i] = cleaned(value[i]);
}

}  // namespace

std::optional<GroupKey> GroupKey::parse(const std::string& text) {
    std::string lowered;
    for (char c : text) lowered += lower(c);
    GroupKey key;
    if (lowered == "year" || lowered == "month") {
        key.kind_ = lowered == "year" ? Kind::Year : Kind::Month;
        key.fields_ = {"qso_date"};
        return key;
    }
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = lowered.find(',', from);
        std::string name = lowered.substr(from, comma - from);
        if (name.empty() || name.find_first_of("<>: \t\r\n") != std::string::npos)
            return std::nullopt;
        key.fields_.push_back(std::move(name));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return key;
}

void GroupKey::name(const std::vector<std::string_view>& values, std::string& out) const {
    out.clear();
    if (kind_ != Kind::Fields) {
        const std::string_view date = values[0];
        if (date.empty()) {
            out = kNone;
        } else {
            // "YYYY" or "YYYY-MM", made in place: this runs once per record.
            std::array<char, 7> text{};
            const std::size_t year = std::min<std::size_t>(date.size(), 4);
            for (std::size_t i = 0; i < year; ++i) text[i] = cleaned(date[i]);
            std::size_t size = year;
            if (kind_ == Kind::Month && date.size() > 4) {
                text[size++] = '-';
                for (std::size_t i = 4; i < std::min<std::size_t>(date.size(), 6); ++i)
                    text[size++] = cleaned(date[i]);
            }
            out.assign(text.data(), size);
        }
        return;
    }
    bool any = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += '-';
        if (values[i].empty()) {
            out += kNone;
        } else {
            appendCleaned(values[i], out);
            any = true;
        }
    }
    if (!any) out = kNone;
}

}  // namespace splintra
