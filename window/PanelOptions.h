#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Division.h"
#include "FormLayout.h"

namespace splintra::window {

/// What the options panel holds, as the user left it. Texts are UTF-8.
struct PanelOptions {
    bool open = false;  ///< closed, the panel's options do not apply
    /// What each control that holds an option's value holds, by its part: a box's text, a list's
    /// shown entry, "1" for a ticked box (see PartForm::holds).
    std::array<std::string, std::size(kFormParts)> values{};

    std::string& operator[](Part part) { return values[static_cast<std::size_t>(part)]; }
    const std::string& operator[](Part part) const {
        return values[static_cast<std::size_t>(part)];
    }
};

/// One entry of the size unit list: the suffix that the size takes, as the tool reads it.
struct SizeUnit {
    const char* label;
};
/// "KB" and "MB", powers of 1000, so that 2 MB fits under PHP's 2M.
const std::vector<SizeUnit>& sizeUnits();

/// One entry of the "Separate files by:" list: what it shows, and the key it stands for.
struct GroupChoice {
    const char* label;
    const char* key;  ///< "" for "nothing"
};
/// "nothing", year, month, station callsign, my gridsquare, band, mode and operator.
const std::vector<GroupChoice>& groupChoices();

/// The entries of the service list: each service's caption, None first.
const std::vector<std::string>& serviceChoices();
/// Whether a control's value applies with what the panel holds: a service by park takes no
/// record or size limit, and a service no groups. A control that does not apply is greyed.
bool applies(Part part, const PanelOptions& panel);

/// The number box's tooltip while the panel applies.
inline constexpr const char* kNoRecordLimitTip =
    "With a size limit or groups, 0 or less means no record limit.";

/// The run's options from the number box's value and the panel, each by its row's rule, or, in
/// `error`, why they are none: a size that is not a number, a field list with an empty or
/// repeated name, an output folder that is a file or, unless `preview`, cannot be made (it is
/// made here, with its parents, so that nothing is read before it is known to be there).
struct ReadOptions {
    DivisionOptions options;
    std::string error;
};
ReadOptions readOptions(std::int64_t recordsPerFile, const PanelOptions& panel, bool preview);

}  // namespace splintra::window
