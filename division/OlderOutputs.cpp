#include "OlderOutputs.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "Grouping.h"
#include "Paths.h"
#include "RecordRepair.h"

namespace splintra {

namespace {

// An output's name taken apart: its group ("" in the plain series) and its number's digits.
struct Numbered {
    std::string group, number, name;
    bool operator<(const Numbered& other) const {
        return std::forward_as_tuple(group, number.size(), number) <
               std::forward_as_tuple(other.group, other.number.size(), other.number);
    }
};

}  // namespace

std::vector<std::string> olderOutputs(const OutputStem& stem, const RunResult& result,
                                      const std::string& sourceRealPath) {
    // Names are compared as the platform compares them.
    const OutputStem key{fileNameKey(stem.baseName), fileNameKey(stem.extension)};
    const std::size_t prefix = fileNameOf(stem.baseName).size() + 1;
    std::map<std::string, std::int64_t> written;  // files per group
    if (result.groups.empty()) written[""] = result.files;
    for (const GroupReport& group : result.groups) written[fileNameKey(group.name)] = group.files;

    const std::string folder = outputFolder(stem);
    const std::string rejected = fileNameKey(fileNameOf(RecordRepair::rejectedPath(stem)));
    std::vector<Numbered> older;
    std::string olderRejected;
    for (const std::string& name : fileNamesIn(folder)) {
        const std::string nameKey = fileNameKey(name);
        if (nameKey == rejected && result.repair.setAside == 0) olderRejected = name;
        const bool plain = isOutputName(key, nameKey);
        if (!plain && !isOutputName(key, nameKey, true)) continue;
        Numbered found{
            {}, nameKey.substr(prefix, nameKey.size() - prefix - key.extension.size()), name};
        if (!plain) {
            const std::size_t split = found.number.rfind('_');
            // Groups are named in capitals: the name as it is, not as the platform compares it.
            if (!GroupKey::isGroupName(std::string_view(name).substr(prefix, split))) continue;
            found.group = found.number.substr(0, split);
            found.number.erase(0, split + 1);
        }
        // Every file holds a record at least: a higher number is no file of this log's.
        const std::int64_t number = found.number.size() < 19 ? std::stoll(found.number) : -1;
        if (number < 0 || number > result.records) continue;
        const auto run = written.find(found.group);
        if (run != written.end() && number <= run->second) continue;
        const std::string path = folder + name;
        if (isFileOrLink(path) && canonicalPath(path) != sourceRealPath)
            older.push_back(std::move(found));
    }
    std::sort(older.begin(), older.end());
    std::vector<std::string> paths;
    for (const Numbered& file : older) paths.push_back(folder + file.name);
    if (!olderRejected.empty() && isFileOrLink(folder + olderRejected) &&
        canonicalPath(folder + olderRejected) != sourceRealPath)
        paths.push_back(folder + olderRejected);
    return paths;
}

}  // namespace splintra
