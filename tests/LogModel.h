#pragma once

// A small model of a correct division, written apart from the program's code and as plainly as
// possible, for the tests and the fuzz target to check real outputs against.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ReadTexts.h"
#include "Texts.h"

namespace splintra::model {

inline constexpr std::size_t kMaxHeader = std::size_t{16} << 20;
inline constexpr const char* kNoHeaderEnd = "<EOH> not found - no valid ADIF file!";
inline constexpr const char* kNoRecords = "No QSO records after <EOH> - nothing to divide!";

inline bool special(char c) {
    return c == ':' || c == '<' || c == '>' || c == '\r' || c == '\n';
}

inline std::string lower(std::string s) {
    for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return s;
}

struct Mark {
    bool recordEnd;   ///< <eor>, else <eoh>
    std::size_t end;  ///< after the ">"
    std::size_t cut;  ///< after blanks and a line end when nothing else follows, else end
    bool wholeLine;
};

using Span = std::pair<std::size_t, std::size_t>;

/// What a "<" at `i` starts, by ADIF's grammar: no tag, a tag without a length (a marker when
/// named eoh or eor), or a field with `length` bytes of value after `end`.
struct TagAt {
    enum { None, Bare, Field } kind = None;
    std::size_t end = 0;  ///< after the ">"
    std::uint64_t length = 0;
    std::string name;  ///< lower-cased
};

inline TagAt tagAt(const std::string& d, std::size_t i) {
    const std::size_t n = d.size();
    std::size_t j = i + 1;
    while (j < n && !special(d[j])) ++j;
    if (j == i + 1 || j == n) return {};
    const std::string name = lower(d.substr(i + 1, j - i - 1));
    if (d[j] == '>') return {TagAt::Bare, j + 1, 0, name};
    if (d[j] != ':') return {};
    std::size_t k = j + 1;
    std::uint64_t length = 0;
    while (k < n && d[k] >= '0' && d[k] <= '9') {
        length = length > 1000000000000ULL ? length : length * 10 + (d[k] - '0');
        ++k;
    }
    if (k == j + 1 || k == n) return {};
    if (d[k] == ':') {
        ++k;
        while (k < n && !special(d[k])) ++k;
        if (k == n) return {};
    }
    if (d[k] != '>') return {};
    return {TagAt::Field, k + 1, length, name};
}

inline bool isMarker(const TagAt& t) {
    return t.kind == TagAt::Bare && (t.name == "eoh" || t.name == "eor");
}

/// Every marker, reading tags and skipping their field data; the field data's spans go to
/// `values` when given. A value must end before the data does, and be followed by a blank, a "<"
/// or the end; where it is not, and a "<" inside it starts a field or a marker, the value ends at
/// the first such "<", and the reading goes on there.
inline std::vector<Mark> marks(const std::string& d, std::vector<Span>* values = nullptr) {
    std::vector<Mark> out;
    const std::size_t n = d.size();
    std::size_t i = 0;
    while (i < n) {
        if (d[i] != '<') {
            ++i;
            continue;
        }
        const TagAt tag = tagAt(d, i);
        if (tag.kind == TagAt::None) {
            ++i;
            continue;
        }
        if (tag.kind == TagAt::Bare) {
            if (isMarker(tag)) {
                Mark m{tag.name == "eor", tag.end, tag.end, false};
                std::size_t k = tag.end;
                while (k < n && (d[k] == ' ' || d[k] == '\t')) ++k;
                if (k < n && (d[k] == '\r' || d[k] == '\n')) {
                    k += (d[k] == '\r' && k + 1 < n && d[k + 1] == '\n') ? 2 : 1;
                    m.cut = k;
                    m.wholeLine = true;
                }
                out.push_back(m);
            }
            i = tag.end;
            continue;
        }
        const std::size_t v = tag.end;
        std::size_t valueEnd =
            v + static_cast<std::size_t>(std::min<std::uint64_t>(tag.length, n - v));
        const bool pastEnd = tag.length > n - v;
        const bool wrong =
            pastEnd || (tag.length < n - v && d[valueEnd] != ' ' && d[valueEnd] != '\t' &&
                        d[valueEnd] != '\r' && d[valueEnd] != '\n' && d[valueEnd] != '<');
        if (wrong) {
            for (std::size_t x = v; x < valueEnd; ++x) {
                if (d[x] != '<') continue;
                const TagAt inner = tagAt(d, x);
                if (inner.kind == TagAt::Field || isMarker(inner)) {
                    valueEnd = x;
                    break;
                }
            }
        }
        if (values != nullptr && valueEnd > v) values->emplace_back(v, valueEnd);
        i = valueEnd;
    }
    return out;
}

/// The data: the source up to its first 0x1A byte outside field data that no <eor> follows.
inline std::string dataOf(const std::string& source) {
    std::vector<Span> values;
    std::size_t afterLastRecord = 0;
    for (const Mark& m : marks(source, &values))
        if (m.recordEnd) afterLastRecord = m.end;
    for (std::size_t i = afterLastRecord; i < source.size(); ++i) {
        if (source[i] != '\x1A') continue;
        bool inValue = false;
        for (const Span& v : values) inValue = inValue || (v.first <= i && i < v.second);
        if (!inValue) return source.substr(0, i);
    }
    return source;
}

/// The markers of the data: read in the whole source, up to where the data ends.
inline std::vector<Mark> dataMarks(const std::string& source, const std::string& d) {
    std::vector<Mark> all;
    for (const Mark& m : marks(source))
        if (m.end <= d.size()) all.push_back(m);
    return all;
}

/// What a division of `source` with N records per file must give.
struct Division {
    std::string error;               ///< the refusal, or empty
    std::string header;              ///< at the top of every file
    std::vector<std::string> parts;  ///< each file's bytes after the header
};

inline Division divide(const std::string& source, std::int64_t n) {
    const std::string d = dataOf(source);
    const std::vector<Mark> all = dataMarks(source, d);
    std::size_t first = d.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    first = d.find_first_not_of(" \t\r\n", first);
    const bool noHeader =
        first != std::string::npos && d[first] == '<' && !all.empty() && all.front().recordEnd;

    Division out;
    std::size_t body = 0;
    if (noHeader) {
        if (all.front().end > kMaxHeader) return {kNoHeaderEnd, {}, {}};
    } else {
        std::size_t h = 0;
        while (h < all.size() && all[h].recordEnd) ++h;
        if (h == all.size() || all[h].end > kMaxHeader) return {kNoHeaderEnd, {}, {}};
        const Mark& eoh = all[h];
        body = eoh.wholeLine ? eoh.cut : eoh.end;
        out.header = d.substr(0, body);
        if (!eoh.wholeLine) {
            // The header's line ends at its line end, or with the data: then it takes CR LF.
            const std::size_t e = d.find_first_of("\r\n", eoh.end);
            if (e == std::string::npos) {
                out.header += "\r\n";
            } else {
                out.header += d.substr(e, d.compare(e, 2, "\r\n") == 0 ? 2 : 1);
            }
        }
    }

    std::vector<std::size_t> cuts;  // where each file's records end, but the last
    std::int64_t count = 0;
    std::size_t records = 0;
    for (std::size_t k = 0; k < all.size(); ++k) {
        if (!all[k].recordEnd || all[k].end <= body) continue;
        ++records;
        if (n > 0 && ++count == n) {
            count = 0;
            cuts.push_back(all[k].cut);
        }
    }
    if (records == 0) return {kNoRecords, {}, {}};
    if (n > 0 && records % static_cast<std::size_t>(n) == 0) cuts.pop_back();  // no record follows
    std::size_t from = body;
    for (std::size_t cut : cuts) {
        out.parts.push_back(d.substr(from, cut - from));
        from = cut;
    }
    out.parts.push_back(d.substr(from));
    return out;
}

/// What a division must give with at most n records (none when n <= 0) and at most maxBytes
/// bytes, header included (none when maxBytes <= 0), per file: each file takes records while
/// both hold, and at least one; the tail after the last record counts for no limit.
inline Division divideLimited(const std::string& source, std::int64_t n, std::int64_t maxBytes) {
    const Division each = divide(source, 1);
    if (!each.error.empty()) return each;
    // Every file would be over the limit with its header alone.
    if (maxBytes > 0 && static_cast<std::int64_t>(each.header.size()) > maxBytes)
        return {
            splintra::headerOverLimitText(static_cast<std::int64_t>(each.header.size()), maxBytes),
            {},
            {}};
    const std::string d = dataOf(source);
    std::size_t lastCut = 0;
    for (const Mark& m : dataMarks(source, d))
        if (m.recordEnd) lastCut = m.cut;
    const std::size_t tail = d.size() - lastCut;
    Division out{{}, each.header, {}};
    std::string file;
    std::int64_t records = 0;
    for (std::size_t i = 0; i < each.parts.size(); ++i) {
        const std::size_t bytes = each.parts[i].size() - (i + 1 == each.parts.size() ? tail : 0);
        const bool full =
            records > 0 &&
            ((n > 0 && records >= n) ||
             (maxBytes > 0 &&
              static_cast<std::int64_t>(out.header.size() + file.size() + bytes) > maxBytes));
        if (full) {
            out.parts.push_back(file);
            file.clear();
            records = 0;
        }
        file += each.parts[i];
        ++records;
    }
    out.parts.push_back(file);
    return out;
}

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Compares the files `outputName(1)`, `outputName(2)`, ... with the model's division of
/// `source`. Returns the first difference in words, or an empty string.
template <typename Name>
std::string compareOutputs(const Division& expected, std::int64_t files, const Name& outputName) {
    if (!expected.error.empty()) return files == 0 ? "" : "files made where none were due";
    if (files != static_cast<std::int64_t>(expected.parts.size()))
        return "made " + std::to_string(files) + " files, not " +
               std::to_string(expected.parts.size());
    for (std::size_t i = 0; i < expected.parts.size(); ++i) {
        const std::string file = readAll(outputName(static_cast<std::int64_t>(i + 1)));
        if (file != expected.header + expected.parts[i])
            return "file " + std::to_string(i + 1) + " differs";
    }
    return {};
}

/// The same for a division of `source` with N records per file.
template <typename Name>
std::string compareOutputs(const std::string& source, std::int64_t n, std::int64_t files,
                           const Name& outputName) {
    return compareOutputs(divide(source, n), files, outputName);
}

}  // namespace splintra::model
