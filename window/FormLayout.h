#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "RunOptions.h"

namespace splintra::window {

// The main window's form, one description for both toolkits: each builds its controls from it,
// so that no size, caption, tab stop or lock is written twice.

/// The captions that the form and its dialogs share.
inline constexpr const char* kOptionsCaption = "Options";
inline constexpr const char* kSizeLabel = optionRow(Option::MaxBytes).caption;
inline constexpr const char* kGroupsLabel = optionRow(Option::GroupBy).caption;
inline constexpr const char* kFolderLabel = optionRow(Option::OutputFolder).caption;
/// The Preview button, and the caption of the plan it shows.
inline constexpr const char* kPreviewCaption = optionRow(Option::DryRun).caption;
inline constexpr const char* kDivideCaption = "Divide";
inline constexpr const char* kCloseCaption = "Close";
/// The Check button, and the caption of the list of its findings.
inline constexpr const char* kCheckCaption = optionRow(Option::Check).caption;
/// What the window calls the mending, as its words name it: "... can be mended with Repair".
inline constexpr const char* kRepairCaption = "Repair";
/// The third answer to the question before dividing a log with errors.
inline constexpr const char* kRepairAndDivideCaption = "Repair and divide";
inline constexpr const char* kCopyAllCaption = "Copy all";
/// What the findings' first column says of each.
inline constexpr const char* kErrorText = "Error";
inline constexpr const char* kWarningText = "Warning";

/// The main window's controls.
enum class Part : std::uint8_t {
    SourceLabel,
    SourceBox,
    Browse,
    Info,
    End,
    Start,
    Progress,
    RecordsLabel,
    NumberBox,
    OptionsToggle,  ///< opens and closes the options panel
    SizeLabel,
    SizeBox,
    SizeUnit,
    GroupsLabel,
    GroupsBox,
    FolderLabel,
    FolderBox,
    FolderBrowse,
    Repair,  ///< the box that has Start and Preview divide as --repair does
    Preview,
    Check,
    ServiceLabel,
    ServiceBox,  ///< the log service the files are for
    SinceLabel,
    SinceBox,
};

/// What a control does while a run is in progress (during a run only End, the close box and
/// Info act).
enum class DuringRun : std::uint8_t {
    Acts,
    ReadOnly,  ///< its text can still be selected and copied
    Waits,     ///< disabled until the run ends
};

/// What a control is; each toolkit makes each kind in its own way.
enum class ControlKind : std::uint8_t {
    Label,         ///< one line of text
    WrappedLabel,  ///< text that wraps onto the lines below
    TextBox,
    Button,
    Toggle,        ///< a button that stays down until pressed again
    List,          ///< a drop-down list to choose from
    EditableList,  ///< a drop-down list, or any text typed
    CheckBox,
    Progress,
    NumberBox,  ///< a whole number with up and down arrows
};

/// One control: its name, by its role; what it is; its caption ("&" before a mnemonic); its
/// place at 96 DPI (in the options panel for those in it); what it does during a run; and the
/// option whose value it holds, if any (a size's unit holds the size's suffix).
struct PartForm {
    Part part;
    const char* name;
    ControlKind kind;
    const char* caption;
    bool inPanel;
    int left, top, width, height;
    DuringRun duringRun;
    std::optional<Option> holds = std::nullopt;
    const char* tip = nullptr;  ///< what its tooltip says, if it has one
};

/// What the size's units mean, powers of 1000 as the tool's KB and MB are.
inline constexpr const char* kSizeUnitTip = "KB = 1,000 bytes; MB = 1,000,000 bytes";

/// What the service list and the Since box do.
inline constexpr const char* kServiceTip =
    "The log service the files are for: POTA and WWFF take a file per park and day";
inline constexpr const char* kSinceTip =
    "Only the QSOs from this UTC date on: YYYY-MM-DD, with an "
    "optional HHMM";

/// The window's client area with the panel closed, and the panel below the controls, which the
/// window grows by when it opens.
inline constexpr int kFormWidth = 398;
inline constexpr int kFormHeight = 125;
inline constexpr int kPanelTop = 112;
inline constexpr int kPanelHeight = 140;

/// Every control, in the order of Part. The progress bar lies along the window's bottom.
inline constexpr PartForm kFormParts[] = {
    {Part::SourceLabel, "sourceLabel", ControlKind::Label, "Source file:", false, 16, 0, 53, 13,
     DuringRun::Acts},
    {Part::SourceBox, "sourceBox", ControlKind::TextBox, "", false, 16, 16, 265, 21,
     DuringRun::ReadOnly},
    {Part::Browse, "browseButton", ControlKind::Button, "Browse", false, 304, 16, 75, 25,
     DuringRun::Waits},
    {Part::Info, "infoButton", ControlKind::Button, "Info", false, 304, 56, 75, 21,
     DuringRun::Acts},
    {Part::End, "endButton", ControlKind::Button, "End", false, 304, 84, 75, 21, DuringRun::Acts},
    {Part::Start, "startButton", ControlKind::Button, "Start", false, 208, 56, 75, 49,
     DuringRun::Waits},
    {Part::Progress, "progressBar", ControlKind::Progress, "", false, 0, kFormHeight - 10,
     kFormWidth, 10, DuringRun::Acts},
    // Wider than its two lines need, so that they show whole in any sans-serif font.
    {Part::RecordsLabel, "recordsLabel", ControlKind::WrappedLabel,
     optionRow(Option::Records).caption, false, 16, 48, 86, 25, DuringRun::Acts},
    {Part::NumberBox, "numberBox", ControlKind::NumberBox, "", false, 16, 80, 73, 22,
     DuringRun::ReadOnly},
    {Part::OptionsToggle, "optionsButton", ControlKind::Toggle, kOptionsCaption, false, 104, 80, 89,
     22, DuringRun::Waits},
    {Part::SizeLabel, "sizeLabel", ControlKind::Label, kSizeLabel, true, 16, 8, 100, 13,
     DuringRun::Waits},
    {Part::SizeBox, "sizeBox", ControlKind::TextBox, "", true, 120, 4, 73, 21, DuringRun::Waits,
     Option::MaxBytes},
    {Part::SizeUnit, "sizeUnitBox", ControlKind::List, "", true, 200, 4, 60, 21, DuringRun::Waits,
     Option::MaxBytes, kSizeUnitTip},
    {Part::GroupsLabel, "groupsLabel", ControlKind::Label, kGroupsLabel, true, 16, 36, 100, 13,
     DuringRun::Waits},
    {Part::GroupsBox, "groupsBox", ControlKind::EditableList, "", true, 120, 32, 161, 21,
     DuringRun::Waits, Option::GroupBy},
    {Part::FolderLabel, "folderLabel", ControlKind::Label, kFolderLabel, true, 16, 64, 100, 13,
     DuringRun::Waits},
    {Part::FolderBox, "folderBox", ControlKind::TextBox, "", true, 120, 60, 161, 21,
     DuringRun::Waits, Option::OutputFolder},
    {Part::FolderBrowse, "folderBrowseButton", ControlKind::Button, "Browse...", true, 304, 58, 75,
     25, DuringRun::Waits},
    {Part::Repair, "repairBox", ControlKind::CheckBox, optionRow(Option::Repair).caption, true, 16,
     116, 265, 17, DuringRun::Waits, Option::Repair},
    {Part::Preview, "previewButton", ControlKind::Button, kPreviewCaption, true, 304, 2, 75, 25,
     DuringRun::Waits},
    {Part::Check, "checkButton", ControlKind::Button, kCheckCaption, true, 304, 30, 75, 25,
     DuringRun::Waits},
    {Part::ServiceLabel, "serviceLabel", ControlKind::Label, optionRow(Option::Service).caption,
     true, 16, 92, 100, 13, DuringRun::Waits},
    {Part::ServiceBox, "serviceBox", ControlKind::List, "", true, 120, 88, 97, 21, DuringRun::Waits,
     Option::Service, kServiceTip},
    {Part::SinceLabel, "sinceLabel", ControlKind::Label, optionRow(Option::Since).caption, true,
     224, 92, 36, 13, DuringRun::Waits},
    {Part::SinceBox, "sinceBox", ControlKind::TextBox, "", true, 264, 88, 115, 21, DuringRun::Waits,
     Option::Since, kSinceTip},
};

static_assert(
    [] {
        for (std::size_t k = 0; k < std::size(kFormParts); ++k)
            if (static_cast<std::size_t>(kFormParts[k].part) != k) return false;
        return true;
    }(),
    "the form's rows follow Part");

/// The row of a control.
constexpr const PartForm& formOf(Part part) {
    return kFormParts[static_cast<std::size_t>(part)];
}

/// The controls the Tab key goes through, in order.
inline constexpr Part kTabOrder[] = {
    Part::SourceBox, Part::Browse,        Part::Info,       Part::End,      Part::Start,
    Part::NumberBox, Part::OptionsToggle, Part::SizeBox,    Part::SizeUnit, Part::GroupsBox,
    Part::FolderBox, Part::FolderBrowse,  Part::ServiceBox, Part::SinceBox, Part::Repair,
    Part::Preview,   Part::Check,
};

/// A column of a list dialog: its heading, its width at 96 DPI, and whether its cells are
/// numbers, aligned to the right.
struct ListColumn {
    const char* heading;
    int width;
    bool number;
};

/// The preview's columns: a row for each file.
inline constexpr ListColumn kPreviewColumns[] = {
    {"File", 200, false},         {"QSOs", 60, true},          {"Size", 80, true},
    {"First QSO_DATE", 96, true}, {"Last QSO_DATE", 96, true},
};
/// The columns of a check's findings: a row for each finding.
inline constexpr ListColumn kFindingColumns[] = {
    {"Kind", 80, false},  {"Line", 56, true},   {"Column", 56, true},
    {"Record", 56, true}, {"Field", 96, false}, {"Finding", 400, false},
};

/// The column of the summary's list of older files, on Windows.
inline constexpr ListColumn kOlderFileColumns[] = {{"Older file", 320, false}};

/// The findings' first column's heading.
inline constexpr const char* kSeverityHeading = kFindingColumns[0].heading;

/// The summary box's own buttons, beside OK.
inline constexpr const char* kOpenFolderCaption = "&Open folder";
inline constexpr const char* kRemoveOlderFilesCaption = "&Remove older files";

}  // namespace splintra::window
