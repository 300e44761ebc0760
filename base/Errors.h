#pragma once

#include <stdexcept>
#include <string>

namespace splintra {

/// What a failure means, in the terms of every platform.
enum class FailureKind { NotFound, BadName, TooManyOpenFiles, AccessDenied, Other };

/// A failed file operation: what failed, on which file, with the system's error code.
/// what() is the window's text; each host chooses its own words from the parts.
class Error : public std::runtime_error {
  public:
    enum class Kind {
        OpenSource,  ///< the source cannot be opened: "Cannot open file <path>"
        Io,          ///< any other operation failed: the text for the code, e.g. "File not found"
        /// the source's size or modification time changed during the run: "<path> changed
        /// while it was being divided"; no code
        SourceChanged,
        /// the same, while the source was being checked: "<path> changed while it was being
        /// checked"; no code
        CheckedSourceChanged,
        /// a folder to make is a symbolic link to nothing: "<path> is a symbolic link that points
        /// nowhere"; no code
        DanglingLink,
    };

    Error(Kind kind, std::string path, int code);

    /// The code of Kind::OpenSource for a source that is no regular file: a FIFO, a device.
    static const int kNotRegularFileCode;

    Kind kind() const noexcept { return kind_; }
    /// The file the operation was on.
    const std::string& path() const noexcept { return path_; }
    /// The system's error code (errno on POSIX).
    int code() const noexcept { return code_; }
    /// The system's own words for the code, e.g. "No such file or directory"; "not a regular
    /// file" for kNotRegularFileCode.
    std::string reason() const;
    /// The path and the reason in words, for a line below what(): "/logs is a folder.",
    /// "/logs/LOG.adi: No such file or directory", "/logs: Permission denied (the folder is
    /// read-only)"; "" when what() says it all.
    std::string detail() const;

    /// The short text for an error code: "File not found", "File access denied", "I/O error 28".
    static std::string ioErrorText(int code);
    /// The system's own words for an error code.
    static std::string systemErrorText(int code);

  private:
    Kind kind_;
    std::string path_;
    int code_;
};

/// The text of the window's error report for a failure message: a "." is added when the
/// message's last byte sorts after ".", so "Cannot open file x" ends in "." but "... )" does not.
std::string errorReportText(const std::string& message);

}  // namespace splintra
