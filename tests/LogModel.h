#pragma once

// A small model of a correct division, written apart from the program's code, for the tests
// and the fuzz target to check real outputs against.

#include <cstdint>
#include <string>
#include <vector>

namespace splintra::model {

inline std::string lower(std::string s) {
    for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return s;
}

/// Lines with their ends: CR LF, a lone CR or a lone LF ends one.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out.push_back(text.substr(start, i + 1 - start));
        start = i + 1;
    }
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

inline bool holdsEor(const std::string& line) {
    return lower(line).find("<eor>") != std::string::npos;
}

struct Log {
    std::string header;  ///< what every file starts with; empty when there is no "<eoh>"
    std::string body;    ///< what the files less their headers give when put together
};

/// The data ends at the first 0x1A. The header runs through the first "<eoh>" and, when only
/// blanks follow it on its line, through that line's end; otherwise it ends after the marker,
/// with the line's end (or CR LF) added, and the rest of the line starts the body.
inline Log split(const std::string& data) {
    const std::string source = data.substr(0, data.find('\x1A'));
    const std::size_t marker = lower(source).find("<eoh>");
    if (marker == std::string::npos) return {};
    const std::size_t after = marker + 5;
    std::size_t bodyEnd = source.find_first_of("\r\n", after);
    if (bodyEnd == std::string::npos) bodyEnd = source.size();
    std::size_t lineEnd = bodyEnd;
    if (lineEnd < source.size()) lineEnd += (source.compare(lineEnd, 2, "\r\n") == 0) ? 2 : 1;
    const bool blanksOnly = source.find_first_not_of(" \t", after) >= bodyEnd;
    if (blanksOnly) return {source.substr(0, lineEnd), source.substr(lineEnd)};
    const std::string end =
        bodyEnd < source.size() ? source.substr(bodyEnd, lineEnd - bodyEnd) : "\r\n";
    return {source.substr(0, after) + end, source.substr(after)};
}

/// The records part of every output file: a file ends after the line of its N-th record end;
/// with N of 0 or less all go into one.
inline std::vector<std::string> parts(const std::string& body, std::int64_t n) {
    std::vector<std::string> out(1);
    std::int64_t count = 0;
    for (const auto& line : lines(body)) {
        out.back() += line;
        if (holdsEor(line) && ++count == n) {
            out.emplace_back();
            count = 0;
        }
    }
    if (out.back().empty()) out.pop_back();
    return out;
}

}  // namespace splintra::model
