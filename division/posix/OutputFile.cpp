// The output file's platform calls on POSIX: a temporary file beside the final one, renamed.

#include "OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace splintra {

int OutputFile::openTemporary() {
    const std::string::size_type slash = path_.rfind('/');
    // The temporary file goes into the final file's folder because rename cannot cross file
    // systems. "out/a.adi" gives "out/", and a bare name gives an empty prefix, the current
    // folder.
    const std::string folder =
        slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
    static thread_local std::mt19937 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0;; ++attempt) {
        std::string name = folder + ".splintra-";
        for (int k = 0; k < 8; ++k) name += kLetters[random() % (sizeof kLetters - 1)];
        // 0666 less the umask, as for any new file.
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            handle_.reset(fd);
            // Recorded only once the file has been created here, so removeTemporary cannot delete
            // a file that someone else owns.
            temporaryPath_ = std::move(name);
            return 0;
        }
        // Only a name already taken is worth another draw; after 101 tries even that is returned
        // as the error.
        if (errno != EEXIST || attempt == 100) return errno;
    }
}

int OutputFile::writeAll(const char* data, std::size_t size) {
    const int fd = static_cast<int>(handle_.get());
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes is reported as a full disk, since retrying it could loop forever.
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

int OutputFile::closeAndName() {
    // A failed close can mean lost data, so it returns before the rename and leaves an existing
    // file at path_ untouched.
    if (const int code = handle_.reset()) return code;
    if (::rename(temporaryPath_.c_str(), path_.c_str()) != 0) return errno;
    // Once renamed, the temporary name is no longer ours; clearing it keeps a later
    // removeTemporary from unlinking anything.
    temporaryPath_.clear();
    return 0;
}

void OutputFile::removeTemporary() noexcept {
    handle_.reset();
    if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
}

}  // namespace splintra
