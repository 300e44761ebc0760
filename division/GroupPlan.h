#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Division.h"
#include "Naming.h"

namespace splintra {

class SourceReader;

/// A division into groups: every record goes into its group's own numbered series, and each
/// series is divided by the run's limits. Records are added while the source is read; the files
/// are then written in a second pass over the source, a few groups at a time, so that neither
/// memory nor the number of open files grows with the number of groups.
class GroupPlan {
  public:
    /// At most this many outputs are open at once.
    static constexpr std::size_t kOpenFiles = 32;

    GroupPlan(const OutputStem& stem, const DivisionOptions& options, RunHost& host)
        : stem_(stem), options_(options), host_(host) {}

    /// The records start at `offset`, right after the header of `headerBytes` bytes.
    void start(std::int64_t offset, std::int64_t headerBytes) {
        recordsStart_ = offset;
        headerBytes_ = headerBytes;
    }
    /// The next record, in the group `group`, ends at `cut`; `date` is its QSO_DATE or "".
    void addRecord(const std::string& group, std::int64_t cut, std::string_view date);
    /// The data ends at `offset`: whatever follows the last record goes into its file.
    void end(std::int64_t offset);

    std::int64_t records() const { return static_cast<std::int64_t>(cuts_.size()); }
    std::int64_t files() const { return static_cast<std::int64_t>(files_.size()); }
    /// Tells the host of every planned file, in the order of their first records.
    void report() const;
    /// Writes every file, each header first, and tells the host of each as it is named.
    void write(SourceReader& source, const std::string& header);

  private:
    struct Group {
        std::string name;
        std::uint32_t current;  // its last file
        std::int64_t files = 0;
    };
    struct File {
        std::uint32_t group;
        std::int64_t number;  // in its group's series
        std::int64_t records = 0;
        std::int64_t bytes = 0;
        std::array<char, 8> firstDate{}, lastDate{};
    };

    FileReport reportOf(const File& file) const;
    void progressed(std::size_t pass, std::size_t passes, std::int64_t offset);

    const OutputStem& stem_;
    const DivisionOptions& options_;
    RunHost& host_;
    std::int64_t recordsStart_ = 0;
    std::int64_t headerBytes_ = 0;
    std::int64_t dataEnd_ = 0;
    std::vector<Group> groups_;
    std::unordered_map<std::string, std::uint32_t> groupIndex_;
    std::vector<File> files_;
    std::vector<std::int64_t> cuts_;     // where each record ends
    std::vector<std::uint32_t> fileOf_;  // the file each record goes into
};

}  // namespace splintra
