/*
 * Builds the English wording for failed file operations from the parts passed in, with no state
 * and no system calls. Some texts are whole messages and others are fragments: Error passes the
 * result of notRegularFileText() or the system's words as the `reason` that the last two functions
 * put after a path.
 */
#include "FileTexts.h"

#include "Errors.h"

namespace splintra {

std::string ioErrorText(FailureKind kind, int code) {
    switch (kind) {
        case FailureKind::NotFound:
            return "File not found";
        case FailureKind::BadName:
            return "Invalid filename";
        case FailureKind::TooManyOpenFiles:
            return "Too many open files";
        case FailureKind::AccessDenied:
            return "File access denied";
        case FailureKind::Other:
            break;
    }
    // Reached for FailureKind::Other, where the number is all that tells one failure from another:
    // code 28 gives "I/O error 28".
    return "I/O error " + std::to_string(code);
}

std::string cannotOpenText(const std::string& path) {
    return "Cannot open file " + path;
}

std::string sourceChangedText(const std::string& path) {
    return path + " changed while it was being divided";
}

std::string checkedSourceChangedText(const std::string& path) {
    return path + " changed while it was being checked";
}

std::string danglingLinkText(const std::string& path) {
    return path + " is a symbolic link that points nowhere";
}

// Has no capital or full stop because it can follow a path and a colon.
std::string notRegularFileText() {
    return "not a regular file";
}

std::string isFolderText(const std::string& path) {
    return path + " is a folder.";
}

std::string isNoRegularFileText(const std::string& path) {
    return path + " is no regular file.";
}

std::string readOnlyFolderText(const std::string& folder, const std::string& reason) {
    return folder + ": " + reason + " (the folder is read-only)";
}

std::string pathReasonText(const std::string& path, const std::string& reason) {
    return path + ": " + reason;
}

}  // namespace splintra
