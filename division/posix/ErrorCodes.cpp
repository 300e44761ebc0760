// Error texts for POSIX errno values.

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Errors.h"
#include "Paths.h"

namespace splintra {

// InputFile::open throws EINVAL for a source that is neither a regular file nor a folder, and
// detail() recognises that case by this constant, so the two must stay equal.
const int Error::kNotRegularFileCode = EINVAL;

std::string Error::ioErrorText(int code) {
    switch (code) {
        case ENOENT:
            return "File not found";
        case ENOTDIR:
        case ENAMETOOLONG:
        case EINVAL:
            return "Invalid filename";
        case EMFILE:
        case ENFILE:
            return "Too many open files";
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return "File access denied";
        default:
            return "I/O error " + std::to_string(code);
    }
}

std::string Error::systemErrorText(int code) {
    return std::strerror(code);
}

std::string Error::detail() const {
    if (kind_ == Kind::SourceChanged || kind_ == Kind::DanglingLink) return {};
    if (code_ == EISDIR) return path_ + " is a folder.";
    // The kind is tested too, because EINVAL under another kind says nothing about the type of the
    // source.
    if (kind_ == Kind::OpenSource && code_ == kNotRegularFileCode)
        return path_ + " is no regular file.";
    if (code_ == EACCES || code_ == EPERM || code_ == EROFS) {
        const std::size_t slash = path_.rfind('/');
        // For "out/a.adi" the folder is "out". For "/a.adi" the slash is at 0, and the max keeps
        // one character, giving "/" instead of an empty path.
        const std::string folder =
            slash == std::string::npos ? "." : path_.substr(0, std::max<std::size_t>(slash, 1));
        // When the folder is writable it is not to blame, and the general text below names the
        // file itself.
        if (!isWritableFolder(folder))
            return folder + ": " + reason() + " (the folder is read-only)";
    }
    return path_ + ": " + reason();
}

}  // namespace splintra
