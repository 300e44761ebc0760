#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "FileLimits.h"
#include "Service.h"
#include "Since.h"

namespace splintra {

/// How a run divides.
struct DivisionOptions {
    FileLimits limits{1000, 0};  ///< where each file ends: 1000 records unless given
    /// Whether limits were given (a service's caps hold otherwise).
    bool limitsGiven = false;
    std::string outputFolder;  ///< created when missing; "": beside the source
    bool dryRun = false;       ///< plan the files and report them, write nothing
    /// Puts each group's records into a series of its own, BASE_<group>_1.ext, ...; none when
    /// empty. See GroupKey::parse.
    std::string groupBy;
    /// Mends the lengths that count characters or CR LF, and sets broken records aside in
    /// BASE_rejected.ext: see RecordRepair.
    bool repair = false;
    /// The service the files are for (see ServiceRow): how the log is divided, how the files
    /// are named and which QSOs are set aside. Given limits override its caps.
    Service service = Service::None;
    /// QSOs before it go into no file.
    std::optional<Since> since;
};

}  // namespace splintra
