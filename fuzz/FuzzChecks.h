#pragma once

// What both fuzz targets check, against the model in tests/LogModel.h.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AdifScanner.h"
#include "LogModel.h"

namespace splintra::fuzz {

/// What an input holds: byte 0 chooses N (-2..61), byte 1 the block size (8..263) and the
/// scanner's piece size (1..8), both the byte limit (1..300); the rest is the log. Even the
/// shortest input divides something, so that the first run already reaches the core.
struct Input {
    Input(const std::uint8_t* bytes, std::size_t size) {
        const std::uint8_t first = size > 0 ? bytes[0] : 0, second = size > 1 ? bytes[1] : 0;
        recordsPerFile = static_cast<std::int64_t>(first % 64) - 2;
        blockSize = 8 + second;
        pieceSize = 1 + second % 8;
        maxBytes = 1 + (first * 7 + second) % 300;
        const std::size_t skipped = std::min<std::size_t>(size, 2);
        log.assign(reinterpret_cast<const char*>(bytes) + skipped, size - skipped);
    }
    std::int64_t recordsPerFile;
    std::size_t blockSize;
    std::size_t pieceSize;
    std::int64_t maxBytes;
    std::string log;
};

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "model mismatch: %s\n", what.c_str());
    std::abort();
}

inline void check(bool ok, const std::string& what) {
    if (!ok) fail(what);
}

/// The scanner alone, fed pieces of `pieceSize` bytes, finds the markers the model finds.
inline void checkScannerInPieces(const std::string& data, std::size_t pieceSize) {
    AdifScanner scanner;
    scanner.setDataEnd(static_cast<std::int64_t>(data.size()));
    std::vector<Marker> found;
    for (auto at = std::size_t{0}; at < data.size();
         at = static_cast<std::size_t>(scanner.offset()))
        scanner.scan(std::string_view(data).substr(at, pieceSize), found);
    scanner.finish(found);
    const std::vector<model::Mark> expected = model::marks(data);
    check(found.size() == expected.size(), "scanner finds as many markers as the model");
    for (std::size_t i = 0; i < found.size(); ++i) {
        const model::Mark& m = expected[i];
        const Marker& f = found[i];
        check(m.recordEnd == (f.kind == MarkerKind::RecordEnd) &&
                  static_cast<std::int64_t>(m.end) == f.end &&
                  static_cast<std::int64_t>(m.cut) == f.cut && m.wholeLine == f.wholeLine,
              "scanner's marker " + std::to_string(i) + " is the model's");
    }
}

/// A grouped division of `data` into `files` (names LOG_GROUP_N.adi, and whole contents) took
/// every record and every byte after the header once, and started every file with the header.
/// A group's files hold its records in the log's order, file after file, and the bytes after the
/// last record end one of them. Records are told apart by the model's reading of the whole log:
/// read alone, a record whose length is wrong may read otherwise; records alike, which are in
/// one group, may stand for one another, the earliest free one taken first, so long as the rest
/// of the file can be read as records too.
inline void checkGrouped(const std::string& data,
                         std::vector<std::pair<std::string, std::string>> files) {
    model::Division each = model::divide(data, 1);
    if (!each.error.empty()) return check(files.empty(), "grouped: refused");
    const std::string d = model::dataOf(data);
    std::size_t lastCut = 0;
    for (const model::Mark& m : model::dataMarks(data, d))
        if (m.recordEnd) lastCut = m.cut;
    const std::string tail = d.substr(lastCut);
    each.parts.back().resize(each.parts.back().size() - tail.size());
    // By group, then by number.
    const auto key = [](const std::string& name) {
        const std::string stem = name.substr(0, name.rfind('.'));
        const std::size_t split = stem.rfind('_');
        return std::pair(stem.substr(0, split), std::stoll(stem.substr(split + 1)));
    };
    std::sort(files.begin(), files.end(),
              [&](const auto& a, const auto& b) { return key(a.first) < key(b.first); });
    bool tailSeen = tail.empty();
    std::vector<bool> used(each.parts.size(), false);
    std::size_t bodies = 0;
    std::string group;
    std::size_t from = 0;  // the group's records so far end before this one
    for (const auto& [name, file] : files) {
        if (key(name).first != group) {
            group = key(name).first;
            from = 0;
        }
        check(file.compare(0, each.header.size(), each.header) == 0, "grouped: header");
        const std::string body = file.substr(each.header.size());
        bodies += body.size();
        // The body read as records in the log's order, each the earliest free one that lets the
        // rest be read too: a record may be the first bytes of a longer one.
        std::vector<std::size_t> taken;
        bool tailHere = false;
        std::set<std::pair<std::size_t, std::size_t>> failed;  // (at, from) read before, in vain
        const std::function<bool(std::size_t, std::size_t)> read = [&](std::size_t at,
                                                                       std::size_t next) {
            if (at == body.size()) return true;
            if (!tailSeen && body.compare(at, std::string::npos, tail) == 0) {
                tailHere = true;
                return true;
            }
            if (failed.count({at, next}) != 0) return false;
            for (std::size_t k = next; k < each.parts.size(); ++k) {
                if (used[k] || body.compare(at, each.parts[k].size(), each.parts[k]) != 0) continue;
                taken.push_back(k);
                if (read(at + each.parts[k].size(), k + 1)) return true;
                taken.pop_back();
            }
            failed.insert({at, next});
            return false;
        };
        check(read(0, from), "grouped: a file holds the log's records whole");
        tailSeen = tailSeen || tailHere;
        for (const std::size_t k : taken) used[k] = true;
        if (!taken.empty()) from = taken.back() + 1;
    }
    std::size_t expectedBytes = 0;
    for (const std::string& part : each.parts) expectedBytes += part.size();
    expectedBytes += tail.size();
    check(std::all_of(used.begin(), used.end(), [](bool u) { return u; }),
          "grouped: every record once");
    check(bodies == expectedBytes, "grouped: every byte once");
}

/// Where line `line` (from 1) of `data` starts, or npos when it has fewer lines; lines end at LF,
/// CR LF and a CR alone.
inline std::size_t lineStart(const std::string& data, std::int64_t line) {
    std::size_t at = 0;
    for (std::int64_t l = 1; l < line; ++l) {
        const std::size_t end = data.find_first_of("\r\n", at);
        if (end == std::string::npos) return std::string::npos;
        at = end + (data.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return at;
}

}  // namespace splintra::fuzz
