#pragma once

// Logs built from known records, some of their lengths written as faulty loggers write them and
// some records broken beyond mending, for the property test and the fuzz target of --repair.
// The rules are the format's: a wrong length is written only where a reader can see it (the
// byte at the wrong length is no blank and no "<": inside a value with neither, or right after
// a value with a tag next), and a broken tag stands first in its record, where no value can
// take it in.

#include <cstdint>
#include <string>

namespace splintra::model {

struct RepairLog {
    std::string written;            ///< the records as the log holds them
    std::string kept;               ///< the records not broken, with their lengths in bytes
    std::string rejected;           ///< the broken records, as written
    std::int64_t wrongLengths = 0;  ///< in the records kept
    std::int64_t setAside = 0;
};

/// A log of 1 to 20 records; `pick(n)` gives a number from 0 to n - 1.
template <typename Pick>
RepairLog repairLog(Pick pick) {
    const char* const pieces[] = {"K1", "ab", "\xC3\xBC", "\xE4\xB8\xAD", "\xF0\x9F\x99\x82", "73"};
    const char* const gbk[] = {"\xD6\xD0", "\xCE\xC4", "\xC4\xE3", "\xBA\xC3", "Z"};
    const char* const names[] = {"CALL", "name", "QTH", "COMMENT", "Address"};
    RepairLog log;
    const int records = 1 + pick(20);
    for (int r = 0; r < records; ++r) {
        const bool broken = r > 0 && pick(5) == 0;
        std::string record, right;
        std::int64_t wrong = 0;
        const int fields = 1 + pick(4);
        for (int f = 0; f < fields; ++f) {
            const std::string name = names[pick(5)];
            std::string value;
            std::size_t lineEnds = 0;
            const int kind = pick(4);  // 0: plain, 1: UTF-8, 2: GBK, 3: line ends
            const int parts = 1 + pick(4);
            for (int k = 0; k < parts; ++k) {
                std::string part = kind == 2 ? gbk[pick(5)] : pieces[pick(kind == 1 ? 6 : 2)];
                if (kind == 3 && k > 0) {
                    part = "\n" + part;
                    ++lineEnds;
                }
                value += part;
            }
            // Characters by the encodings' own rules: UTF-8 continuation bytes start none; a
            // GBK lead byte (0x81 to 0xFE) starts one of two bytes.
            std::size_t characters = 0;
            if (kind == 1)
                for (unsigned char c : value) characters += (c & 0xC0) != 0x80;
            if (kind == 2)
                for (std::size_t i = 0; i < value.size(); ++i, ++characters)
                    if (static_cast<unsigned char>(value[i]) >= 0x81) ++i;
            const std::size_t bytes = value.size();
            std::size_t stated = bytes;
            if (pick(2) == 0 && kind != 0) {
                stated = kind == 3 ? bytes + lineEnds : characters;
                if (stated != bytes) ++wrong;
            }
            // A value counted with its line ends as CR LF has the next tag right after it.
            const std::string after = kind == 3 || pick(2) == 0 ? "" : " ";
            record += "<" + name + ":" + std::to_string(stated) + ">" + value + after;
            right += "<" + name + ":" + std::to_string(bytes) + ">" + value + after;
        }
        if (broken) {
            record = "<FREQ:x>14.074 " + record;
            right = record;
        }
        record += "<eor>\n";
        right += "<eor>\n";
        log.written += record;
        if (broken) {
            log.rejected += record;
            ++log.setAside;
        } else {
            log.kept += right;
            log.wrongLengths += wrong;
        }
    }
    return log;
}

}  // namespace splintra::model
