#include "Paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "Errors.h"

namespace splintra {

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || isPathSeparator(folder.back())) return folder + name;
    return folder + '/' + name;
}

std::string canonicalPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// /dev/stdin and /proc/self/fd/N are links to the file they stand for, in folders of the
// system's that hold no files of their own; so is /dev/fd/N. A file in /dev/shm is one like any
// other, and so is a link there.
std::string namingPath(const std::string& sourcePath) {
    const auto under = [](const std::string& path, const char* folder) {
        return path.rfind(folder, 0) == 0;
    };
    const std::string real = canonicalPath(sourcePath);
    const bool inDev = under(sourcePath, "/dev/") &&
                       sourcePath.find('/', std::string_view("/dev/").size()) == std::string::npos;
    if (!inDev && !under(sourcePath, "/dev/fd/") && !under(sourcePath, "/proc/") &&
        !under(real, "/proc/"))
        return sourcePath;
    if (!under(real, "/") || under(real, "/proc/") || real.ends_with(" (deleted)")) return {};
    return real;
}

void makeFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (!error) return;
    struct stat link {
    }, target{};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
        ::stat(path.c_str(), &target) != 0)
        throw Error(Error::Kind::DanglingLink, path, 0);
    throw Error(Error::Kind::Io, path, error.value());
}

bool isFileOrLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode));
}

void removeFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw Error(Error::Kind::Io, path, errno);
}

FileStamp fileStamp(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return {};
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool removeFileIfSame(const std::string& path, const FileStamp& stamp) {
    if (stamp.size < 0 || fileStamp(path) != stamp) return false;
    removeFile(path);
    return true;
}

bool isWritableFolder(const std::string& path) {
    return ::access(path.c_str(), W_OK | X_OK) == 0;
}

bool isPathSeparator(char c) {
    return c == '/';
}

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool sameFolder(const std::string& one, const std::string& other) {
    struct stat a {
    }, b{};
    return ::stat(one.c_str(), &a) == 0 && ::stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

}  // namespace

// Replacing an output named like a link on the way from the source path to its file, or like
// that file, would change what the source path reads. The folders are compared as directories,
// not as paths, which a bind mount or a second path to one folder would tell apart; a hard link
// is another entry, which an output may replace.
std::string outputThatIsSource(const std::string& sourcePath, const OutputStem& stem,
                               const OutputNameTest& isOutputNamed) {
    const std::string outputs = outputFolder(stem).empty() ? "." : outputFolder(stem);
    const auto isOutput = [&](const std::string& path) {
        return isOutputNamed(stem, fileNameOf(path)) && sameFolder(folderOf(path), outputs);
    };
    std::string path = sourcePath;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
        if (isOutput(path)) return path;
        std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) break;
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : folderOf(path) + "/" + target;
    }
    const std::string real = canonicalPath(sourcePath);
    return !real.empty() && isOutput(real) ? real : std::string();
}

std::vector<std::string> fileNamesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

std::string fileNameKey(const std::string& name) {
    return name;
}

std::string fileNameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

}  // namespace splintra
