#include "LineCount.h"

namespace splintra {

void LineCount::feed(const char* p, std::size_t n) {
    if (n == 0) return;
    if (afterCR_ && p[0] != '\n') {
        ++line_;
        lineStart_ = offset_;
    }
    // Every LF ends a line, and every CR that no LF follows: a sum without branches, which the
    // compiler turns into vector instructions.
    std::int64_t ends = 0;
    for (std::size_t i = 0; i + 1 < n; ++i)
        ends += (p[i] == '\n') | ((p[i] == '\r') & (p[i + 1] != '\n'));
    ends += p[n - 1] == '\n';
    line_ += ends;
    afterCR_ = p[n - 1] == '\r';
    // The last line to end, short of a final CR whose end waits for the next byte.
    for (std::size_t i = afterCR_ ? n - 1 : n; i > 0 && ends > 0; --i) {
        if (p[i - 1] == '\n' || p[i - 1] == '\r') {
            lineStart_ = offset_ + static_cast<std::int64_t>(i);
            break;
        }
    }
    offset_ += static_cast<std::int64_t>(n);
}

}  // namespace splintra
