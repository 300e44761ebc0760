#pragma once

#include <span>
#include <string>

#include "Errors.h"

namespace splintra {

// The platform's error codes in neutral terms, for Texts to word; one file per platform.

/// A system error code that means something in particular.
struct KnownFailure {
    int code;
    FailureKind kind;
};
/// The codes that mean something in particular; any other is FailureKind::Other.
std::span<const KnownFailure> knownFailures();
/// Whether the code, on `path`, says that `path` is a folder.
bool failureIsFolder(int code, const std::string& path);
/// The system's own words for the code, e.g. "No such file or directory".
std::string systemWordsFor(int code);

}  // namespace splintra
