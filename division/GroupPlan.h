#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "FileTally.h"
#include "GroupRule.h"
#include "Naming.h"
#include "OversizeWarnings.h"
#include "RecordSink.h"
#include "WatchedFields.h"

namespace splintra {

class LogSource;
class Output;
class Outputs;

/// A division into groups: every record goes into its group's own numbered series, and each
/// series is divided by the run's limits.
///
/// Records are added as the source is read. The first groups met, as many as outputs may be
/// open at once (see openFilesAllowed), are written at once; the records of any further groups
/// are only noted (where each ends, which file it goes into) and written afterwards by write(),
/// in passes over the source that take as many groups each. So the outputs open at a time stay
/// within the limit, whatever the number of groups, and every output is still written whole
/// before it is named.
class GroupPlan : public RecordSink {
  public:
    /// Puts each record's copies into the groups that `rule` names. Writes into `outputs`, or,
    /// with none, only reports the files (a dry run), in the order of their first records.
    /// `date`: the QSO_DATE field, for the reports' dates.
    GroupPlan(LogSource& source, const OutputStem& stem, const FileLimits& limits, GroupRule& rule,
              Outputs* outputs, std::optional<FieldId> date, RunHost& host);
    ~GroupPlan() override;
    GroupPlan(const GroupPlan&) = delete;
    GroupPlan& operator=(const GroupPlan&) = delete;

    void headerEnded(std::int64_t offset, const std::string& header) override;
    bool recordEnded(std::int64_t cut, const RecordValues& values,
                     const SourceBlock& block) override;
    void recordSetAside(std::int64_t cut, const SourceBlock& block) override;
    void blockWalked(const SourceBlock& block, std::int64_t settled) override;
    /// Also writes the groups that were not written while the source was read, and tells the
    /// host of each file as it is named.
    RunResult dataEnded(std::int64_t offset) override;
    /// With more groups than open files, the writing afterwards takes the second half; it
    /// never goes back.
    std::int64_t progressAt(std::int64_t offset) override;

  private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    struct Group {
        const std::string* name;  // the key in groupIndex_
        std::string fileName;     // the name in its files' names: see fileNameOf()
        std::uint32_t current;    // its last file
        std::uint32_t files = 0;
        std::uint32_t firstNote, lastNote;  // of a group written afterwards
        std::uint32_t qsos = 0;             // the log's QSOs in it, each once
    };
    struct File {
        std::uint32_t group;
        std::uint32_t number;  // in its group's series
        FileTally tally;
    };
    // A record of a group written afterwards.
    struct Note {
        std::int64_t start, end;
        std::uint32_t file;
        std::uint32_t next = kNone;              // the next note of the same group
        std::uint32_t firstEdit = 0, edits = 0;  // in edits_
    };
    // An output being written: the file it is, in the plan.
    struct Slot {
        std::unique_ptr<Output> output;
        std::uint32_t file = kNone;
    };

    // A group name of up to 8 bytes (a year, a month, a band) found again: its index.
    struct ShortName {
        std::uint64_t bytes = 0;
        std::uint32_t length = kNone;  // kNone while the entry is empty
        std::uint32_t index = 0;
    };

    /// The index of the group named `group`, added when new; kNone when the run is refused.
    std::uint32_t groupOf(const std::string& group);
    /// The name a new group's files carry: its own, or, where that would make a file name too
    /// long, its start with "~" and a 64-bit hash of the whole, distinct from every other
    /// group's. None, and the run refused, when it equals another group's but for letter case.
    std::optional<std::string> fileNameOf(const std::string& group);
    FileReport reportOf(const File& file) const;
    /// Places the copy `k` of the record in [start, cut); false when the run is refused.
    bool place(std::size_t k, bool sameQso, std::int64_t start, std::int64_t cut,
               std::string_view date, const SourceBlock& block);
    /// Notes that the bytes in [start, end), with `edits`, go into `file`, of the group `g`,
    /// afterwards.
    void addNote(Group& g, std::int64_t start, std::int64_t end, std::uint32_t file,
                 const std::vector<GroupRule::Edit>& edits = {});
    /// Writes the bytes in [start, end) with the edits in [edit, edit + edits) to `out`, from
    /// `block` where they are in it; `readUntil` as LogSource::copyRange takes it.
    void writeCopy(Output& out, std::int64_t start, std::int64_t end, const GroupRule::Edit* edit,
                   std::size_t edits, const SourceBlock* block, std::int64_t readUntil = -1);
    /// Writes the pending run of records, if any.
    void writePending();
    /// Writes whatever follows the last record, up to `offset`, and completes every file.
    void writeAll(std::int64_t offset);
    /// Writes the groups that were not written while the source was read.
    void writeAfterwards();
    std::vector<std::uint32_t> notesOf(std::size_t firstGroup, std::size_t lastGroup) const;
    Output& outputFor(Slot& slot, std::uint32_t file);
    void close(Slot& slot);
    void closeAll();

    LogSource& source_;
    const OutputStem& stem_;
    const FileLimits limits_;
    GroupRule& rule_;
    Outputs* outputs_;
    const std::optional<FieldId> date_;
    RunHost& host_;
    OversizeWarnings oversized_;
    std::vector<GroupRule::Copy> copies_;
    std::vector<std::uint32_t> lastGroups_;  // where each copy of the record before went
    std::vector<GroupRule::Edit> edits_;     // of the notes, in their order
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
    std::int64_t lastCut_ = 0;        // where the last record ends, or the records start
    std::uint32_t lastFile_ = kNone;  // the file of the last record
    std::vector<Note> notes_;         // in the source's order
    std::vector<Slot> slots_;         // one per group being written
    // Records in the block in hand that follow one another into the same output, unmended,
    // are written in one piece: when a copy goes elsewhere, or the block is done.
    struct Pending {
        std::size_t slot = 0;
        std::int64_t from = 0, to = 0;  // to == from: none
        const SourceBlock* block = nullptr;
    };
    Pending pending_;
    const std::size_t wideSlots_;    // the first slots, whose outputs have whole buffers
    const std::size_t narrowBytes_;  // the buffer of each output past them
};

}  // namespace splintra
