/*
 * Opens a log on Windows, reads from it at given offsets and tells whether it has changed since.
 * open() comes first: it records the size and write time that the other methods rely on. readAt()
 * stops at that recorded size, and changedSinceOpened() asks the open handle again and compares.
 */
#include "InputFile.h"

#include <algorithm>

#include "Errors.h"
#include "WideNames.h"

namespace splintra {

namespace {

// Joins the two 32-bit halves of the last write time into one number. A time that can't be read
// becomes 0, so two failed readings count as unchanged.
std::int64_t modifiedOf(HANDLE file) {
    FILETIME written{};
    if (!::GetFileTime(file, nullptr, nullptr, &written)) return 0;
    return static_cast<std::int64_t>(std::uint64_t{written.dwHighDateTime} << 32 |
                                     written.dwLowDateTime);
}

}  // namespace

void InputFile::open(const std::string& path) {
    close();
    path_ = path;
    // Other programs may go on reading the log, but none may write it during the run.
    FileHandle handle(reinterpret_cast<FileHandle::Native>(
        ::CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)));
    if (!handle) throw Error(Error::Kind::OpenSource, path, static_cast<int>(::GetLastError()));
    const HANDLE h = nativeHandle(handle.get());
    // Devices such as NUL and CON, and pipes, are no logs.
    if (::GetFileType(h) != FILE_TYPE_DISK)
        throw Error(Error::Kind::OpenSource, path, Error::kNotRegularFileCode);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(h, &size))
        throw Error(Error::Kind::OpenSource, path, static_cast<int>(::GetLastError()));
    size_ = size.QuadPart;
    modified_ = modifiedOf(h);
    permissions_ = 0666;
    // Stored last, so that a throw in the checks above leaves handle_ as close() left it.
    handle_ = std::move(handle);
}

bool InputFile::changedSinceOpened() {
    const HANDLE h = nativeHandle(handle_.get());
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(h, &size))
        throw Error(Error::Kind::Io, path_, static_cast<int>(::GetLastError()));
    return size.QuadPart != size_ || modifiedOf(h) != modified_;
}

// May return less than asked for: with size_ 100, offset 90 and size 64 it asks for 10 bytes, and
// one call takes 1 GiB at most.
std::size_t InputFile::readAt(std::int64_t offset, char* buffer, std::size_t size) {
    if (offset >= size_) return 0;
    size = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(size), size_ - offset));
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(nativeHandle(handle_.get()), buffer, want, &n, &at)) {
        const DWORD code = ::GetLastError();
        // Given an OVERLAPPED, ReadFile reports a start at the file's end as this error, not as
        // success with 0 bytes.
        if (code == ERROR_HANDLE_EOF) return 0;
        throw Error(Error::Kind::Io, path_, static_cast<int>(code));
    }
    return n;
}

}  // namespace splintra
