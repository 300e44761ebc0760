#pragma once

#include <string>

namespace splintra::window {

/// The user's home folder, UTF-8, without a trailing separator: HOME on POSIX, the profile
/// folder on Windows; "" when there is none.
std::string homeFolder();

}  // namespace splintra::window
