// Error texts for POSIX errno values.

#include <cerrno>
#include <cstring>

#include "Errors.h"

namespace splintra {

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

}  // namespace splintra
