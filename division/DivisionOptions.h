#pragma once

#include <cstdint>
#include <string>

namespace splintra {

/// How a run divides.
struct DivisionOptions {
    std::int64_t recordsPerFile = 1000;  ///< records per file; 0 or less: no limit
    std::int64_t maxBytes = 0;           ///< a file's largest size, header included; 0: none
    std::string outputFolder;            ///< created when missing; "": beside the source
    bool dryRun = false;                 ///< plan the files and report them, write nothing
    /// Puts each group's records into a series of its own, BASE_<group>_1.ext, ...; none when
    /// empty. See GroupKey::parse.
    std::string groupBy;
};

}  // namespace splintra
