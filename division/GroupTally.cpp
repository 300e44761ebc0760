/*
 * Sums the files and records of each group as files end, in a map sorted by name, which gives the
 * lines their order without a sort.
 */
#include "GroupTally.h"

namespace splintra {

void GroupTally::add(const FileReport& file) {
    if (file.group.empty()) return;
    Group& group = groups_[file.group];
    ++group.files;
    group.records += file.records;
}

std::string GroupTally::lines() const {
    std::string text;
    for (const auto& [name, group] : groups_) {
        if (!text.empty()) text += '\n';
        text += "  " + name + ": " + std::to_string(group.files) + " files, " +
                std::to_string(group.records) + " records";
    }
    return text;
}

}  // namespace splintra
