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
};

/// The window class's name.
inline constexpr wchar_t kFormClassName[] = L"TForm1";
/// A property on the number box, 1 while its text is marked as no whole number.
inline constexpr wchar_t kNoNumberProperty[] = L"Splintra.NoNumber";
