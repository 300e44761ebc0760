/*
 * Opens a source log for reading, refusing whatever is not a regular file, and reads blocks of it
 * at given offsets.
 */
#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Errors.h"

namespace splintra {

void InputFile::open(const std::string& path) {
    close();
    path_ = path;
    // O_NONBLOCK: opening a FIFO must not wait for a writer before it is refused.
    FileHandle handle(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!handle) throw Error(Error::Kind::OpenSource, path, errno);
    const int fd = static_cast<int>(handle.get());
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file checked is the one that will be
    // read even if the path is renamed meanwhile.
    if (::fstat(fd, &st) != 0) throw Error(Error::Kind::OpenSource, path, errno);
    if (!S_ISREG(st.st_mode))
        throw Error(Error::Kind::OpenSource, path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size_ = st.st_size;
    permissions_ = st.st_mode & 07777;
    // Taken over only after every check has passed, so a refused file never becomes the one readAt
    // uses.
    handle_ = std::move(handle);
}

std::size_t InputFile::readAt(std::int64_t offset, char* buffer, std::size_t size) {
    for (;;) {
        // pread leaves the descriptor's own position alone, so reads do not depend on their order.
        // It may give fewer bytes than asked, and 0 at the end of the file.
        const ssize_t n = ::pread(static_cast<int>(handle_.get()), buffer, size, offset);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw Error(Error::Kind::Io, path_, errno);
    }
}

}  // namespace splintra
