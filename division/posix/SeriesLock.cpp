#include "SeriesLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "OutputFile.h"

namespace splintra {

bool SeriesLock::take(const OutputStem& stem) {
    const std::string path = pathFor(stem);
    for (;;) {
        FileHandle file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!file) return true;  // no lock to be had in this folder; see the header
        const int fd = static_cast<int>(file.get());
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) return false;
            return true;  // a file system without locks
        }
        // A run that ended just now removes the file it held: a lock on that file locks
        // nothing, so the file must still be the one at the path.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            file_ = std::move(file);
            path_ = path;
            registration_ = OutputFile::removeOnSignals(path_);
            return true;
        }
    }
}

SeriesLock::~SeriesLock() {
    // Removed while still held, so that no other run can take a lock on a file on its way out.
    if (!file_) return;
    ::unlink(path_.c_str());
    OutputFile::forgetOnSignals(registration_);
}

}  // namespace splintra
