#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Division.h"

namespace splintra {

/// The files and records of each group of a grouped run, for the lines after its summary.
class GroupTally {
  public:
    /// Counts a file that ended; one of no group counts for nothing.
    void add(const FileReport& file);
    bool empty() const { return groups_.empty(); }
    /// A line for each group, by name: "  2023: 3 files, 2500 records".
    std::string lines() const;

  private:
    struct Group {
        std::int64_t files = 0;
        std::int64_t records = 0;
    };
    std::map<std::string, Group> groups_;
};

}  // namespace splintra
