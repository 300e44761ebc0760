// The output file's platform calls on Windows: a hidden temporary file beside the final one,
// which takes the final name (replacing a file there) once complete. Until then the file is
// marked for deletion, so that it vanishes with its handle however the process ends; Ctrl-C
// and Ctrl-Break remove it by name as well.

#include "OutputFile.h"

#include <random>

#include "TemporaryRegistry.h"
#include "WideNames.h"

namespace splintra {

namespace {

constinit TemporaryRegistry<wchar_t, 32768> temporaries;

BOOL WINAPI removeTemporaries(DWORD) {
    temporaries.forEach([](const wchar_t* path) { ::DeleteFileW(path); });
    return FALSE;  // then the default handler ends the process
}

int markForDeletion(HANDLE file, bool deleteOnClose) {
    FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(deleteOnClose ? TRUE : FALSE)};
    if (::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition))
        return 0;
    return static_cast<int>(::GetLastError());
}

std::size_t folderEnd(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\:");
    return separator == std::string::npos ? 0 : separator + 1;
}

}  // namespace

void OutputFile::removeTemporariesOnSignals() {
    ::SetConsoleCtrlHandler(removeTemporaries, TRUE);
}

int OutputFile::removeOnSignals(const std::string& path) {
    return temporaries.add(widen(path));
}

void OutputFile::forgetOnSignals(int& registration) {
    temporaries.remove(registration);
}

void OutputFile::allowUnnamedFiles(bool) {}

int OutputFile::openTemporary(unsigned) {
    static thread_local std::mt19937 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::string prefix = path_.substr(0, folderEnd(path_));
    for (int attempt = 0;; ++attempt) {
        std::string name = prefix + ".splintra-";
        for (int k = 0; k < 8; ++k) name += kLetters[random() % (sizeof kLetters - 1)];
        const std::wstring wide = widen(name);
        registration_ = temporaries.add(wide);
        const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            handle_.reset(reinterpret_cast<FileHandle::Native>(h));
            temporaryPath_ = std::move(name);
            return markForDeletion(h, true);
        }
        const DWORD code = ::GetLastError();
        temporaries.remove(registration_);
        if (code != ERROR_FILE_EXISTS || attempt == 100) return static_cast<int>(code);
    }
}

int OutputFile::writeAll(std::string_view first, std::string_view second) {
    for (std::string_view bytes : {first, second}) {
        while (!bytes.empty()) {
            const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
            DWORD n = 0;
            if (!::WriteFile(nativeHandle(handle_.get()), bytes.data(), piece, &n, nullptr))
                return static_cast<int>(::GetLastError());
            if (n == 0) return ERROR_DISK_FULL;
            bytes.remove_prefix(n);
        }
    }
    return 0;
}

// MoveFileExW replaces the file there in place: nothing is left to let go of.
void OutputFile::settleReleases() {}

void OutputFile::holdReleases(bool) {}

// The file keeps its handle, with delete sharing, while it takes its name: it is left unmarked
// for deletion only from just before the rename.
int OutputFile::closeAndName() {
    const HANDLE h = nativeHandle(handle_.get());
    if (const int code = markForDeletion(h, false)) return code;
    const std::wstring to = widen(path_);
    if (!::MoveFileExW(widen(temporaryPath_).c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const int code = static_cast<int>(::GetLastError());
        markForDeletion(h, true);
        return code;
    }
    if (const int code = handle_.reset()) return code;
    ::SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
    temporaries.remove(registration_);
    temporaryPath_.clear();
    return 0;
}

void OutputFile::removeTemporary() noexcept {
    handle_.reset();
    if (!temporaryPath_.empty()) ::DeleteFileW(widen(temporaryPath_).c_str());
    temporaries.remove(registration_);
    temporaryPath_.clear();
}

}  // namespace splintra
