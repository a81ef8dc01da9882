// A virtual clock for tests and the in-process simulator: time moves only when asked.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace vessari {

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(std::uint64_t start = 1000) : m_now(start) {}

    std::uint64_t now() override { return m_now.load(); }

    // Lets every registered peer settle first (a simulator finishes answering what it has
    // received), then advances time; so "wait, then read once" protocols see the answer.
    void sleep(std::uint32_t ms) override;

    void advance(std::uint64_t ms) { m_now.fetch_add(ms); }

    // Local time runs with the virtual time from the calendar time last set (1 Jan 2024 00:00:00 at
    // the start).
    CalendarTime localTime() override;
    void setLocalTime(const CalendarTime& t);

    // Runs the settle hooks without moving time; the serial port does this before a read waits,
    // so a simulator's answer is on the line before the real read time-out starts.
    void settle();

    // Time on the line of `bytes` bytes at `baud` (10 bits a byte), added by the serial port.
    void addLineTime(std::size_t bytes, std::uint32_t baud);

    // A settle hook is run (outside the clock's lock) at the start of every sleep and by settle().
    using SettleHook = std::function<void()>;
    int addSettleHook(SettleHook hook);
    void removeSettleHook(int id);

    // Bytes written so far on a line (named by its device path), per direction. A pty hands bytes
    // to its other side a moment later; with these totals each end can wait until what the other
    // has written has really arrived, however busy the machine is.
    enum class LineDirection { ToDevice, ToPort };
    void addLineBytes(const std::string& line, LineDirection direction, std::size_t bytes);
    std::uint64_t lineBytes(const std::string& line, LineDirection direction) const;
    // A device path can name a new line on the same clock (a pty number comes round again): its server says
    // so, and an end that counted bytes on the line before knows that what it was owed went with the old one.
    void newLine(const std::string& line);
    std::uint64_t lineGeneration(const std::string& line) const;

    // A peer that will act at a later moment (an answer that goes out late) names that moment, so that a
    // read waiting on this clock stops there and sees what the peer does instead of passing over it.
    void addWakeUp(std::uint64_t at);
    // The earliest moment named after now and no later than `until`.
    std::optional<std::uint64_t> nextWakeUp(std::uint64_t until);

private:
    std::atomic<std::uint64_t> m_now;
    std::atomic<std::uint64_t> m_lineMicros{0};
    mutable std::mutex m_mutex;
    std::vector<std::pair<int, SettleHook>> m_hooks;
    int m_nextHookId = 1;
    std::map<std::pair<std::string, LineDirection>, std::uint64_t> m_lineBytes;
    std::map<std::string, std::uint64_t> m_lineGenerations;
    std::multiset<std::uint64_t> m_wakeUps;
    CalendarTime m_calendar{2024, 1, 1, 0, 0, 0};
    std::uint64_t m_calendarSetAt = m_now.load();
};

}  // namespace vessari
