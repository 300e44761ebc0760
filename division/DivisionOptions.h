#pragma once

#include <cstdint>
#include <string>

#include "FileLimits.h"

namespace splintra {

/// How a run divides.
struct DivisionOptions {
    FileLimits limits{1000, 0};  ///< where each file ends: 1000 records unless given
    std::string outputFolder;    ///< created when missing; "": beside the source
    bool dryRun = false;         ///< plan the files and report them, write nothing
    /// Puts each group's records into a series of its own, BASE_<group>_1.ext, ...; none when
    /// empty. See GroupKey::parse.
    std::string groupBy;
    /// Mends the lengths that count characters or CR LF, and sets broken records aside in
    /// BASE_rejected.ext: see RecordRepair.
    bool repair = false;
};

}  // namespace splintra
