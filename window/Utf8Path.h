#pragma once

#include <filesystem>
#include <string>

namespace splintra::window {

/// A UTF-8 path as the standard library's path, whatever the platform's narrow code page.
inline std::filesystem::path pathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

/// A path in UTF-8.
inline std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace splintra::window
