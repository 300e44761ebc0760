/*
 * Builds the text of a failure from its kind, path and error code, and ends report messages with a
 * period.
 */
#include "Errors.h"

namespace splintra {

namespace {

std::string messageFor(Error::Kind kind, const std::string& path, int code) {
    switch (kind) {
        case Error::Kind::OpenSource:
            return "Cannot open file " + path;
        case Error::Kind::SourceChanged:
            return path + " changed while it was being divided";
        case Error::Kind::DanglingLink:
            return path + " is a symbolic link that points nowhere";
        case Error::Kind::Io:
            break;
    }
    return Error::ioErrorText(code);
}

}  // namespace

// The base class is initialised first, so messageFor reads the path before std::move empties it.
Error::Error(Kind kind, std::string path, int code)
    : std::runtime_error(messageFor(kind, path, code)),
      kind_(kind),
      path_(std::move(path)),
      code_(code) {}

std::string Error::reason() const {
    if (kind_ == Kind::OpenSource && code_ == kNotRegularFileCode) return "not a regular file";
    return systemErrorText(code_);
}

std::string errorReportText(const std::string& message) {
    // Unsigned, so a last byte above 127, as in UTF-8 text, sorts after "." and gets one too.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

}  // namespace splintra
