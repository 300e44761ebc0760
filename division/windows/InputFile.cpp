/*
 * Opens a log as a disk file and reads it at absolute offsets. open stores the size and the handle
 * once the file has passed its checks, and readAt then reads through that handle. Failures are
 * thrown as Error with a Windows code and the path.
 */
#include "InputFile.h"

#include "Errors.h"
#include "WideNames.h"

namespace splintra {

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
        throw Error(Error::Kind::OpenSource, path, ERROR_INVALID_PARAMETER);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(h, &size))
        throw Error(Error::Kind::OpenSource, path, static_cast<int>(::GetLastError()));
    size_ = size.QuadPart;
    permissions_ = 0666;
    // Moved in last, so a check that throws above leaves handle_ as close() left it.
    handle_ = std::move(handle);
}

std::size_t InputFile::readAt(std::int64_t offset, char* buffer, std::size_t size) {
    OVERLAPPED at{};
    // The offset goes in as two 32-bit halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(nativeHandle(handle_.get()), buffer, want, &n, &at)) {
        const DWORD code = ::GetLastError();
        // With an OVERLAPPED, a read starting at the end of the file fails with this code; callers
        // get 0.
        if (code == ERROR_HANDLE_EOF) return 0;
        throw Error(Error::Kind::Io, path_, static_cast<int>(code));
    }
    return n;
}

}  // namespace splintra
