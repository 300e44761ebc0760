#pragma once

// The Win32 window's control identifiers, also known to the tests that drive the window through
// its messages. Kept clear of IDOK and IDCANCEL, which the dialog manager sends on its own.
enum ControlId : int {
    kSourceLabelId = 101,
    kSourceBoxId = 102,
    kBrowseButtonId = 103,
    kInfoButtonId = 104,
    kEndButtonId = 105,
    kStartButtonId = 106,
    kProgressBarId = 107,
    kNumberBoxId = 108,      // the number box's text
    kNumberButtonsId = 109,  // its up-down buddy
    kRecordsLabelId = 110,
    // The options panel.
    kOptionsButtonId = 111,  // Options, a toggle
    kSizeLabelId = 112,
    kSizeBoxId = 113,      // Max. file size
    kSizeUnitBoxId = 114,  // its unit
    kGroupsLabelId = 115,
    kGroupsBoxId = 116,  // Separate files by
    kFolderLabelId = 117,
    kFolderBoxId = 118,           // Output folder
    kFolderBrowseButtonId = 119,  // its Browse
    kPreviewButtonId = 120,
    kCheckButtonId = 121,
    kRepairBoxId = 122,
    // The preview.
    kPreviewList = 130,
    kPreviewText = 131,
    // The list of a check's findings.
    kFindingsList = 140,
    kFindingsText = 141,
    kCopyAll = 142,
};

/// The window class's name.
inline constexpr wchar_t kFormClassName[] = L"TForm1";
/// The preview's window class.
inline constexpr wchar_t kPreviewClassName[] = L"SplintraPreview";
/// The window class of a check's findings.
inline constexpr wchar_t kFindingsClassName[] = L"SplintraFindings";
/// A property on the number box, 1 while its text is marked as no whole number.
inline constexpr wchar_t kNoNumberProperty[] = L"Splintra.NoNumber";
