// Calendar arithmetic over std::chrono's civil calendar.
#include "platform/calendar_time.h"

#include <chrono>
#include <ctime>

namespace vessari {

CalendarTime addSeconds(const CalendarTime& t, std::int64_t seconds) {
    using namespace std::chrono;
    // A month outside 1..12 is read as January, so the calendar date built from it is never
    // invalid.
    const auto month = static_cast<unsigned>(t.month >= 1 && t.month <= 12 ? t.month : 1);
    const sys_days first = year_month_day{year{t.year}, std::chrono::month{month}, std::chrono::day{1}};
    // The day and clock fields are added as durations, so overflow carries on. For example,
    // {2024,1,31,23,59,59} plus 1 second is 2024-01-01, plus 30 days, plus 24 hours, which gives
    // 2024-02-01 00:00:00. A negative `seconds` goes back the same way.
    const auto point = sys_seconds{first} + days{t.day - 1} + hours{t.hour} + minutes{t.minute} +
                       std::chrono::seconds{t.second + seconds};
    // floor rather than a cast, so points before the epoch still split into a day and a
    // non-negative time of day.
    const auto dayPoint = floor<days>(point);
    const year_month_day date{dayPoint};
    const hh_mm_ss clock{point - dayPoint};
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(clock.hours().count()),
            static_cast<int>(clock.minutes().count()),
            static_cast<int>(clock.seconds().count())};
}

CalendarTime currentLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets below.
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace vessari
