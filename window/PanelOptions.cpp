#include "PanelOptions.h"

#include <filesystem>

#include "Errors.h"
#include "Naming.h"
#include "Paths.h"
#include "Utf8Path.h"

namespace splintra::window {

const std::vector<SizeUnit>& sizeUnits() {
    static const std::vector<SizeUnit> units = {{"KB"}, {"MB"}};
    return units;
}

const std::vector<GroupChoice>& groupChoices() {
    static const std::vector<GroupChoice> choices = {
        {"nothing", ""},
        {"year", "year"},
        {"month", "month"},
        {"station callsign", "station_callsign"},
        {"my gridsquare", "my_gridsquare"},
        {"band", "band"},
        {"mode", "mode"},
        {"operator", "operator"},
    };
    return choices;
}

namespace {

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A label of the list stands for its key; anything else is taken as field names.
std::string groupKeyOf(const std::string& text) {
    const std::string shown = trimmed(text);
    for (const GroupChoice& choice : groupChoices())
        if (shown == choice.label) return choice.key;
    return shown;
}

}  // namespace

ReadOptions readOptions(std::int64_t recordsPerFile, const PanelOptions& panel, bool preview) {
    ReadOptions read;
    read.options.limits.records = recordsPerFile;
    if (preview) optionRow(Option::DryRun).apply("", read.options);
    if (!panel.open) return read;
    if (panel.repair) optionRow(Option::Repair).apply("", read.options);

    // The size's unit is its suffix, as the tool takes it: 2 and MB is 2MB. Blank or 0: none.
    const std::string size = trimmed(panel.size);
    if (!size.empty() && size.find_first_not_of('0') != std::string::npos) {
        const OptionRow& row = optionRow(Option::MaxBytes);
        const std::string withUnit =
            size + sizeUnits()[static_cast<std::size_t>(panel.unit) % sizeUnits().size()].label;
        if (row.problem(withUnit)) {
            read.error = std::string(kSizeLabel) + " " + size + " is not a whole number.";
            return read;
        }
        row.apply(withUnit, read.options);
    }

    const std::string key = groupKeyOf(panel.groups);
    if (!key.empty()) {
        const OptionRow& row = optionRow(Option::GroupBy);
        if (const std::optional<std::string> problem = row.problem(key)) {
            read.error = std::string(kGroupsLabel) + " " + *problem + ".";
            return read;
        }
        row.apply(key, read.options);
    }

    const std::string folder = trimmed(panel.folder);
    if (!folder.empty()) {
        const std::filesystem::path path = pathOf(folder);
        std::error_code ec;
        if (std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec)) {
            read.error = std::string(kFolderLabel) + " " + folder + " is a file, not a folder.";
            return read;
        }
        // A preview makes nothing, but sees whether the folder could be made.
        std::filesystem::path existing = path.parent_path();
        while (!existing.empty() && !std::filesystem::exists(existing, ec) &&
               existing != existing.parent_path())
            existing = existing.parent_path();
        if (!existing.empty() && std::filesystem::exists(existing, ec) &&
            !std::filesystem::is_directory(existing, ec)) {
            read.error = std::string(kFolderLabel) + " " + folder + " cannot be made: " +
                         std::make_error_code(std::errc::not_a_directory).message() + ".";
            return read;
        }
        if (!preview) {
            try {
                makeFolder(folder);
            } catch (const Error& e) {
                read.error = std::string(kFolderLabel) + " " + folder +
                             " cannot be made: " + e.reason() + ".";
                return read;
            }
        }
        optionRow(Option::OutputFolder).apply(folder, read.options);
    }
    return read;
}

}  // namespace splintra::window
