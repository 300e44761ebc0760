#pragma once

#include <cstdint>

namespace splintra {

/// Maps `position` within [0, maximum] onto [0, steps], for a progress bar of `steps` steps.
int scaleProgress(std::int64_t position, std::int64_t maximum, int steps);

}  // namespace splintra
