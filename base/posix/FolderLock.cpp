/*
 * Keeps two runs out of one folder by an exclusive flock on the folder itself, held through
 * handle_.
 */
#include "FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "Errors.h"
#include "Paths.h"

namespace splintra {

bool FolderLock::take(const std::string& folder) {
    const std::string path = folder.empty() ? "." : folder;
    FileHandle handle(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int code = errno;
    if (handle) {
        if (::flock(static_cast<int>(handle.get()), LOCK_EX | LOCK_NB) == 0) {
            handle_ = std::move(handle);
            return true;
        }
        code = errno;
        if (code == EWOULDBLOCK) return false;
    }
    // True without a lock: the folder is missing or cannot be written to.
    if (!isWritableFolder(path)) return true;
    throw Error(Error::Kind::Io, shownName(folder), code);
}

std::string FolderLock::shownName(const std::string& folder) {
    if (folder.empty()) return canonicalPath(".");
    // The last character is cut unchecked, so "out/" gives "out" and "/" stays.
    return folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
}

}  // namespace splintra
