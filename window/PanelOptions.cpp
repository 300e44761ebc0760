#include "PanelOptions.h"

#include <filesystem>

#include "Errors.h"
#include "Grouping.h"
#include "Naming.h"
#include "Paths.h"
#include "Utf8Path.h"

namespace splintra::window {

const std::vector<SizeUnit>& sizeUnits() {
    static const std::vector<SizeUnit> units = {{"KB", 1000}, {"MB", 1000 * 1000}};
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
    read.options.dryRun = preview;
    if (!panel.open) return read;
    read.options.repair = panel.repair;

    const std::string size = trimmed(panel.size);
    if (!size.empty() && size.find_first_not_of('0') != std::string::npos) {
        const std::int64_t unit =
            sizeUnits()[static_cast<std::size_t>(panel.unit) % sizeUnits().size()].bytes;
        const std::optional<std::int64_t> bytes = parseByteSize(size);
        if (!bytes || size.find_first_not_of("0123456789") != std::string::npos ||
            *bytes > (std::int64_t{1} << 62) / unit) {
            read.error = std::string(kSizeLabel) + " " + size + " is not a whole number.";
            return read;
        }
        read.options.limits.bytes = *bytes * unit;
    }

    read.options.groupBy = groupKeyOf(panel.groups);
    if (!read.options.groupBy.empty()) {
        const std::string problem = GroupKey::problem(read.options.groupBy);
        if (!problem.empty()) {
            read.error = std::string(kGroupsLabel) + " " + problem + ".";
            return read;
        }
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
        read.options.outputFolder = folder;
    }
    return read;
}

}  // namespace splintra::window
