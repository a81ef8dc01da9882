// The expander's clock at RAM 0x0020: it runs with the simulator's clock from what was last put there.
#pragma once

#include <array>
#include <cstdint>

#include "platform/calendar_time.h"
#include "sim/command_handler.h"

namespace vessari::sim {

constexpr std::uint16_t kRamClock = 0x0020;
constexpr int kClockBytes = 6;  // year - 2000, month - 1, day - 1, hour, minute, second

using ClockBytes = std::array<std::uint8_t, kClockBytes>;

ClockBytes clockBytesOf(const CalendarTime& t);
CalendarTime calendarOf(const ClockBytes& bytes);

class ClockHandler final : public CommandHandler {
public:
    // The clock starts at the local time of `clock`.
    ClockHandler(ExpanderMemory& memory, Clock& clock);

    bool handles(std::uint8_t) const override { return false; }
    std::vector<std::uint8_t> handle(std::span<const std::uint8_t>, HandlerContext& context) override {
        return {context.state.status(EXP_ST_DENIED)};
    }
    // Brings RAM 0x0020 up to the time; bytes changed there since (a write) become the new start.
    void tick(HandlerContext& context) override;
    // After a request, so that a clock written by the PC runs on from the time of the write.
    void observe(std::span<const std::uint8_t>, std::span<const std::uint8_t>,
                 HandlerContext& context) override {
        tick(context);
    }

private:
    void show(ExpanderMemory& memory, const CalendarTime& t);

    CalendarTime m_start;
    std::uint64_t m_startedAt = 0;
    ClockBytes m_shown{};
};

}  // namespace vessari::sim
