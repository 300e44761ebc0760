// POSIX errno values in neutral terms.

#include "ErrorCodes.h"

#include <cerrno>
#include <cstring>

#include "Errors.h"

namespace splintra {

namespace {

// What each errno value means; any other is FailureKind::Other.
constexpr KnownFailure kKnown[] = {
    {ENOENT, FailureKind::NotFound},         {ENOTDIR, FailureKind::BadName},
    {ENAMETOOLONG, FailureKind::BadName},    {EINVAL, FailureKind::BadName},
    {EMFILE, FailureKind::TooManyOpenFiles}, {ENFILE, FailureKind::TooManyOpenFiles},
    {EACCES, FailureKind::AccessDenied},     {EPERM, FailureKind::AccessDenied},
    {EISDIR, FailureKind::AccessDenied},     {EROFS, FailureKind::AccessDenied},
};

}  // namespace

const int Error::kNotRegularFileCode = EINVAL;

std::span<const KnownFailure> knownFailures() {
    return kKnown;
}

bool failureIsFolder(int code, const std::string&) {
    return code == EISDIR;
}

std::string systemWordsFor(int code) {
    return std::strerror(code);
}

}  // namespace splintra
