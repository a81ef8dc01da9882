// The log event command: the record goes to the next slot of the event log.
#include "sim/event_log_handler.h"

#include <array>

#include "sim/clock_handler.h"

namespace vessari::sim {

void appendLogRecord(ExpanderState& s, std::span<const std::uint8_t> event) {
    // Guess: the expander completes the record with its own number in byte 4 (unless the PC sent byte 4)
    // and its clock's month, day, hour, minute and second in the record's time bits.
    std::array<std::uint8_t, 8> record{};
    std::copy(event.begin(), event.end(), record.begin());
    const auto ram = [&](int i) { return s.memory.ram(kRamClock + i); };
    const int hour = ram(3) & 0x1F;
    const std::uint8_t expander =
        event.size() > 4 ? event[4] & 0xF0 : static_cast<std::uint8_t>(s.number() << 4);
    record[4] = static_cast<std::uint8_t>(expander | (ram(1) & 0x0F));
    record[5] = static_cast<std::uint8_t>((ram(2) & 0x1F) << 3 | hour >> 2);
    record[6] = static_cast<std::uint8_t>((hour & 3) << 6 | (ram(4) & 0x3F));
    record[7] = static_cast<std::uint8_t>(ram(5) & 0x3F);
    const std::uint8_t index = s.memory.ram(kRamNextEventIndex);
    s.memory.writeRom(kEventLogStart + 8u * index, record);
    s.memory.setRam(kRamNextEventIndex, static_cast<std::uint8_t>((index + 1) % kEventLogRecords));
}

std::vector<std::uint8_t> EventLogHandler::handle(std::span<const std::uint8_t> data,
                                                  HandlerContext& context) {
    ExpanderState& s = context.state;
    const auto event = data.subspan(1);
    if (event.size() != 4 && event.size() != 5) return {s.status(EXP_ST_DENIED)};
    appendLogRecord(s, event);
    return {s.status(EXP_ST_OK)};
}

}  // namespace vessari::sim
