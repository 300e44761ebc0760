#pragma once

// The Win32 window's control identifiers, also known to the tests that drive the window through
// its messages. Kept clear of IDOK and IDCANCEL, which the dialog manager sends on its own.
enum ControlId : int {
    kLabel1 = 101,
    kEdit1 = 102,
    kButton1 = 103,  // Browse
    kButton2 = 104,  // Info
    kButton3 = 105,  // End
    kButton4 = 106,  // Start
    kProgressBar1 = 107,
    kSpinEdit1 = 108,    // the number box's text
    kSpinButtons = 109,  // its up-down buddy
    kLabel2 = 110,
    // The options panel.
    kButton5 = 111,  // Options, a toggle
    kLabel3 = 112,
    kEdit2 = 113,      // Max. file size
    kComboBox1 = 114,  // its unit
    kLabel4 = 115,
    kComboBox2 = 116,  // Separate files by
    kLabel5 = 117,
    kEdit3 = 118,      // Output folder
    kButton6 = 119,    // its Browse
    kButton7 = 120,    // Preview
    kButton8 = 121,    // Check
    kCheckBox1 = 122,  // Repair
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
