/*
 * Clamps each dimension on its own: first to the available area, then up to the minimum.
 */
#include "ui/core/WindowFit.h"

#include <algorithm>

namespace {

int32_t Fit(int32_t wanted, int32_t available, int32_t minimum) {
    // The minimum wins: wanted 900, available 600, minimum 700 gives 700.
    if (available > 0) wanted = std::min(wanted, available);
    return std::max(wanted, minimum);
}

}  // namespace

WindowSize FitWindowSize(WindowSize wanted, WindowSize available, WindowSize minimum) {
    return {Fit(wanted.Width, available.Width, minimum.Width),
            Fit(wanted.Height, available.Height, minimum.Height)};
}
