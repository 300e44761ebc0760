/*
 * Turns a caught exception into the message and detail that the window's error report shows.
 */
#include "ErrorReport.h"

#include "Errors.h"

namespace splintra::window {

ErrorReport errorReportFor(const std::exception& failure) {
    ErrorReport report{errorReportText(failure.what()), {}};
    // Any other exception type leaves detail empty.
    if (const auto* error = dynamic_cast<const Error*>(&failure)) report.detail = error->detail();
    return report;
}

}  // namespace splintra::window
