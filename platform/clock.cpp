// Real-time clock.
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace vessari {

std::uint64_t SystemClock::now() {
    using namespace std::chrono;
    // steady_clock does not move when the wall clock is set, so waits measured with it stay true.
    // Its value is truncated to whole milliseconds.
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::sleep(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Clock& systemClock() {
    // The function-local static is built once, on the first call, and C++ makes that thread-safe.
    static SystemClock clock;
    return clock;
}

std::uint64_t highResolutionCounter() {
    using namespace std::chrono;
    // The raw tick count is in the clock's own period, not milliseconds.
    return static_cast<std::uint64_t>(high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace vessari
