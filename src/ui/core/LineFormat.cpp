/*
 * Builds one pane line; insertTime 0 gives no stamp, 2 hours, minutes and seconds, any other value
 * hours and minutes.
 */
#include "ui/core/LineFormat.h"

#include <cstdio>

std::string FormatPaneLine(int insertTime, const SystemTime& now, const std::string& name,
                           const std::string& addressee, const std::string& text) {
    std::string line;
    if (insertTime != 0) {
        char stamp[32];
        if (insertTime == 2) {
            std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", now.Hour, now.Minute, now.Second);
        } else {
            std::snprintf(stamp, sizeof stamp, "%02d:%02d ", now.Hour, now.Minute);
        }
        line = stamp;
    }
    // Example: insertTime 1 at 9:05, name Ann, no addressee, text hi gives "09:05 (Ann): hi".
    line += "(" + name + ")";
    if (!addressee.empty()) line += "(" + addressee + ")";
    line += ": ";
    line += text;
    return line;
}
