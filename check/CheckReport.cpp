/*
 * Builds the closing text of a check from its summary: findings left untold, the counts, then what
 * mending would do. Each later part brings its own leading newline, so none trails.
 */
#include "CheckReport.h"

#include "LogCheck.h"

namespace splintra {

std::string checkReportEnd(const std::string& fileName, const CheckSummary& summary,
                           const std::string& repairName, bool countsOnly) {
    std::string text;
    for (std::size_t k = 0; k < Finding::kKinds && !countsOnly; ++k) {
        // perKind also counts findings past the limit: with 3 beyond it, more is 3; at or below
        // it, nothing is added.
        const std::int64_t more = summary.perKind[k] - LogCheck::kMaxPerKind;
        if (more > 0)
            text += moreFindingsText(fileName, static_cast<Finding::Kind>(k), more) + "\n";
    }
    text += checkSummaryText(summary);
    // What the mending would do, by the same judging: the lengths of the QSOs it keeps.
    const std::string qsos =
        std::to_string(summary.setAside) + (summary.setAside == 1 ? " QSO" : " QSOs");
    if (summary.mendable > 0) {
        text += "\n" + std::to_string(summary.mendable) +
                (summary.mendable == 1 ? " length" : " lengths") + " can be mended with " +
                repairName;
        // Here the QSOs only extend the sentence about lengths; without mendable lengths they get
        // their own.
        if (summary.setAside > 0) text += ", which would set " + qsos + " aside";
    } else if (summary.setAside > 0) {
        text += "\n" + repairName + " would set " + qsos + " aside";
    }
    return text;
}

}  // namespace splintra
