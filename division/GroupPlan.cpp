#include "GroupPlan.h"

#include <algorithm>
#include <memory>

#include "OutputFile.h"
#include "Paths.h"
#include "SourceReader.h"

namespace splintra {

namespace {

void keepDate(std::array<char, 8>& to, std::string_view date) {
    to.fill('\0');
    std::copy_n(date.begin(), std::min(date.size(), to.size()), to.begin());
}

std::string dateText(const std::array<char, 8>& date) {
    return std::string(date.data(), std::find(date.begin(), date.end(), '\0'));
}

}  // namespace

void GroupPlan::addRecord(const std::string& group, std::int64_t cut, std::string_view date) {
    auto [it, added] = groupIndex_.try_emplace(group, static_cast<std::uint32_t>(groups_.size()));
    if (added) groups_.push_back({group, 0});
    Group& g = groups_[it->second];
    const std::int64_t start = cuts_.empty() ? recordsStart_ : cuts_.back();
    const std::int64_t recordBytes = cut - start;
    if (g.files == 0 ||
        fileEndsBefore(options_, files_[g.current].records, files_[g.current].bytes, recordBytes)) {
        g.current = static_cast<std::uint32_t>(files_.size());
        files_.push_back({it->second, ++g.files});
        files_.back().bytes = headerBytes_;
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
}

void GroupPlan::end(std::int64_t offset) {
    dataEnd_ = offset;
    if (!cuts_.empty()) files_[fileOf_.back()].bytes += offset - cuts_.back();
}

FileReport GroupPlan::reportOf(const File& file) const {
    FileReport report;
    report.path = outputName(stem_, groups_[file.group].name, file.number);
    report.group = groups_[file.group].name;
    report.records = file.records;
    report.bytes = file.bytes;
    report.firstDate = dateText(file.firstDate);
    report.lastDate = dateText(file.lastDate);
    return report;
}

void GroupPlan::report() const {
    for (const File& file : files_) host_.fileEnded(reportOf(file));
}

void GroupPlan::progressed(std::size_t pass, std::size_t passes, std::int64_t offset) {
    const auto n = static_cast<std::int64_t>(passes);
    const std::int64_t done = static_cast<std::int64_t>(pass) * (dataEnd_ / n) + offset / n;
    host_.progressed(dataEnd_ / 2 + done / 2);
}

void GroupPlan::write(SourceReader& source, const std::string& header) {
    const std::size_t passes = (groups_.size() + kOpenFiles - 1) / kOpenFiles;
    std::vector<std::unique_ptr<OutputFile>> open(kOpenFiles);
    std::vector<std::uint32_t> openFile(kOpenFiles);
    const auto close = [&](std::size_t slot) {
        open[slot]->commit();
        open[slot].reset();
        host_.fileEnded(reportOf(files_[openFile[slot]]));
    };
    for (std::size_t pass = 0; pass < passes; ++pass) {
        // The groups of this pass are those numbered from `first`, in the order met.
        const std::size_t first = pass * kOpenFiles;
        std::int64_t from = recordsStart_;
        for (std::size_t i = 0; i < cuts_.size(); ++i) {
            const std::int64_t to = i + 1 == cuts_.size() ? dataEnd_ : cuts_[i];
            const std::uint32_t f = fileOf_[i];
            const std::size_t slot = files_[f].group - first;
            if (files_[f].group >= first && slot < kOpenFiles) {
                if (open[slot] && openFile[slot] != f) close(slot);
                if (!open[slot]) {
                    open[slot] = std::make_unique<OutputFile>(reportOf(files_[f]).path,
                                                              source.permissions());
                    open[slot]->write(header);
                    openFile[slot] = f;
                }
                OutputFile& out = *open[slot];
                source.copyRange(from, to, [&out](std::string_view bytes) { out.write(bytes); });
            }
            from = to;
            if ((i & 0x3FFF) == 0) progressed(pass, passes, from);
        }
        for (std::size_t slot = 0; slot < kOpenFiles; ++slot) {
            if (open[slot]) close(slot);
        }
    }
    host_.progressed(dataEnd_);
}

}  // namespace splintra
