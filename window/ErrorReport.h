#pragma once

#include <exception>
#include <string>

namespace splintra::window {

/// What the application's error report shows for a failure that ended a handler.
struct ErrorReport {
    std::string text;    ///< the message, with a "." where it needs one
    std::string detail;  ///< the path and the system's reason, or ""
};

/// The report for a failure: a file operation's gives its path and reason below the text.
ErrorReport errorReportFor(const std::exception& failure);

}  // namespace splintra::window
