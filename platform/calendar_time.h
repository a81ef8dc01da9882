// Calendar time (local wall-clock date and time) and the arithmetic the device clocks need.
#pragma once

#include <cstdint>

namespace vessari {

struct CalendarTime {
    int year = 2000;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const CalendarTime&) const = default;
};

// The time `seconds` later (or earlier); a day past the month's end counts on into the next month.
CalendarTime addSeconds(const CalendarTime& t, std::int64_t seconds);

// The machine's local time now.
CalendarTime currentLocalTime();

}  // namespace vessari
