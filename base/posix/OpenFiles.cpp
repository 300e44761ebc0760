#include "OpenFiles.h"

#include <sys/resource.h>

#include <algorithm>

namespace splintra {

namespace {

// Kept free for the log, the lock, the standard streams and the replaced files still being
// let go of.
constexpr rlim_t kKeptFree = 48;

}  // namespace

std::size_t openFilesAllowed() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 16;
    const rlim_t wanted = kMostOpenFiles + kKeptFree;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted &&
        (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > limit.rlim_cur)) {
        rlimit raised = limit;
        raised.rlim_cur =
            limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY) return kMostOpenFiles;
    if (limit.rlim_cur <= kKeptFree + 16) return 16;
    return std::min<std::size_t>(kMostOpenFiles,
                                 static_cast<std::size_t>(limit.rlim_cur - kKeptFree));
}

}  // namespace splintra
