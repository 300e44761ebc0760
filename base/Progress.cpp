#include "Progress.h"

namespace splintra {

int scaleProgress(std::int64_t position, std::int64_t maximum, int steps) {
    if (maximum <= 0 || position <= 0 || steps <= 0) return 0;
    if (position >= maximum) return steps;
    // position * steps / maximum by long division, one bit of `steps` at a time, so that no
    // product overflows: every remainder stays below maximum < 2^63.
    const auto m = static_cast<std::uint64_t>(maximum);
    const auto p = static_cast<std::uint64_t>(position);
    std::uint64_t quotient = 0, remainder = 0;
    for (int bit = 30; bit >= 0; --bit) {
        quotient <<= 1;
        remainder <<= 1;
        if (remainder >= m) {
            ++quotient;
            remainder -= m;
        }
        if ((steps >> bit) & 1) {
            remainder += p;
            if (remainder >= m) {
                ++quotient;
                remainder -= m;
            }
        }
    }
    return static_cast<int>(quotient);
}

}  // namespace splintra
