#pragma once

#include <string>
#include <vector>

#include "Naming.h"
#include "RunHost.h"

namespace splintra {

/// The files of the outputs' folder named as a run of this log may have named its outputs, that
/// the run that made `result` did not write: BASE_N.ext of the series and BASE_GROUP_N.ext of
/// any group as groups are named, N from 1 without leading zeros and at most the log's records
/// (a file holds one at least). Ordered by group, then number;
/// then BASE_rejected.ext, when the run set no record aside. A file that is, with its links
/// followed, the source `sourceRealPath` is never one of them.
std::vector<std::string> olderOutputs(const OutputStem& stem, const RunResult& result,
                                      const std::string& sourceRealPath);

}  // namespace splintra
