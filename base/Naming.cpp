#include "Naming.h"

#include <algorithm>
#include <utility>

#include "Ascii.h"
#include "Paths.h"

namespace splintra {

namespace {

int digitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < base ? v : -1;
}

}  // namespace

OutputStem splitSourcePath(const std::string& path) {
    std::size_t nameStart = path.size();
    while (nameStart > 0 && !isPathSeparator(path[nameStart - 1])) --nameStart;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart) return {path, {}};
    return {path.substr(0, dot), asciiLower(std::string_view(path).substr(dot))};
}

std::string outputName(const OutputStem& stem, std::int64_t number) {
    return stem.baseName + "_" + std::to_string(number) + stem.extension;
}

std::string outputName(const OutputStem& stem, const std::string& group, std::int64_t number) {
    return stem.baseName + "_" + group + "_" + std::to_string(number) + stem.extension;
}

std::string outputFolder(const OutputStem& stem) {
    std::size_t end = stem.baseName.size();
    while (end > 0 && !isPathSeparator(stem.baseName[end - 1])) --end;
    return stem.baseName.substr(0, end);
}

std::string rejectedName(const OutputStem& stem) {
    return stem.baseName + "_rejected" + stem.extension;
}

bool isRejectedName(const OutputStem& stem, const std::string& fileName) {
    return fileName == rejectedName(stem).substr(outputFolder(stem).size());
}

bool isOutputName(const OutputStem& stem, const std::string& fileName, bool grouped) {
    const std::string base = stem.baseName.substr(outputFolder(stem).size()) + "_";
    if (fileName.size() <= base.size() + stem.extension.size() ||
        fileName.compare(0, base.size(), base) != 0 ||
        fileName.compare(fileName.size() - stem.extension.size(), std::string::npos,
                         stem.extension) != 0)
        return false;
    std::string number =
        fileName.substr(base.size(), fileName.size() - base.size() - stem.extension.size());
    if (grouped) {
        const std::size_t split = number.rfind('_');
        if (split == 0 || split == std::string::npos ||
            number.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                     "0123456789-._~") < split)
            return false;
        number.erase(0, split + 1);
        if (number.empty()) return false;
    }
    return number[0] != '0' && number.find_first_not_of("0123456789") == std::string::npos;
}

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
    if (i == text.size()) return std::nullopt;
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        int d = digitValue(text[i], base);
        if (d < 0) return std::nullopt;
        value = value * base + d;
        if (value > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<std::int64_t> parseByteSize(const std::string& text) {
    const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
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
        if (value == 0 || value > kLimit / static_cast<std::uint64_t>(unit)) return std::nullopt;
        return static_cast<std::int64_t>(value) * unit;
    }
    return std::nullopt;
}

}  // namespace splintra
