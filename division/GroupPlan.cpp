#include "GroupPlan.h"

#include <algorithm>
#include <stdexcept>

#include "OutputFile.h"
#include "Paths.h"
#include "SourceReader.h"

namespace splintra {

namespace {

// Reading a whole block ahead pays only while the next record to write lies this near.
constexpr std::int64_t kNearBytes = 64 << 10;

void keepDate(std::array<char, 8>& to, std::string_view date) {
    to.fill('\0');
    std::copy_n(date.begin(), std::min(date.size(), to.size()), to.begin());
}

std::string_view dateText(const std::array<char, 8>& date) {
    return std::string_view(
        date.data(),
        static_cast<std::size_t>(std::find(date.begin(), date.end(), '\0') - date.begin()));
}

}  // namespace

GroupPlan::GroupPlan(SourceReader& source, const OutputStem& stem, const DivisionOptions& options,
                     RunHost& host)
    : source_(source), stem_(stem), options_(options), host_(host), slots_(kOpenFiles) {}

GroupPlan::~GroupPlan() = default;

void GroupPlan::start(std::int64_t offset, const std::string& header) {
    recordsStart_ = offset;
    header_ = &header;
}

void GroupPlan::addRecord(const std::string& group, std::int64_t cut, std::string_view date,
                          const SourceBlock& block) {
    if (cuts_.size() >= kNone) throw std::length_error("too many records");
    const auto record = static_cast<std::uint32_t>(cuts_.size());
    auto [it, added] = groupIndex_.try_emplace(group, static_cast<std::uint32_t>(groups_.size()));
    if (added) {
        groups_.push_back({&it->first, 0, 0, record, kNone});
    } else {
        next_[groups_[it->second].lastRecord] = record;
    }
    Group& g = groups_[it->second];
    g.lastRecord = record;
    const std::int64_t start = startOf(record);
    const std::int64_t recordBytes = cut - start;
    if (g.files == 0 ||
        fileEndsBefore(options_, files_[g.current].records, files_[g.current].bytes, recordBytes)) {
        g.current = static_cast<std::uint32_t>(files_.size());
        files_.push_back({it->second, ++g.files});
        files_.back().bytes = static_cast<std::int64_t>(header_->size());
    }
    File& file = files_[g.current];
    ++file.records;
    file.bytes += recordBytes;
    if (!date.empty()) {
        if (file.firstDate[0] == '\0' || date < dateText(file.firstDate))
            keepDate(file.firstDate, date);
        if (date > dateText(file.lastDate)) keepDate(file.lastDate, date);
    }
    if (file.records == 1 && options_.maxBytes > 0 && file.bytes > options_.maxBytes)
        host_.warned(
            oversizedRecordText(fileNameOf(reportOf(file).path), recordBytes, options_.maxBytes));
    cuts_.push_back(cut);
    fileOf_.push_back(g.current);
    next_.push_back(kNone);

    if (options_.dryRun || it->second >= kOpenFiles) return;
    OutputFile& out = outputFor(slots_[it->second], g.current);
    source_.copyRange(block, start, cut, [&out](std::string_view bytes) { out.write(bytes); });
}

void GroupPlan::end(std::int64_t offset) {
    dataEnd_ = offset;
    if (cuts_.empty()) return;
    const std::uint32_t last = fileOf_.back();
    files_[last].bytes += offset - cuts_.back();
    Slot& slot = slots_[files_[last].group < kOpenFiles ? files_[last].group : 0];
    if (slot.output && slot.file == last) {
        source_.copyRange(cuts_.back(), offset,
                          [&slot](std::string_view bytes) { slot.output->write(bytes); });
    }
    closeAll();
}

std::int64_t GroupPlan::progressAt(std::int64_t offset) {
    // With more groups than open files, the writing afterwards takes the second half.
    const std::int64_t done = groups_.size() > kOpenFiles ? offset / 2 : offset;
    progress_ = std::max(progress_, done);
    return progress_;
}

OutputFile& GroupPlan::outputFor(Slot& slot, std::uint32_t file) {
    if (slot.output && slot.file != file) close(slot);
    if (!slot.output) {
        slot.output =
            std::make_unique<OutputFile>(reportOf(files_[file]).path, source_.permissions());
        slot.output->write(*header_);
        slot.file = file;
    }
    return *slot.output;
}

void GroupPlan::close(Slot& slot) {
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
    FileReport report;
    report.path = outputName(stem_, *groups_[file.group].name, file.number);
    report.group = *groups_[file.group].name;
    report.records = file.records;
    report.bytes = file.bytes;
    report.firstDate = std::string(dateText(file.firstDate));
    report.lastDate = std::string(dateText(file.lastDate));
    return report;
}

void GroupPlan::report() const {
    for (const File& file : files_) host_.fileEnded(reportOf(file));
}

// The records of the groups numbered from firstGroup up to lastGroup, in the source's order.
std::vector<std::uint32_t> GroupPlan::recordsOf(std::size_t firstGroup,
                                                std::size_t lastGroup) const {
    std::vector<std::uint32_t> records;
    for (std::size_t g = firstGroup; g < lastGroup; ++g) {
        for (std::uint32_t r = groups_[g].firstRecord; r != kNone; r = next_[r])
            records.push_back(r);
    }
    std::sort(records.begin(), records.end());
    return records;
}

void GroupPlan::write() {
    const auto total = static_cast<std::int64_t>(cuts_.size());
    std::int64_t done = 0;  // records written here, for the progress
    for (std::size_t first = kOpenFiles; first < groups_.size(); first += kOpenFiles) {
        const std::vector<std::uint32_t> records =
            recordsOf(first, std::min(groups_.size(), first + kOpenFiles));
        for (std::size_t k = 0; k < records.size(); ++k) {
            const std::uint32_t r = records[k];
            OutputFile& out = outputFor(slots_[files_[fileOf_[r]].group - first], fileOf_[r]);
            const std::int64_t from = startOf(r), to = endOf(r);
            const bool nextIsNear =
                k + 1 < records.size() && startOf(records[k + 1]) - to < kNearBytes;
            source_.copyRange(
                from, to, [&out](std::string_view bytes) { out.write(bytes); },
                nextIsNear ? -1 : to);
            if ((++done & 0x3FFF) == 0)
                host_.progressed(std::max(progress_, dataEnd_ / 2 + dataEnd_ / 2 / total * done));
        }
        closeAll();
    }
    host_.progressed(dataEnd_);
}

}  // namespace splintra
