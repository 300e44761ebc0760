#pragma once

// The Win32 window's control identifiers, also known to the tests that drive the window through
// its messages. Kept clear of IDOK and IDCANCEL, which the dialog manager sends on its own.
enum ControlId : int {
    // The form's controls, from kFirstControlId in the order of their parts.
    kFirstControlId = 101,
    kSourceLabelId = kFirstControlId,
    kSourceBoxId,
    kBrowseButtonId,
    kInfoButtonId,
    kEndButtonId,
    kStartButtonId,
    kProgressBarId,
    kRecordsLabelId,
    kNumberBoxId,  // the number box's text
    kOptionsButtonId,
    kSizeLabelId,
    kSizeBoxId,
    kSizeUnitBoxId,
    kGroupsLabelId,
    kGroupsBoxId,
    kFolderLabelId,
    kFolderBoxId,
    kFolderBrowseButtonId,
    kRepairBoxId,
    kPreviewButtonId,
    kCheckButtonId,
    kServiceLabelId,
    kServiceBoxId,
    kSinceLabelId,
    kSinceBoxId,
    // Past the form's controls, and any it may gain.
    kNumberButtonsId = 129,  // the number box's up-down buddy
    // The preview.
    kPreviewList = 130,
    kPreviewText = 131,
    // The summary's list of older files.
    kSummaryList = 150,
    kSummaryText = 151,
    // The list of a check's findings.
    kFindingsList = 140,
    kFindingsText = 141,
    kCopyAll = 142,
};

/// The window class's name.
inline constexpr wchar_t kFormClassName[] = L"TForm1";
/// The preview's window class.
inline constexpr wchar_t kPreviewClassName[] = L"SplintraPreview";
/// The window class of a summary that lists older files.
inline constexpr wchar_t kSummaryClassName[] = L"SplintraSummary";
/// The window class of a check's findings.
inline constexpr wchar_t kFindingsClassName[] = L"SplintraFindings";
/// A property on the number box, 1 while its text is marked as no whole number.
inline constexpr wchar_t kNoNumberProperty[] = L"Splintra.NoNumber";
