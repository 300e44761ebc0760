#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "FileLimits.h"
#include "RunHost.h"

namespace splintra {

/// What an output file holds so far, and the one rule for where a file ends.
class FileTally {
  public:
    explicit FileTally(std::int64_t headerBytes = 0) : bytes_(headerBytes) {}

    /// Whether the file ends before a record of `recordBytes` bytes: at whichever limit comes
    /// first, and never while empty.
    bool endsBefore(const FileLimits& limits, std::int64_t recordBytes) const {
        if (records_ == 0) return false;
        if (limits.records > 0 && records_ >= limits.records) return true;
        return limits.bytes > 0 && bytes_ + recordBytes > limits.bytes;
    }
    /// Whether the file can take no more: not even a one-byte record would fit.
    bool full(const FileLimits& limits) const { return endsBefore(limits, 1); }

    /// Counts a record of `recordBytes` bytes whose QSO_DATE is `date` (its first 8 bytes; ""
    /// for none). Returns true when the record alone takes the file over the byte limit.
    bool add(const FileLimits& limits, std::int64_t recordBytes, std::string_view date) {
        ++records_;
        bytes_ += recordBytes;
        // Most runs read no dates.
        if (!date.empty()) addDate(date);
        return records_ == 1 && limits.bytes > 0 && bytes_ > limits.bytes;
    }
    /// Counts the bytes after the log's last record, which no limit counts.
    void addTail(std::int64_t bytes) { bytes_ += bytes; }

    std::int64_t records() const { return records_; }
    /// Header included.
    std::int64_t bytes() const { return bytes_; }
    /// The earliest and the latest QSO_DATE counted, "" when none was.
    std::string firstDate() const;
    std::string lastDate() const;
    /// The report of the file at `path`, in the group `group` ("" when not grouped).
    FileReport report(std::string path, std::string group = {}) const;

  private:
    void addDate(std::string_view date);

    std::int64_t records_ = 0;
    std::int64_t bytes_;
    // The first 8 bytes of a date as a number that orders as the bytes do; 0 for none. A grouped
    // run keeps a tally for each of its files.
    std::uint64_t firstDate_ = 0, lastDate_ = 0;
};

}  // namespace splintra
