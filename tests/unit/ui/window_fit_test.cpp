/*
 * Checks FitWindowSize. A wanted size is cut down to the available screen, then raised to the
 * minimum, and the minimum wins even over a screen smaller than itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "ui/core/WindowFit.h"

// Lets gtest print a WindowSize as WIDTHxHEIGHT in failure messages. It sits outside the anonymous
// namespace so gtest can find it beside WindowSize.
void PrintTo(const WindowSize& size, std::ostream* out) {
    *out << size.Width << "x" << size.Height;
}

namespace {

TEST(WindowFitTest, TheSettingsSizeIsCutToTheScreenAndKeepsTheMinimum) {
    const WindowSize screen{1920, 1050};
    const WindowSize minimum{409, 140};
    struct Case {
        const char* what;
        WindowSize wanted;
        WindowSize available;
        WindowSize expected;
    };
    // An available size with a side of zero or less counts as unknown, and the wanted size is then
    // left as it is.
    const Case cases[] = {
        {"fits", {500, 300}, screen, {500, 300}},
        {"the screen's own size", {1920, 1050}, screen, {1920, 1050}},
        {"largest height", {500, INT32_MAX}, screen, {500, 1050}},
        {"both far too large", {100000, 100000}, screen, {1920, 1050}},
        {"widest a window can be", {16777215, 300}, screen, {1920, 300}},
        {"below the minimum", {100, 100}, screen, {409, 140}},
        {"negative", {INT32_MIN, -1}, screen, {409, 140}},
        {"a screen smaller than the minimum", {800, 600}, {320, 100}, {409, 140}},
        {"no screen known", {100000, INT32_MAX}, {0, -1}, {100000, INT32_MAX}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FitWindowSize(c.wanted, c.available, minimum), c.expected);
    }
}

}  // namespace
