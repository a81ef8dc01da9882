// Virtual clock: advances on sleep and by line time.
#include "platform/virtual_clock.h"

namespace vessari {

void VirtualClock::sleep(std::uint32_t ms) {
    // The hooks run at the old time and only then does time move, so a peer's answer is already on
    // the line when the sleeper wakes.
    settle();
    advance(ms);
}

CalendarTime VirtualClock::localTime() {
    std::lock_guard lock(m_mutex);
    // Only whole seconds since the last setLocalTime are added: set at 5000 ms and read at 7999 ms
    // gives 2999 / 1000 = 2 seconds.
    return addSeconds(m_calendar, static_cast<std::int64_t>((m_now.load() - m_calendarSetAt) / 1000u));
}

void VirtualClock::setLocalTime(const CalendarTime& t) {
    std::lock_guard lock(m_mutex);
    m_calendar = t;
    m_calendarSetAt = m_now.load();
}

void VirtualClock::settle() {
    // The hooks are copied under the lock and run after it is released, so a hook may call members
    // that take the lock, including adding or removing hooks, without deadlocking.
    std::vector<SettleHook> hooks;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [id, hook] : m_hooks) hooks.push_back(hook);
    }
    for (auto& hook : hooks) hook();
}

void VirtualClock::addLineTime(std::size_t bytes, std::uint32_t baud) {
    // A zero baud rate adds no time instead of dividing by zero.
    if (baud == 0) return;
    // Keep the remainder in microseconds so many short frames add up correctly.
    const std::uint64_t micros = static_cast<std::uint64_t>(bytes) * 10u * 1'000'000u / baud;
    const std::uint64_t total = m_lineMicros.fetch_add(micros) + micros;
    // Only whole milliseconds crossed move the clock: at 9600 baud one byte is 10 * 1'000'000 /
    // 9600 = 1041 µs, and going from 500 to 1541 µs crosses one millisecond, so advance(1).
    const std::uint64_t before = (total - micros) / 1000u;
    const std::uint64_t after = total / 1000u;
    if (after > before) advance(after - before);
}

int VirtualClock::addSettleHook(SettleHook hook) {
    std::lock_guard lock(m_mutex);
    // Ids start at 1 and only grow, so an id names one hook; removing an unknown id changes
    // nothing.
    const int id = m_nextHookId++;
    m_hooks.emplace_back(id, std::move(hook));
    return id;
}

void VirtualClock::removeSettleHook(int id) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_hooks, [id](const auto& entry) { return entry.first == id; });
}

void VirtualClock::addLineBytes(const std::string& line, LineDirection direction, std::size_t bytes) {
    std::lock_guard lock(m_mutex);
    // A line and direction not seen before start from zero.
    m_lineBytes[{line, direction}] += bytes;
}

std::uint64_t VirtualClock::lineBytes(const std::string& line, LineDirection direction) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_lineBytes.find({line, direction});
    return it == m_lineBytes.end() ? 0 : it->second;
}

void VirtualClock::newLine(const std::string& line) {
    std::lock_guard lock(m_mutex);
    // A line never announced reads generation 0; the first newLine makes it 1.
    ++m_lineGenerations[line];
}

std::uint64_t VirtualClock::lineGeneration(const std::string& line) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_lineGenerations.find(line);
    return it == m_lineGenerations.end() ? 0 : it->second;
}

void VirtualClock::addWakeUp(std::uint64_t at) {
    std::lock_guard lock(m_mutex);
    m_wakeUps.insert(at);
}

std::optional<std::uint64_t> VirtualClock::nextWakeUp(std::uint64_t until) {
    std::lock_guard lock(m_mutex);
    // Moments already reached are the settle hooks' business.
    m_wakeUps.erase(m_wakeUps.begin(), m_wakeUps.upper_bound(m_now.load()));
    if (m_wakeUps.empty() || *m_wakeUps.begin() > until) return std::nullopt;
    return *m_wakeUps.begin();
}

}  // namespace vessari
