// Durations as the program writes them.
#include "core/model/format_duration.h"

#include <cstdio>

namespace vessari {

// Renders a second count as hours, minutes and seconds and omits leading zero units. The short
// form drops the seconds only when hours are shown. For 3725 s: m = 62, h = 1, minutes = 2, s = 5.
std::string FormatDuration(std::uint32_t seconds, bool shortForm) {
    const std::uint32_t m = seconds / 60;
    const std::uint32_t h = m / 60;
    const std::uint32_t minutes = m % 60;
    const std::uint32_t s = seconds % 60;
    char text[64];
    if (h > 0) {
        if (shortForm) {
            std::snprintf(text, sizeof text, "%uh%u'", h, minutes);
        } else {
            std::snprintf(text, sizeof text, "%uh%u'%u''", h, minutes, s);
        }
    } else if (m > 0) {
        std::snprintf(text, sizeof text, "%u'%u''", m, s);
    } else {
        std::snprintf(text, sizeof text, "%u''", seconds);
    }
    return text;
}

}  // namespace vessari
