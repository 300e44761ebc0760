/*
 * Converts text between the two encodings and turns integer handles back into Windows ones. Each
 * conversion calls the API twice, first for the length and then to fill a string of that length.
 */
#pragma once

// Paths are UTF-8 inside Splintra and UTF-16 at the Windows API.

#include <windows.h>

#include <string>

namespace splintra {

inline std::wstring widen(const std::string& text) {
    // The API rejects a length of 0, so empty text is answered here.
    if (text.empty()) return {};
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

inline std::string narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
    // The size passed in excludes the null, so n does too: L"é" gives 2.
    std::string text(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                          nullptr, nullptr);
    return text;
}

inline HANDLE nativeHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace splintra
