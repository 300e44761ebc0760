#pragma once

#include <string>

#include "Findings.h"

namespace splintra {

/// The lines that end a check's report, joined by "\n" with none after the last: unless
/// `countsOnly`, for each kind with findings beyond those told, how many more; the counts; and,
/// when lengths can be mended, "12 lengths can be mended with --repair", naming the mending as
/// `repairName` does, with ", which would set 2 QSOs aside" where it would; where it would only
/// set QSOs aside, "--repair would set 2 QSOs aside".
std::string checkReportEnd(const std::string& fileName, const CheckSummary& summary,
                           const std::string& repairName, bool countsOnly = false);

}  // namespace splintra
