#pragma once

#include <cstdint>

// A window's outer width and height in pixels.
struct WindowSize {
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const WindowSize&) const = default;
};

// The size the main window opens with: the size from the settings, cut to the area
// that the screen leaves for windows, so that no setting makes a window larger than
// the screen can show; never below the window's minimum. An area of 0 or less (no
// screen known) does not limit.
WindowSize FitWindowSize(WindowSize wanted, WindowSize available, WindowSize minimum);
