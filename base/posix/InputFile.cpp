/*
 * Reads a regular file at given offsets. open() records the size and modification time; readAt()
 * stays within that size, and changedSinceOpened() compares both with the open file's present
 * state, so both need a successful open() first.
 */
#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Errors.h"

namespace splintra {

namespace {

// Nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
std::int64_t modifiedOf(const struct stat& st) {
    return std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

void InputFile::open(const std::string& path) {
    close();
    path_ = path;
    // O_NONBLOCK: opening a FIFO must not wait for a writer before it is refused.
    FileHandle handle(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!handle) throw Error(Error::Kind::OpenSource, path, errno);
    const int fd = static_cast<int>(handle.get());
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw Error(Error::Kind::OpenSource, path, errno);
    if (!S_ISREG(st.st_mode))
        throw Error(Error::Kind::OpenSource, path,
                    S_ISDIR(st.st_mode) ? EISDIR : Error::kNotRegularFileCode);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size_ = st.st_size;
    modified_ = modifiedOf(st);
    permissions_ = st.st_mode & 07777;
    // Handed over last, so that a throw above never leaves a refused file in handle_.
    handle_ = std::move(handle);
}

bool InputFile::changedSinceOpened() {
    struct stat st {};
    if (::fstat(static_cast<int>(handle_.get()), &st) != 0)
        throw Error(Error::Kind::Io, path_, errno);
    return st.st_size != size_ || modifiedOf(st) != modified_;
}

std::size_t InputFile::readAt(std::int64_t offset, char* buffer, std::size_t size) {
    if (offset >= size_) return 0;
    // With size_ 100 and offset 90, a request for 64 bytes becomes 10: bytes appended since
    // opening are not read.
    size = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(size), size_ - offset));
    for (;;) {
        const ssize_t n = ::pread(static_cast<int>(handle_.get()), buffer, size, offset);
        // May be fewer than asked for, and 0 if the file has shrunk.
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw Error(Error::Kind::Io, path_, errno);
    }
}

}  // namespace splintra
