/*
 * Answers questions about paths and files on Windows, and makes folders and removes files. Files
 * are looked up through handles opened for metadata alone, because one file can be reached by
 * several names. outputThatIsSource() brings most of this together: it lists a folder, filters by
 * folded name, then compares identities. Lookups that fail give false or an empty result, while
 * makeFolder() and removeFile() throw.
 */
#include "Paths.h"

#include <algorithm>
#include <filesystem>

#include "Ascii.h"
#include "Errors.h"
#include "FileHandle.h"
#include "WideNames.h"

namespace splintra {

namespace {

// The file's identity: its volume's serial number and its index there.
struct FileId {
    DWORD volume = 0, high = 0, low = 0;
    bool operator==(const FileId&) const = default;
};

// Access 0 asks for metadata only, and sharing everything lets the open succeed beside other users
// of the file. The backup flag is what allows folders to be opened. Links are followed, so a link
// has its target's identity.
bool idOf(const std::string& path, FileId& id) {
    FileHandle handle(reinterpret_cast<FileHandle::Native>(::CreateFileW(
        widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle || !::GetFileInformationByHandle(nativeHandle(handle.get()), &info)) return false;
    id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

}  // namespace

bool isPathSeparator(char c) {
    return c == '/' || c == '\\' || c == ':';
}

// An empty folder gives the bare name. "logs" and "a.adi" give "logs\a.adi", but "C:" gives
// "C:a.adi", since a backslash there would change the drive's current folder into its root.
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || isPathSeparator(folder.back())) return folder + name;
    return folder + '\\' + name;
}

std::string canonicalPath(const std::string& path) {
    FileHandle handle(reinterpret_cast<FileHandle::Native>(::CreateFileW(
        widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
    if (!handle) return {};
    std::wstring buffer(32768, L'\0');
    const DWORD n = ::GetFinalPathNameByHandleW(nativeHandle(handle.get()), buffer.data(),
                                                static_cast<DWORD>(buffer.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // On success n leaves out the terminating null; a buffer that is too small gives the size
    // needed instead, hence the second test.
    if (n == 0 || n >= buffer.size()) return {};
    buffer.resize(n);
    if (buffer.rfind(L"\\\\?\\", 0) == 0) buffer.erase(0, 4);
    return narrow(buffer);
}

std::string namingPath(const std::string& sourcePath) {
    return sourcePath;
}

// Missing parents are made too, and a folder that already exists is no error.
void makeFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(widen(path)), error);
    if (error) throw Error(Error::Kind::Io, path, error.value());
}

// A link to a folder carries the directory attribute as well, so the reparse point bit is what
// tells it from a plain folder. A path that doesn't exist gives false.
bool isFileOrLink(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
}

// A file that is already gone counts as removed; a missing parent folder is a different error code
// and throws.
void removeFile(const std::string& path) {
    if (!::DeleteFileW(widen(path).c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
        throw Error(Error::Kind::Io, path, static_cast<int>(::GetLastError()));
}

// Unlike idOf(), this opens a link itself and not its target, so the stamp describes what
// DeleteFileW would remove.
FileStamp fileStamp(const std::string& path) {
    FileHandle handle(reinterpret_cast<FileHandle::Native>(::CreateFileW(
        widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle || !::GetFileInformationByHandle(nativeHandle(handle.get()), &info)) return {};
    const auto join = [](DWORD high, DWORD low) {
        // Widened before the shift, as a 32-bit value can't be shifted by 32. High 1 and low 2
        // give 4294967298.
        return (static_cast<std::uint64_t>(high) << 32) | low;
    };
    return {info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
            static_cast<std::int64_t>(join(info.nFileSizeHigh, info.nFileSizeLow)),
            static_cast<std::int64_t>(
                join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime))};
}

bool removeFileIfSame(const std::string& path, const FileStamp& stamp) {
    // A negative size matches nothing, even if the path's present stamp is equal to it.
    if (stamp.size < 0 || fileStamp(path) != stamp) return false;
    removeFile(path);
    return true;
}

bool isWritableFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

// Windows names ignore letter case, and one file may have several names: every file in the
// output folder named like an output is compared with the source by its identity.
std::string outputThatIsSource(const std::string& sourcePath, const OutputStem& stem,
                               const OutputNameTest& isOutput) {
    FileId source;
    if (!idOf(sourcePath, source)) return {};
    const std::string folder = outputFolder(stem);
    const OutputStem key{fileNameKey(stem.baseName), fileNameKey(stem.extension)};
    for (const std::string& name : fileNamesIn(folder)) {
        FileId id;
        const std::string nameKey = fileNameKey(name);
        // The name test comes first, so that only files named like outputs are opened. The folder
        // is put straight before the name, so it must be empty or end in a separator.
        if (isOutput(key, nameKey) && idOf(folder + name, id) && id == source)
            return canonicalPath(folder + name);
    }
    return {};
}

// The "*" is appended as it is, so the folder needs its trailing separator. Subfolders are listed
// too, and a failed search gives an empty list.
std::vector<std::string> fileNamesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(widen(folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(narrow(found.cFileName));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

std::string fileNameKey(const std::string& name) {
    return asciiLower(name);
}

// "C:a.adi" gives "a.adi", and a path that ends in a separator gives an empty name.
std::string fileNameOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\:");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace splintra
