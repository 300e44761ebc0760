#include "FolderLock.h"

#include "Errors.h"
#include "Paths.h"
#include "WideNames.h"

namespace splintra {

// No sharing: a second open fails while the first holds the file, and the system closes it, and
// so removes it, when the process ends. A link of that name is opened, and removed, itself.
bool FolderLock::take(const std::string& folder) {
    const HANDLE file = ::CreateFileW(
        widen(folder + ".splintra-lock").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
        OPEN_ALWAYS,
        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        handle_.reset(reinterpret_cast<FileHandle::Native>(file));
        return true;
    }
    const DWORD code = ::GetLastError();
    if (code == ERROR_SHARING_VIOLATION) return false;
    if (!isWritableFolder(folder.empty() ? "." : folder)) return true;
    throw Error(Error::Kind::Io, shownName(folder), static_cast<int>(code));
}

std::string FolderLock::shownName(const std::string& folder) {
    if (folder.empty()) return canonicalPath(".");
    return folder.size() > 1 && folder.back() != ':' && isPathSeparator(folder.back())
               ? folder.substr(0, folder.size() - 1)
               : folder;
}

}  // namespace splintra
