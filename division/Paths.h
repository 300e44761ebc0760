#pragma once

#include <string>

namespace splintra {

/// `path` with every symbolic link, "." and ".." resolved, as an absolute path; "" when that
/// fails (the file does not exist, a folder cannot be searched).
std::string canonicalPath(const std::string& path);

/// Creates the folder and its parents where missing; throws Error, naming the folder.
void makeFolder(const std::string& path);

/// Whether `path` names a file, or a symbolic link, rather than a folder or nothing.
bool isFileOrLink(const std::string& path);

/// Removes the file (a symbolic link itself, never what it points to); throws Error, naming it.
void removeFile(const std::string& path);

/// Whether files can be made in the folder.
bool isWritableFolder(const std::string& path);

/// The last part of a path: the file's own name.
std::string fileNameOf(const std::string& path);

}  // namespace splintra
