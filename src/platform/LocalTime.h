#pragma once

// The local wall-clock time, as the program prints it in lines and log headers.
struct SystemTime {
    int Year = 0;
    int Month = 0;  // 1 to 12
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

SystemTime GetLocalTime();
