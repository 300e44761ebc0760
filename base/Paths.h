#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Naming.h"

namespace splintra {

/// Whether the byte separates a path's parts: "/" on POSIX; "/", "\\" and ":" on Windows.
bool isPathSeparator(char c);

/// `name` in `folder`, joined by the platform's separator ("\\" on Windows, which names such as
/// "\\?\C:\\logs" need) unless the folder ends in one.
std::string joinPath(const std::string& folder, const std::string& name);

/// `path` with every symbolic link, "." and ".." resolved, as an absolute path; "" when that
/// fails (the file does not exist, a folder cannot be searched).
std::string canonicalPath(const std::string& path);

/// The path that outputs are named after: the source's own, or, for a source reached through
/// /dev or /proc (/dev/stdin, /proc/self/fd/3), the real file it stands for; "" when it stands
/// for none (a file since removed).
std::string namingPath(const std::string& sourcePath);

/// Creates the folder and its parents where missing; throws Error, naming the folder. A
/// symbolic link there that points nowhere is Error::Kind::DanglingLink.
void makeFolder(const std::string& path);

/// Whether `path` names a file, or a symbolic link, rather than a folder or nothing.
bool isFileOrLink(const std::string& path);

/// Removes the file (a symbolic link itself, never what it points to); throws Error, naming it.
void removeFile(const std::string& path);

/// What tells one file from another and from itself changed: its identity on its volume, its
/// size and its modification time (of a symbolic link itself).
struct FileStamp {
    std::uint64_t volume = 0, index = 0;
    std::int64_t size = -1, modified = 0;
    bool operator==(const FileStamp&) const = default;
};
/// The stamp of the file at `path`; size -1 when there is none.
FileStamp fileStamp(const std::string& path);
/// Removes the file only while it is the one `stamp` was taken of; whether it did.
bool removeFileIfSame(const std::string& path, const FileStamp& stamp);

/// Whether files can be made in the folder.
bool isWritableFolder(const std::string& path);

/// Whether a file called `name` in the output folder may be one of a run's outputs, named after
/// `stem`; both as the platform compares names (see fileNameKey).
using OutputNameTest = std::function<bool(const OutputStem& stem, const std::string& name)>;
/// What replacing one of the outputs the run may write (those `isOutput` names) would change
/// the source through: a link on the way from `sourcePath` to its file, or that file's real
/// path; "" when none is one.
std::string outputThatIsSource(const std::string& sourcePath, const OutputStem& stem,
                               const OutputNameTest& isOutput);

/// The names in `folder`, as outputFolder() gives it ("" for the current one), "." and ".."
/// among them; none when it cannot be read.
std::vector<std::string> fileNamesIn(const std::string& folder);
/// A file name as the platform compares names: itself on POSIX, ASCII letters in lower case on
/// Windows.
std::string fileNameKey(const std::string& name);

/// The last part of a path: the file's own name.
std::string fileNameOf(const std::string& path);

}  // namespace splintra
