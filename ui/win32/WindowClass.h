#pragma once

#include <windows.h>

/// Registers a window class of this program's: the arrow cursor, the dialog colour, `icon` for
/// the title bar and the task bar when given.
inline void registerWindowClass(const wchar_t* name, WNDPROC procedure, HINSTANCE instance,
                                HICON icon = nullptr, HICON smallIcon = nullptr) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    windowClass.hIcon = icon;
    windowClass.hIconSm = smallIcon;
    ::RegisterClassExW(&windowClass);
}
