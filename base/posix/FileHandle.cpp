/*
 * Closes the held descriptor, if any, then takes the new one even if closing failed.
 */
#include "FileHandle.h"

#include <unistd.h>

#include <cerrno>

namespace splintra {

int FileHandle::reset(Native native) noexcept {
    int error = 0;
    if (native_ != kNone && ::close(static_cast<int>(native_)) != 0) error = errno;
    native_ = native;
    return error;
}

}  // namespace splintra
