#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Naming.h"
#include "RunHost.h"

namespace splintra {

/// The files BASE_<k+1>.ext, BASE_<k+2>.ext, ... that follow a run's last output BASE_<k>.ext,
/// as long as the numbers run on: what an earlier run with a smaller N left. A file that is, with
/// its links followed, the source `sourceRealPath` is never one of them.
std::vector<std::string> olderOutputs(const OutputStem& stem, std::int64_t files,
                                      const std::string& sourceRealPath);
/// The same for the series of the group `group`: BASE_<group>_<k+1>.ext, ...
std::vector<std::string> olderOutputs(const OutputStem& stem, const std::string& group,
                                      std::int64_t files, const std::string& sourceRealPath);
/// The same after a run that made `result`: for its series, or for each of its groups' series.
std::vector<std::string> olderOutputs(const OutputStem& stem, const RunResult& result,
                                      const std::string& sourceRealPath);

}  // namespace splintra
