// The simulated expander's running clock.
#include "sim/clock_handler.h"

namespace vessari::sim {

ClockBytes clockBytesOf(const CalendarTime& t) {
    // Example: 2024-01-01 gives year 24, month 0 and day 0; years past 2099 wrap through % 100.
    return {static_cast<std::uint8_t>((t.year - 2000) % 100),
            static_cast<std::uint8_t>(t.month - 1),
            static_cast<std::uint8_t>(t.day - 1),
            static_cast<std::uint8_t>(t.hour),
            static_cast<std::uint8_t>(t.minute),
            static_cast<std::uint8_t>(t.second)};
}

CalendarTime calendarOf(const ClockBytes& b) {
    // Guess: an expander takes out-of-range fields as they come and counts on from them.
    return {2000 + b[0], b[1] % 12 + 1, b[2] + 1, b[3], b[4], b[5]};
}

ClockHandler::ClockHandler(ExpanderMemory& memory, Clock& clock)
    : m_start(clock.localTime()), m_startedAt(clock.now()) {
    show(memory, m_start);
}

void ClockHandler::show(ExpanderMemory& memory, const CalendarTime& t) {
    m_shown = clockBytesOf(t);
    memory.writeRam(kRamClock, m_shown);
}

void ClockHandler::tick(HandlerContext& context) {
    ExpanderMemory& memory = context.state.memory;
    const std::uint64_t now = context.clock.now();
    ClockBytes current{};
    for (int i = 0; i < kClockBytes; ++i) current[i] = memory.ram(kRamClock + i);
    // Any difference from what was last written counts as an outside write, and that time becomes
    // the new start from now.
    if (current != m_shown) {
        m_start = calendarOf(current);
        m_startedAt = now;
    }
    // Whole seconds only: 2500 ms after the start shows the start plus 2 seconds.
    show(memory, addSeconds(m_start, static_cast<std::int64_t>((now - m_startedAt) / 1000u)));
}

}  // namespace vessari::sim
