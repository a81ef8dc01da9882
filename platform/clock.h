// The one clock interface behind every wait and tick count of the suite.
#pragma once

#include <cstdint>

#include "platform/calendar_time.h"

namespace vessari {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; monotonic.
    virtual std::uint64_t now() = 0;
    virtual void sleep(std::uint32_t ms) = 0;
    // The 32-bit millisecond tick counter the device tables store.
    std::uint32_t tickCount() { return static_cast<std::uint32_t>(now()); }
    // The PC's local date and time (what device clocks are set to).
    virtual CalendarTime localTime() { return currentLocalTime(); }
};

// Real time over std::chrono::steady_clock.
class SystemClock final : public Clock {
public:
    std::uint64_t now() override;
    void sleep(std::uint32_t ms) override;
};

// A process-wide real clock for programs that have no other.
Clock& systemClock();

// A high-resolution counter for seeding (the low 32 bits change every run).
std::uint64_t highResolutionCounter();

}  // namespace vessari
