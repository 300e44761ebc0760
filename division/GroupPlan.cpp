#include "GroupPlan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "Ascii.h"
#include "LogSource.h"
#include "OpenFiles.h"
#include "Outputs.h"
#include "Paths.h"
#include "RecordValues.h"
#include "Texts.h"

namespace splintra {

namespace {

// The shortest a long group's name is made: a start, "~" and 16 hex digits.
constexpr std::size_t kHashedNameBytes = 24;

// Reading on to the next record to write pays only while it lies this near.
constexpr std::int64_t kNearBytes = 64 << 10;
// What the outputs open at once may hold in their buffers, together.
constexpr std::size_t kBufferBudget = std::size_t{16} << 20;
// The most one read takes in for several records.
constexpr std::size_t kReadBytes = std::size_t{256} << 10;

}  // namespace

GroupPlan::GroupPlan(LogSource& source, const OutputStem& stem, const FileLimits& limits,
                     GroupRule& rule, Outputs* outputs, std::optional<FieldId> date, RunHost& host)
    : source_(source),
      stem_(stem),
      limits_(limits),
      rule_(rule),
      outputs_(outputs),
      date_(date),
      host_(host),
      oversized_(host, limits),
      maxNameBytes_(std::max<std::size_t>(rule.nameRoom(stem), kHashedNameBytes)),
      slots_(openFilesAllowed()),
      // The first outputs get whole buffers; those past them, of plans of many groups, share
      // the rest of the budget.
      wideSlots_(std::min(slots_.size(), kBufferBudget / 2 / Outputs::kBufferBytes)),
      narrowBytes_(slots_.size() > wideSlots_
                       ? std::clamp<std::size_t>(kBufferBudget / 2 / (slots_.size() - wideSlots_),
                                                 4 << 10, Outputs::kBufferBytes)
                       : Outputs::kBufferBytes) {}

std::optional<std::string> GroupPlan::fileNameOf(const std::string& group) {
    if (group.size() <= maxNameBytes_) {
        const auto [it, added] = lowerCaseNames_.try_emplace(asciiLower(group), group);
        if (!added) {
            refuse({Refusal::Kind::GroupNamesClash, groupNamesClashText(it->second, group)});
            return std::nullopt;
        }
        return group;
    }
    // Group names hold no "~", so a shortened one never meets a whole one. Two shortened ones
    // meet only where their hashes do: then the later one is hashed again, with a count.
    for (std::uint64_t count = 0;; ++count) {
        std::uint64_t hash = 14695981039346656037u;  // FNV-1a
        for (unsigned char c : group) hash = (hash ^ c) * 1099511628211u;
        for (std::uint64_t rest = count; rest > 0; rest >>= 8)
            hash = (hash ^ (rest & 0xFF)) * 1099511628211u;
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        const std::string name = group.substr(0, maxNameBytes_ - 17) + "~" + hex;
        if (lowerCaseNames_.try_emplace(asciiLower(name), name).second) return name;
    }
}

GroupPlan::~GroupPlan() = default;

void GroupPlan::headerEnded(std::int64_t offset, const std::string& header) {
    lastCut_ = offset;
    header_ = &header;
}

bool GroupPlan::recordEnded(std::int64_t cut, const RecordValues& values,
                            const SourceBlock& block) {
    if (files_.empty()) {  // before the first file is made
        if (std::optional<Refusal> refusal = oversized_.headerRefusal(*header_))
            return refuse(std::move(*refusal));
    }
    std::size_t count = 0;
    rule_.copiesOf(values, copies_, count);
    const std::int64_t start = lastCut_;
    const std::string_view date = values.date(date_);
    for (std::size_t k = 0; k < count; ++k) {
        // The copies of one QSO in one group (a hunted n-fer's) are one QSO of that group.
        const bool sameQso = k > 0 && copies_[k - 1].group == copies_[k].group;
        if (!place(k, sameQso, start, cut, date, block)) return false;
    }
    lastCut_ = cut;
    if (!outputs_) {
        source_.forgetMends(0, cut);  // counted: a dry run copies nothing
        return true;
    }
    // The records noted for afterwards are copied again then, with their mends.
    source_.forgetMends(0, notes_.empty() ? cut : notes_.front().start);
    return true;
}

bool GroupPlan::place(std::size_t k, bool sameQso, std::int64_t start, std::int64_t cut,
                      std::string_view date, const SourceBlock& block) {
    const GroupRule::Copy& copy = copies_[k];
    if (files_.size() >= kNone || notes_.size() >= kNone || edits_.size() >= kNone)
        return refuse({Refusal::Kind::TooManyRecords, tooManyRecordsText()});
    // A copy most often goes where the same copy of the record before went.
    if (lastGroups_.size() <= k) lastGroups_.resize(k + 1, kNone);
    std::uint32_t index = lastGroups_[k];
    if (index == kNone || *groups_[index].name != copy.group) {
        index = groupOf(copy.group);
        if (index == kNone) return false;  // refused
        lastGroups_[k] = index;
    }
    Group& g = groups_[index];
    if (!sameQso) ++g.qsos;
    std::int64_t recordBytes = source_.mendedSize(start, cut);
    for (const GroupRule::Edit& edit : copy.edits)
        recordBytes +=
            static_cast<std::int64_t>(edit.text.size()) - source_.mendedSize(edit.from, edit.to);
    if (g.files == 0 || files_[g.current].tally.endsBefore(limits_, recordBytes)) {
        g.current = static_cast<std::uint32_t>(files_.size());
        files_.push_back({index, ++g.files, FileTally(static_cast<std::int64_t>(header_->size()))});
    }
    File& file = files_[g.current];
    if (file.tally.add(limits_, recordBytes, date))
        oversized_.found(splintra::fileNameOf(reportOf(file).path), recordBytes);
    lastFile_ = g.current;
    if (!outputs_) return true;
    if (index >= slots_.size()) {
        addNote(g, start, cut, g.current, copy.edits);
        return true;
    }
    Slot& slot = slots_[index];
    const bool plain = copy.edits.empty() && start >= block.offset && !source_.mends();
    if (plain && pending_.to == start && pending_.to > pending_.from && pending_.slot == index &&
        slot.file == g.current) {
        pending_.to = cut;
        return true;
    }
    writePending();
    Output& out = outputFor(slot, g.current);
    if (plain) {
        pending_ = {index, start, cut, &block};
        return true;
    }
    writeCopy(out, start, cut, copy.edits.data(), copy.edits.size(), &block);
    return true;
}

void GroupPlan::writePending() {
    if (pending_.to == pending_.from) return;
    writeCopy(*slots_[pending_.slot].output, pending_.from, pending_.to, nullptr, 0,
              pending_.block);
    pending_.from = pending_.to;
}

void GroupPlan::blockWalked(const SourceBlock& /*block*/, std::int64_t /*settled*/) {
    writePending();  // the block's bytes are gone after this
}

void GroupPlan::writeCopy(Output& out, std::int64_t start, std::int64_t end,
                          const GroupRule::Edit* edit, std::size_t edits, const SourceBlock* block,
                          std::int64_t readUntil) {
    if (block != nullptr && start >= block->offset && !source_.mends()) {
        // The usual copy: every byte in the block in hand, none mended.
        const auto at = [block](std::int64_t from, std::int64_t to) {
            return block->bytes.substr(static_cast<std::size_t>(from - block->offset),
                                       static_cast<std::size_t>(to - from));
        };
        for (std::size_t k = 0; k < edits; ++k) {
            out.write(at(start, edit[k].from));
            out.write(edit[k].text);
            start = edit[k].to;
        }
        out.write(at(start, end));
        return;
    }
    const auto write = [&out](std::string_view bytes) { out.write(bytes); };
    const auto range = [&](std::int64_t from, std::int64_t to, std::int64_t until) {
        if (block) {
            source_.copyRange(*block, from, to, write);
        } else {
            source_.copyRange(from, to, write, until);
        }
    };
    for (std::size_t k = 0; k < edits; ++k) {
        range(start, edit[k].from, -1);
        out.write(edit[k].text);
        start = edit[k].to;
    }
    range(start, end, readUntil);
}

void GroupPlan::addNote(Group& g, std::int64_t start, std::int64_t end, std::uint32_t file,
                        const std::vector<GroupRule::Edit>& edits) {
    const auto note = static_cast<std::uint32_t>(notes_.size());
    if (g.lastNote == kNone) {
        g.firstNote = note;
    } else {
        notes_[g.lastNote].next = note;
    }
    g.lastNote = note;
    notes_.push_back({start, end, file, kNone, static_cast<std::uint32_t>(edits_.size()),
                      static_cast<std::uint32_t>(edits.size())});
    edits_.insert(edits_.end(), edits.begin(), edits.end());
}

void GroupPlan::recordSetAside(std::int64_t cut, const SourceBlock& /*block*/) {
    lastCut_ = cut;
}

std::uint32_t GroupPlan::groupOf(const std::string& group) {
    ShortName* entry = nullptr;
    std::uint64_t packed = 0;
    if (group.size() <= sizeof packed) {
        std::memcpy(&packed, group.data(), group.size());
        entry = &shortNames_[((packed ^ group.size()) * 0x9E3779B97F4A7C15u) >> 56];
        if (entry->length == group.size() && entry->bytes == packed) return entry->index;
    }
    auto [it, added] = groupIndex_.try_emplace(group, static_cast<std::uint32_t>(groups_.size()));
    if (added) {
        std::optional<std::string> fileName = fileNameOf(group);
        if (!fileName) {
            groupIndex_.erase(it);
            return kNone;
        }
        groups_.push_back({&it->first, std::move(*fileName), 0, 0, kNone, kNone});
    }
    if (entry) *entry = {packed, static_cast<std::uint32_t>(group.size()), it->second};
    return it->second;
}

RunResult GroupPlan::dataEnded(std::int64_t offset) {
    dataEnd_ = offset;
    files_[lastFile_].tally.addTail(source_.mendedSize(lastCut_, offset));
    if (outputs_) {
        writeAll(offset);
    } else {
        for (const File& file : files_) host_.fileEnded(reportOf(file));
    }
    oversized_.dataEnded();
    RunResult result;
    result.files = static_cast<std::int64_t>(files_.size());
    for (const Group& g : groups_) result.groups.push_back({g.fileName, g.files, 0, g.qsos});
    for (const File& file : files_) result.groups[file.group].records += file.tally.records();
    rule_.dataEnded(result.groups, host_);
    return result;
}

void GroupPlan::writeAll(std::int64_t offset) {
    writePending();
    // Whatever follows the last record goes with it: into its note, or into its open output.
    const std::uint32_t group = files_[lastFile_].group;
    if (group >= slots_.size()) {
        if (notes_.back().end == lastCut_) {
            notes_.back().end = offset;
        } else if (lastCut_ < offset) {
            addNote(groups_[group], lastCut_, offset, lastFile_);  // records set aside between
        }
    } else {
        Slot& slot = slots_[group];
        if (slot.output && slot.file == lastFile_) {
            source_.copyRange(lastCut_, offset,
                              [&slot](std::string_view bytes) { slot.output->write(bytes); });
        }
    }
    closeAll();
    writeAfterwards();
}

std::int64_t GroupPlan::progressAt(std::int64_t offset) {
    // With more groups than open files, the writing afterwards takes the second half.
    const std::int64_t done = groups_.size() > slots_.size() ? offset / 2 : offset;
    progress_ = std::max(progress_, done);
    return progress_;
}

Output& GroupPlan::outputFor(Slot& slot, std::uint32_t file) {
    if (slot.output && slot.file != file) close(slot);
    if (!slot.output) {
        const auto index = static_cast<std::size_t>(&slot - slots_.data());
        slot.output = outputs_->create(reportOf(files_[file]).path, source_.permissions(),
                                       index < wideSlots_ ? Outputs::kBufferBytes : narrowBytes_);
        slot.output->write(*header_);
        slot.file = file;
    }
    return *slot.output;
}

void GroupPlan::close(Slot& slot) {
    // No file is named with bytes of a log that changed while they were read.
    source_.checkUnchanged();
    slot.output->commit();
    slot.output.reset();
    host_.fileEnded(reportOf(files_[slot.file]));
}

void GroupPlan::closeAll() {
    for (Slot& slot : slots_) {
        if (slot.output) close(slot);
    }
}

FileReport GroupPlan::reportOf(const File& file) const {
    const std::string& group = groups_[file.group].fileName;
    return file.tally.report(rule_.pathOf(stem_, group, file.number), group);
}

// The notes of the groups numbered from firstGroup up to lastGroup, in the source's order.
std::vector<std::uint32_t> GroupPlan::notesOf(std::size_t firstGroup, std::size_t lastGroup) const {
    std::vector<std::uint32_t> notes;
    for (std::size_t g = firstGroup; g < lastGroup; ++g) {
        for (std::uint32_t n = groups_[g].firstNote; n != kNone; n = notes_[n].next)
            notes.push_back(n);
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

void GroupPlan::writeAfterwards() {
    const auto total = static_cast<std::int64_t>(notes_.size());
    std::int64_t done = 0;  // records written here, for the progress
    const std::size_t open = slots_.size();
    for (std::size_t first = open; first < groups_.size(); first += open) {
        // The notes hold offsets into the file as it was: it must still be so.
        source_.checkUnchanged();
        const std::vector<std::uint32_t> notes =
            notesOf(first, std::min(groups_.size(), first + open));
        std::int64_t readUntil = 0;
        for (std::size_t k = 0; k < notes.size(); ++k) {
            const Note& note = notes_[notes[k]];
            Output& out = outputFor(slots_[files_[note.file].group - first], note.file);
            // A read takes in the notes that follow near this one, as far as one block holds:
            // the notes of a few groups among many lie far apart, and a whole block read for
            // each would read the log many times over.
            if (note.end > readUntil) {
                readUntil = note.end;
                for (std::size_t j = k + 1; j < notes.size(); ++j) {
                    const Note& next = notes_[notes[j]];
                    if (next.start - readUntil >= kNearBytes ||
                        next.end - note.start > static_cast<std::int64_t>(kReadBytes))
                        break;
                    readUntil = std::max(readUntil, next.end);
                }
            }
            writeCopy(out, note.start, note.end, edits_.data() + note.firstEdit, note.edits,
                      nullptr, readUntil);
            if ((++done & 0x3FFF) == 0)
                host_.progressed(std::max(progress_, dataEnd_ / 2 + dataEnd_ / 2 / total * done));
        }
        closeAll();
    }
    host_.progressed(dataEnd_);
}

}  // namespace splintra
