/*
 * Turns a failed file operation into an exception holding its kind, path and code, and into the
 * words shown for it. The constructor settles what() once, while reason() and detail() work out
 * their texts from the stored parts when called. FileTexts.h supplies the wording and ErrorCodes.h
 * the platform's meaning of a code.
 */
#include "Errors.h"

#include "ErrorCodes.h"
#include "Paths.h"
#include "FileTexts.h"

namespace splintra {

namespace {

std::string messageFor(Error::Kind kind, const std::string& path, int code) {
    switch (kind) {
        case Error::Kind::OpenSource:
            return cannotOpenText(path);
        case Error::Kind::SourceChanged:
            return sourceChangedText(path);
        case Error::Kind::CheckedSourceChanged:
            return checkedSourceChangedText(path);
        case Error::Kind::DanglingLink:
            return danglingLinkText(path);
        case Error::Kind::Io:
            break;
    }
    return Error::ioErrorText(code);
}

FailureKind failureKindOf(int code) {
    for (const KnownFailure& known : knownFailures())
        if (known.code == code) return known.kind;
    return FailureKind::Other;
}

// The folder that holds `path`: what its last separator leaves, "." when it has none.
std::string folderOf(const std::string& path) {
    std::size_t end = path.size();
    while (end > 0 && !isPathSeparator(path[end - 1])) --end;
    if (end == 0) return ".";
    // "/logs/LOG.adi" stops at end 6 and gives "/logs"; "/LOG.adi" stops at 1, where the separator
    // is kept because it is the folder's whole name.
    return end == 1 ? path.substr(0, 1) : path.substr(0, end - 1);
}

}  // namespace

// The base class is initialised before the members, so messageFor() reads `path` before it is
// moved from.
Error::Error(Kind kind, std::string path, int code)
    : std::runtime_error(messageFor(kind, path, code)),
      kind_(kind),
      path_(std::move(path)),
      code_(code) {}

std::string Error::reason() const {
    if (kind_ == Kind::OpenSource && code_ == kNotRegularFileCode) return notRegularFileText();
    return systemErrorText(code_);
}

std::string Error::detail() const {
    if (kind_ == Kind::SourceChanged || kind_ == Kind::CheckedSourceChanged ||
        kind_ == Kind::DanglingLink)
        return {};
    if (failureIsFolder(code_, path_)) return isFolderText(path_);
    if (kind_ == Kind::OpenSource && code_ == kNotRegularFileCode)
        return isNoRegularFileText(path_);
    // A denied access may come from the file itself, so the folder is blamed only if it proves
    // unwritable at the time of this call.
    if (failureKindOf(code_) == FailureKind::AccessDenied) {
        const std::string folder = folderOf(path_);
        if (!isWritableFolder(folder)) return readOnlyFolderText(folder, reason());
    }
    return pathReasonText(path_, reason());
}

std::string Error::ioErrorText(int code) {
    return splintra::ioErrorText(failureKindOf(code), code);
}

std::string Error::systemErrorText(int code) {
    return systemWordsFor(code);
}

std::string errorReportText(const std::string& message) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, above "." where char is signed.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

}  // namespace splintra
