// The output file's platform calls on Windows: a hidden temporary file beside the final one,
// which takes the final name (replacing a file there) once complete. Ctrl-C and Ctrl-Break remove
// the temporary files of unfinished outputs before the process ends.

#include "OutputFile.h"

#include <atomic>
#include <mutex>
#include <random>

#include "WideNames.h"

namespace splintra {

namespace {

// The temporary files now open, for the console's control handler to remove: fixed storage,
// written before it is marked used.
struct Registered {
    // The release store of true pairs with the acquire load in removeTemporaries: whoever sees the
    // slot used also sees the whole path.
    std::atomic<bool> used{false};
    wchar_t path[32768];
};
constexpr int kRegistered = 64;
Registered registered[kRegistered];
std::mutex registering;

// Returns the slot taken, or -1 when the path is too long or all 64 slots are in use.
// openTemporary does not treat -1 as an error: the file is then written without being registered.
int registerTemporary(const std::wstring& path) {
    // Leaves room for the terminating null: 32767 characters fit, 32768 do not.
    if (path.size() >= std::size(registered[0].path)) return -1;
    std::lock_guard lock(registering);
    for (int i = 0; i < kRegistered; ++i) {
        if (registered[i].used.load(std::memory_order_relaxed)) continue;
        std::copy(path.c_str(), path.c_str() + path.size() + 1, registered[i].path);
        registered[i].used.store(true, std::memory_order_release);
        return i;
    }
    return -1;
}

// Setting the index to -1 makes a second call harmless; otherwise it could free a slot that
// another output has taken since.
void unregisterTemporary(int& index) {
    if (index >= 0) registered[index].used.store(false, std::memory_order_release);
    index = -1;
}

BOOL WINAPI removeTemporaries(DWORD) {
    for (Registered& r : registered) {
        if (r.used.load(std::memory_order_acquire)) ::DeleteFileW(r.path);
    }
    return FALSE;  // then the default handler ends the process
}

// Length of the folder part, its separator included: "C:\logs\a.adi" gives 8, "C:a.adi" 2 and
// "a.adi" 0.
std::size_t folderEnd(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\:");
    return separator == std::string::npos ? 0 : separator + 1;
}

}  // namespace

void OutputFile::removeTemporariesOnSignals() {
    ::SetConsoleCtrlHandler(removeTemporaries, TRUE);
}

void OutputFile::allowUnnamedFiles(bool) {}

int OutputFile::openTemporary(unsigned) {
    static thread_local std::mt19937 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // The same folder as the final file, because MoveFileExW without MOVEFILE_COPY_ALLOWED cannot
    // move a file to another volume.
    const std::string prefix = path_.substr(0, folderEnd(path_));
    for (int attempt = 0;; ++attempt) {
        std::string name = prefix + ".splintra-";
        for (int k = 0; k < 8; ++k) name += kLetters[random() % (sizeof kLetters - 1)];
        const std::wstring wide = widen(name);
        // Registered before it is created, so that the file never exists without its slot being
        // marked, if one was free.
        registration_ = registerTemporary(wide);
        const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            handle_.reset(reinterpret_cast<FileHandle::Native>(h));
            temporaryPath_ = std::move(name);
            return 0;
        }
        const DWORD code = ::GetLastError();
        unregisterTemporary(registration_);
        // Only a name already taken is worth another try, up to 101 names in all; CREATE_NEW never
        // opens the existing file.
        if (code != ERROR_FILE_EXISTS || attempt == 100) return static_cast<int>(code);
    }
}

int OutputFile::writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD n = 0;
        if (!::WriteFile(nativeHandle(handle_.get()), data, piece, &n, nullptr))
            return static_cast<int>(::GetLastError());
        // A write that succeeds with no bytes would otherwise repeat this loop forever.
        if (n == 0) return ERROR_DISK_FULL;
        data += n;
        size -= n;
    }
    return 0;
}

int OutputFile::closeAndName() {
    // The file was opened with no sharing, so it must be closed before it can be renamed. On this
    // or a later error the path and the slot are kept for removeTemporary.
    if (const int code = handle_.reset()) return code;
    const std::wstring from = widen(temporaryPath_);
    const std::wstring to = widen(path_);
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        return static_cast<int>(::GetLastError());
    ::SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
    unregisterTemporary(registration_);
    temporaryPath_.clear();
    return 0;
}

void OutputFile::removeTemporary() noexcept {
    handle_.reset();
    // Empty after closeAndName has succeeded, so the finished file is left alone.
    if (!temporaryPath_.empty()) ::DeleteFileW(widen(temporaryPath_).c_str());
    unregisterTemporary(registration_);
    temporaryPath_.clear();
}

}  // namespace splintra
