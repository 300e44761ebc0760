#pragma once

#include <string>

#include "FileHandle.h"

namespace splintra {

/// Keeps a second run from writing into a folder while one does, whatever series each writes:
/// two logs' series may meet in one name (LOG.adi by year and LOG_2023.adi). On POSIX, a
/// `flock` on the folder itself; on Windows, a hidden ".splintra-lock" in it, opened with no
/// sharing and deleted on close. The system lets go of either when the process ends, however it
/// ends, and neither leaves anything behind.
class FolderLock {
  public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    /// Takes the lock of `folder`, as outputFolder() gives it ("" for the current one), which
    /// must exist. Returns false, holding nothing, when another run holds it. A read-only folder
    /// is not locked: no output can be written there, and each fails with its own reason. Any
    /// other failure throws Error, naming the folder.
    bool take(const std::string& folder);

    /// The folder as a message names it: without its last separator, or the current one's path.
    static std::string shownName(const std::string& folder);

  private:
    FileHandle handle_;
};

}  // namespace splintra
