/*
 * Closes the held handle, if any, then takes the new one even if closing failed.
 */
#include "FileHandle.h"

#include "WideNames.h"

namespace splintra {

int FileHandle::reset(Native native) noexcept {
    int error = 0;
    if (native_ != kNone && !::CloseHandle(nativeHandle(native_)))
        error = static_cast<int>(::GetLastError());
    native_ = native;
    return error;
}

}  // namespace splintra
