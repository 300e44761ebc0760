#include "SeriesLock.h"

#include "WideNames.h"

namespace splintra {

// A file opened with no sharing and deleted on close: a second open fails while the first
// holds it, and the system closes it, and so removes it, when the process ends.
bool SeriesLock::take(const OutputStem& stem) {
    const std::string path = pathFor(stem);
    const HANDLE file =
        ::CreateFileW(widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return ::GetLastError() != ERROR_SHARING_VIOLATION;  // else no lock to be had here
    file_.reset(reinterpret_cast<FileHandle::Native>(file));
    path_ = path;
    return true;
}

SeriesLock::~SeriesLock() = default;

}  // namespace splintra
