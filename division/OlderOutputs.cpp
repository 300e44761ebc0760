#include "OlderOutputs.h"

#include "Paths.h"

namespace splintra {

namespace {

template <typename Name>
std::vector<std::string> olderInSeries(const Name& name, std::int64_t files,
                                       const std::string& sourceRealPath) {
    std::vector<std::string> older;
    for (std::int64_t k = files + 1;; ++k) {
        const std::string path = name(k);
        if (!isFileOrLink(path)) break;
        if (canonicalPath(path) != sourceRealPath) older.push_back(path);
    }
    return older;
}

}  // namespace

std::vector<std::string> olderOutputs(const OutputStem& stem, std::int64_t files,
                                      const std::string& sourceRealPath) {
    return olderInSeries([&](std::int64_t k) { return outputName(stem, k); }, files,
                         sourceRealPath);
}

std::vector<std::string> olderOutputs(const OutputStem& stem, const std::string& group,
                                      std::int64_t files, const std::string& sourceRealPath) {
    return olderInSeries([&](std::int64_t k) { return outputName(stem, group, k); }, files,
                         sourceRealPath);
}

std::vector<std::string> olderOutputs(const OutputStem& stem, const RunResult& result,
                                      const std::string& sourceRealPath) {
    if (result.groups.empty()) return olderOutputs(stem, result.files, sourceRealPath);
    std::vector<std::string> older;
    for (const GroupReport& group : result.groups) {
        const std::vector<std::string> more =
            olderOutputs(stem, group.name, group.files, sourceRealPath);
        older.insert(older.end(), more.begin(), more.end());
    }
    return older;
}

}  // namespace splintra
