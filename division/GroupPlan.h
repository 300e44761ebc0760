#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Division.h"
#include "Naming.h"

namespace splintra {

class OutputFile;
class SourceReader;
struct SourceBlock;

/// A division into groups: every record goes into its group's own numbered series, and each
/// series is divided by the run's limits.
///
/// Records are added as the source is read. The first kOpenFiles groups met are written at
/// once; the records of any further groups are only noted (where each ends, which file it goes
/// into) and written afterwards by write(), in passes over the source that take kOpenFiles
/// groups each. So at most kOpenFiles outputs are open at a time, whatever the number of
/// groups, and every output is still written whole before it is named.
class GroupPlan {
  public:
    static constexpr std::size_t kOpenFiles = 32;

    /// In a dry run (options.dryRun) nothing is written.
    GroupPlan(SourceReader& source, const OutputStem& stem, const DivisionOptions& options,
              RunHost& host);
    ~GroupPlan();
    GroupPlan(const GroupPlan&) = delete;
    GroupPlan& operator=(const GroupPlan&) = delete;

    /// The records start at `offset`, right after `header`, which starts every file.
    void start(std::int64_t offset, const std::string& header);
    /// The next record, in the group `group`, ends at `cut` in `block` (it may start in an
    /// earlier one); `date` is its QSO_DATE or "".
    void addRecord(const std::string& group, std::int64_t cut, std::string_view date,
                   const SourceBlock& block);
    /// The data ends at `offset`: whatever follows the last record goes into its file. The
    /// files written so far are named.
    void end(std::int64_t offset);

    std::int64_t records() const { return records_; }
    std::int64_t files() const { return static_cast<std::int64_t>(files_.size()); }
    /// The share of the work done once the source has been read up to `offset`, in bytes of
    /// the source; it never goes back.
    std::int64_t progressAt(std::int64_t offset);
    /// Tells the host of every planned file, in the order of their first records.
    void report() const;
    /// Writes the groups that were not written while the source was read, and tells the host of
    /// each file as it is named.
    void write();
    /// Files numbered on from each group's last output, left by an earlier run: see
    /// olderOutputs().
    std::vector<std::string> olderOutputs(const std::string& sourceRealPath) const;

  private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    struct Group {
        const std::string* name;  // the key in groupIndex_
        std::string fileName;     // the name in its files' names: see fileNameOf()
        std::uint32_t current;    // its last file
        std::uint32_t files = 0;
        std::uint32_t firstNote, lastNote;  // of a group written afterwards
    };
    struct File {
        std::uint32_t group;
        std::uint32_t number;  // in its group's series
        std::int64_t records = 0;
        std::int64_t bytes = 0;
        std::uint64_t firstDate = 0, lastDate = 0;  // the first 8 bytes, packed; 0 for none
    };
    // A record of a group written afterwards.
    struct Note {
        std::int64_t start, end;
        std::uint32_t file;
        std::uint32_t next = kNone;  // the next note of the same group
    };
    // An output being written: the file it is, in the plan.
    struct Slot {
        std::unique_ptr<OutputFile> output;
        std::uint32_t file = kNone;
    };

    // A group name of up to 8 bytes (a year, a month, a band) found again: its index.
    struct ShortName {
        std::uint64_t bytes = 0;
        std::uint32_t length = kNone;  // kNone while the entry is empty
        std::uint32_t index = 0;
    };

    /// The index of the group named `group`, added when new.
    std::uint32_t groupOf(const std::string& group);
    /// The name a new group's files carry: its own, or, where that would make a file name too
    /// long, its start with "~" and a hash of the whole, so that groups stay apart. Throws when
    /// it equals another group's but for letter case.
    std::string fileNameOf(const std::string& group);
    FileReport reportOf(const File& file) const;
    std::vector<std::uint32_t> notesOf(std::size_t firstGroup, std::size_t lastGroup) const;
    OutputFile& outputFor(Slot& slot, std::uint32_t file);
    void close(Slot& slot);
    void closeAll();

    SourceReader& source_;
    const OutputStem& stem_;
    const DivisionOptions& options_;
    RunHost& host_;
    const std::string* header_ = nullptr;
    std::int64_t dataEnd_ = 0;
    std::int64_t progress_ = 0;
    std::vector<Group> groups_;
    std::unordered_map<std::string, std::uint32_t> groupIndex_;
    std::unordered_map<std::string, std::string> lowerCaseNames_;  // of the files, to the name
    std::size_t maxNameBytes_;                                     // of a group in a file name
    // Looked at before groupIndex_: a multiply in place of hashing the name.
    std::array<ShortName, 256> shortNames_{};
    std::vector<File> files_;
    std::int64_t records_ = 0;
    std::int64_t lastCut_ = 0;        // where the last record ends, or the records start
    std::uint32_t lastFile_ = kNone;  // the file of the last record
    std::vector<Note> notes_;         // in the source's order
    std::vector<Slot> slots_;         // one per group being written
};

}  // namespace splintra
