#pragma once

#include <cstdint>

namespace splintra {

/// The limits that end an output file.
struct FileLimits {
    std::int64_t records = 0;  ///< records per file; 0 or less: none
    std::int64_t bytes = 0;    ///< a file's largest size, header included; 0 or less: none

    /// Whether the bytes after a file's last record must wait for the next record's end before
    /// they go anywhere: a byte limit may yet end the file before that record.
    bool holdsBackAfterLastRecord() const { return bytes > 0; }
};

}  // namespace splintra
