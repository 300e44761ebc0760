/*
 * Derives output names from a source path and recognises such names again in a folder listing.
 * splitSourcePath() makes the stem that the other functions take, and its base name keeps the
 * folder, so built names are full paths. The two tests take bare file names and therefore strip
 * the folder part first. Building and testing must stay in step: a change to a name's pattern has
 * to be made in both.
 */
#include "Naming.h"

#include <algorithm>
#include <utility>

#include "Ascii.h"
#include "Paths.h"

namespace splintra {

OutputStem splitSourcePath(const std::string& path) {
    std::size_t nameStart = path.size();
    while (nameStart > 0 && !isPathSeparator(path[nameStart - 1])) --nameStart;
    const std::size_t dot = path.rfind('.');
    // In "/logs.d/LOG" the last "." is at 5 and the name starts at 8, so the "." is the folder's
    // and the path stays whole.
    if (dot == std::string::npos || dot < nameStart) return {path, {}};
    return {path.substr(0, dot), asciiLower(std::string_view(path).substr(dot))};
}

std::string outputName(const OutputStem& stem, std::int64_t number) {
    return stem.baseName + "_" + std::to_string(number) + stem.extension;
}

std::string outputName(const OutputStem& stem, const std::string& group, std::int64_t number) {
    return stem.baseName + "_" + group + "_" + std::to_string(number) + stem.extension;
}

std::string outputFolder(const OutputStem& stem) {
    std::size_t end = stem.baseName.size();
    while (end > 0 && !isPathSeparator(stem.baseName[end - 1])) --end;
    return stem.baseName.substr(0, end);
}

std::string rejectedName(const OutputStem& stem) {
    return stem.baseName + "_rejected" + stem.extension;
}

bool isRejectedName(const OutputStem& stem, const std::string& fileName) {
    return fileName == rejectedName(stem).substr(outputFolder(stem).size());
}

bool isOutputName(const OutputStem& stem, const std::string& fileName, bool grouped) {
    const std::string base = stem.baseName.substr(outputFolder(stem).size()) + "_";
    // The size test leaves at least one character for the number and keeps prefix and extension
    // from overlapping.
    if (fileName.size() <= base.size() + stem.extension.size() ||
        fileName.compare(0, base.size(), base) != 0 ||
        fileName.compare(fileName.size() - stem.extension.size(), std::string::npos,
                         stem.extension) != 0)
        return false;
    std::string number =
        fileName.substr(base.size(), fileName.size() - base.size() - stem.extension.size());
    if (grouped) {
        // Splitting at the last "_" lets a group contain "_" itself: "2023_1" splits at 4 into
        // group "2023" and number "1".
        const std::size_t split = number.rfind('_');
        if (split == 0 || split == std::string::npos ||
            number.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                     "0123456789-._~") < split)
            return false;
        number.erase(0, split + 1);
        // A name ending in "_" leaves no number, and number[0] below needs one.
        if (number.empty()) return false;
    }
    return number[0] != '0' && number.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace splintra
