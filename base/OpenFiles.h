#pragma once

#include <cstddef>

namespace splintra {

/// How many outputs a run may hold open at once, beside what the program keeps open itself:
/// where the system sets a lower limit than it allows, the limit is raised first. At least 16,
/// at most kMostOpenFiles.
std::size_t openFilesAllowed();

inline constexpr std::size_t kMostOpenFiles = 4096;

}  // namespace splintra
