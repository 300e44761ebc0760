#pragma once

#include <string>

namespace splintra {

enum class FailureKind;

// The words for a failed file operation, whatever the run was doing.

/// The short text of a failed file operation: "File not found", "File access denied", "I/O
/// error 28" (with the system's code).
std::string ioErrorText(FailureKind kind, int code);
/// "Cannot open file <path>".
std::string cannotOpenText(const std::string& path);
/// "<path> changed while it was being divided".
std::string sourceChangedText(const std::string& path);
/// "<path> changed while it was being checked".
std::string checkedSourceChangedText(const std::string& path);
/// "<path> is a symbolic link that points nowhere".
std::string danglingLinkText(const std::string& path);
/// The reason for a source that is no regular file: a FIFO, a device.
std::string notRegularFileText();
/// The lines below a failure's text: "/logs is a folder.", "/logs/A.adi is no regular file.",
/// "/logs: Permission denied (the folder is read-only)", "/logs/A.adi: No such file".
std::string isFolderText(const std::string& path);
std::string isNoRegularFileText(const std::string& path);
std::string readOnlyFolderText(const std::string& folder, const std::string& reason);
std::string pathReasonText(const std::string& path, const std::string& reason);

}  // namespace splintra
