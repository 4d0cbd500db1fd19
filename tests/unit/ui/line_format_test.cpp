/*
 * Checks FormatPaneLine against a table of cases. The insert-time setting chooses the prefix: 0
 * gives no clock, 1 gives hours and minutes, and 2 gives hours, minutes and seconds. A non-empty
 * addressee adds a second bracketed name after the sender.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/LocalTime.h"
#include "ui/core/LineFormat.h"

namespace {

TEST(LineFormatTest, BuildsPaneLines) {
    SystemTime at;
    at.Year = 2003;
    at.Month = 12;
    at.Day = 14;
    at.Hour = 9;
    at.Minute = 5;
    at.Second = 7;
    struct Case {
        int insertTime;
        const char* name;
        const char* addressee;
        const char* text;
        const char* line;
    };
    // Empty names and empty texts still keep their brackets and the colon, and a line feed in the
    // text passes through unchanged.
    const Case cases[] = {
        {0, "Mira", "", "hello", "(Mira): hello"},
        {1, "Mira", "", "hello", "09:05 (Mira): hello"},
        {2, "Mira", "", "hello", "09:05:07 (Mira): hello"},
        {1, "Mira", "Olek", "hello", "09:05 (Mira)(Olek): hello"},
        {1, "Olek", "*", "hi all", "09:05 (Olek)(*): hi all"},
        {1, "Mira", "", "has connected", "09:05 (Mira): has connected"},
        {0, "", "", "from nobody", "(): from nobody"},
        {0, "Mira", "", "", "(Mira): "},
        {2, "Mira", "", "two\nlines", "09:05:07 (Mira): two\nlines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(FormatPaneLine(c.insertTime, at, c.name, c.addressee, c.text), c.line);
    }
}

}  // namespace
