#pragma once

#include <stdexcept>
#include <string>

namespace splintra {

/// A failed operation on a text file; the message follows the operating system's error code.
class EInOutError : public std::runtime_error {
  public:
    explicit EInOutError(int code);
    /// The errno value that caused the failure.
    int code() const noexcept { return code_; }

  private:
    int code_;
};

/// The source cannot be opened when the run starts: "Cannot open file <path>".
class EFOpenError : public std::runtime_error {
  public:
    explicit EFOpenError(const std::string& path);
};

/// The text an EInOutError carries for an errno value.
std::string ioErrorText(int code);

/// The text of the application's error report for a failure message: a "." is added when the
/// message's last byte sorts after ".", so "Cannot open file x" ends in "." but "... )" does not.
std::string errorReportText(const std::string& message);

}  // namespace splintra
