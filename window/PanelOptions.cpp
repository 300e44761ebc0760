/*
 * Turns what the options panel holds into the options of a division, or into a message saying why
 * it cannot. readOptions walks the form's parts in order, passes over those that applies() rules
 * out, and hands each option to a reader: size, groups and folder have their own, the rest go by
 * their table row. A reader applies a value only after its checks have passed, and returns an
 * empty string for success or for a blank box; the first message ends the walk. The choice lists
 * are also used to look up what the panel shows, so their labels must match its entries exactly.
 */
#include "PanelOptions.h"

#include <array>
#include <filesystem>

#include "Errors.h"
#include "Naming.h"
#include "Paths.h"
#include "Utf8Path.h"

namespace splintra::window {

const std::vector<SizeUnit>& sizeUnits() {
    // The order matters: readSize takes the second entry as its fallback unit.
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

const std::vector<std::string>& serviceChoices() {
    static const std::vector<std::string> choices = [] {
        std::vector<std::string> captions;
        // Keeps the order of kServiceRows, so a position in the list is also a position in that
        // table.
        for (const ServiceRow& row : kServiceRows) captions.emplace_back(row.caption);
        return captions;
    }();
    return choices;
}

bool applies(Part part, const PanelOptions& panel) {
    if (!panel.open) return true;
    const std::optional<Service> service = serviceNamed(panel[Part::ServiceBox]);
    // A caption that names no service restricts nothing, just as None does.
    if (!service || *service == Service::None) return true;
    switch (part) {
        case Part::NumberBox:
        case Part::SizeBox:
        case Part::SizeUnit:
            return !serviceRow(*service).byPark;
        case Part::GroupsBox:
            return false;
        default:
            return true;
    }
}

namespace {

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // Both ends are inclusive, hence the + 1: in " 12 " the first is 1 and the last 2, giving a
    // length of 2.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A label of the list stands for its key; anything else is taken as field names.
std::string groupKeyOf(const std::string& text) {
    const std::string shown = trimmed(text);
    for (const GroupChoice& choice : groupChoices())
        if (shown == choice.label) return choice.key;
    // "my gridsquare" has become "my_gridsquare" by now and "nothing" an empty key; a typed
    // "band,mode" matches no label and goes on unchanged to the row's rule.
    return shown;
}

}  // namespace

namespace {

// The size in its box, with the unit chosen beside it as its suffix, as the tool takes it: 2 and
// MB is 2MB. Blank or 0: no size limit.
std::string readSize(const PanelOptions& panel, DivisionOptions& options) {
    const std::string size = trimmed(panel[Part::SizeBox]);
    // Only text made up wholly of zeros, such as "000", means no limit; "05" goes on to the rule.
    if (size.empty() || size.find_first_not_of('0') == std::string::npos) return {};
    // MB stands unless the panel shows a listed unit, so the size never goes on without a suffix.
    std::string unit = sizeUnits()[1].label;
    for (const SizeUnit& shown : sizeUnits())
        if (panel[Part::SizeUnit] == shown.label) unit = shown.label;
    const OptionRow& row = optionRow(Option::MaxBytes);
    if (row.problem(size + unit))
        return std::string(kSizeLabel) + " " + size + " is not a whole number.";
    row.apply(size + unit, options);
    return {};
}

std::string readGroups(const PanelOptions& panel, DivisionOptions& options) {
    const std::string key = groupKeyOf(panel[Part::GroupsBox]);
    if (key.empty()) return {};
    const OptionRow& row = optionRow(Option::GroupBy);
    if (const std::optional<std::string> problem = row.problem(key))
        return std::string(kGroupsLabel) + " " + *problem + ".";
    row.apply(key, options);
    return {};
}

// The folder is made here, with its parents, so that nothing is read before it is known to be
// there; a preview makes nothing, but sees whether it could be made.
std::string readFolder(const PanelOptions& panel, bool preview, DivisionOptions& options) {
    const std::string folder = trimmed(panel[Part::FolderBox]);
    if (folder.empty()) return {};
    const std::filesystem::path path = pathOf(folder);
    std::error_code ec;
    // The error_code overloads keep a failed lookup from throwing out of the reader.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec))
        return std::string(kFolderLabel) + " " + folder + " is a file, not a folder.";
    // Climbs to the nearest ancestor that exists, which must be a folder for the rest to be made
    // in it. For "a/b/c" with only "a" present, it tries "a/b", then stops at "a". A relative path
    // may run out to empty, which skips the test below; a root is its own parent, which would
    // otherwise loop for ever.
    std::filesystem::path existing = path.parent_path();
    while (!existing.empty() && !std::filesystem::exists(existing, ec) &&
           existing != existing.parent_path())
        existing = existing.parent_path();
    if (!existing.empty() && std::filesystem::exists(existing, ec) &&
        !std::filesystem::is_directory(existing, ec))
        return std::string(kFolderLabel) + " " + folder +
               " cannot be made: " + std::make_error_code(std::errc::not_a_directory).message() +
               ".";
    if (!preview) {
        try {
            makeFolder(folder);
        } catch (const Error& e) {
            return std::string(kFolderLabel) + " " + folder + " cannot be made: " + e.reason() +
                   ".";
        }
    }
    optionRow(Option::OutputFolder).apply(folder, options);
    return {};
}

// Any other option, by its row alone: a ticked box, or a box's text that its rule takes.
std::string readByRow(const PartForm& form, const PanelOptions& panel, DivisionOptions& options) {
    const OptionRow& row = optionRow(*form.holds);
    const std::string text = trimmed(panel[form.part]);
    if (form.kind == ControlKind::CheckBox) {
        // An unticked box leaves the option at its default.
        if (text == "1") row.apply("", options);
        return {};
    }
    if (text.empty()) return {};
    if (const std::optional<std::string> problem = row.problem(text)) {
        // The presence of a problem is the refusal, even when its text is empty; then a general
        // wording is used.
        return std::string(row.caption) + " " + text +
               (problem->empty() ? " is not a value it takes." : ": " + *problem + ".");
    }
    row.apply(text, options);
    return {};
}

}  // namespace

ReadOptions readOptions(std::int64_t recordsPerFile, const PanelOptions& panel, bool preview) {
    ReadOptions read;
    read.options.limits.records = recordsPerFile;
    read.options.limitsGiven = true;  // the number box always holds one
    // Comes before the test for a closed panel, so that a preview stays a dry run without the
    // panel.
    if (preview) optionRow(Option::DryRun).apply("", read.options);
    if (!panel.open) return read;
    // Each option once, at the first control that holds it, in the form's order.
    std::array<bool, std::size(kOptionRows)> done{};
    for (const PartForm& form : kFormParts) {
        // The option's value is the index into done, so it must stay below the number of option
        // rows.
        if (!form.holds || done[static_cast<std::size_t>(*form.holds)]) continue;
        // Tested before the option is marked as done, so a greyed control does not use up an
        // option that a later control also holds.
        if (!applies(form.part, panel)) continue;  // greyed
        done[static_cast<std::size_t>(*form.holds)] = true;
        switch (*form.holds) {
            case Option::MaxBytes:
                read.error = readSize(panel, read.options);
                break;
            case Option::GroupBy:
                read.error = readGroups(panel, read.options);
                break;
            case Option::OutputFolder:
                read.error = readFolder(panel, preview, read.options);
                break;
            default:
                read.error = readByRow(form, panel, read.options);
                break;
        }
        // The options may be partly filled here, so callers must look at the error first.
        if (!read.error.empty()) return read;
    }
    return read;
}

}  // namespace splintra::window
