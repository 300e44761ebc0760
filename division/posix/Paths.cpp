#include "Paths.h"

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
// system's; so is /dev/fd/N. A file that truly lies there, such as one in /dev/shm, is its own.
std::string namingPath(const std::string& sourcePath) {
    const auto under = [](const std::string& path, const char* folder) {
        return path.rfind(folder, 0) == 0;
    };
    const std::string real = canonicalPath(sourcePath);
    if (!under(sourcePath, "/dev/") && !under(sourcePath, "/proc/") && !under(real, "/proc/"))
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

bool isWritableFolder(const std::string& path) {
    return ::access(path.c_str(), W_OK | X_OK) == 0;
}

bool isPathSeparator(char c) {
    return c == '/';
}

// A link named like the log may point at one of its own outputs. The folders are compared as
// directories, not as paths, which a bind mount or a second path to one folder would tell apart;
// a hard link is another entry, which an output may replace.
std::string outputThatIsSource(const std::string& sourcePath, const OutputStem& stem,
                               bool grouped) {
    const std::string real = canonicalPath(sourcePath);
    if (real.empty() || !isOutputName(stem, fileNameOf(real), grouped)) return {};
    const std::string parent = real.substr(0, std::max<std::size_t>(real.rfind('/'), 1));
    struct stat source {
    }, output{};
    if (::stat(parent.c_str(), &source) != 0 ||
        ::stat(outputFolder(stem).empty() ? "." : outputFolder(stem).c_str(), &output) != 0)
        return {};
    return source.st_dev == output.st_dev && source.st_ino == output.st_ino ? real : std::string();
}

std::string fileNameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

}  // namespace splintra
