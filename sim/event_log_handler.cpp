// The log event command: the record goes to the next slot of the event log.
#include "sim/event_log_handler.h"

#include <array>

namespace vessari::sim {

std::vector<std::uint8_t> EventLogHandler::handle(std::span<const std::uint8_t> data,
                                                  HandlerContext& context) {
    ExpanderState& s = context.state;
    const auto event = data.subspan(1);
    if (event.size() != 4 && event.size() != 5) return {s.status(EXP_ST_DENIED)};
    // Guess: the expander completes the record with its own number in byte 4 (unless the PC sent
    // byte 4) and leaves the time bytes zero; it writes at the index RAM 0x0050 holds and moves it on.
    std::array<std::uint8_t, 8> record{};
    std::copy(event.begin(), event.end(), record.begin());
    if (event.size() == 4) record[4] = static_cast<std::uint8_t>(s.number() << 4);
    const std::uint8_t index = s.memory.ram(kRamNextEventIndex);
    s.memory.writeRom(kEventLogStart + 8u * index, record);
    s.memory.setRam(kRamNextEventIndex, static_cast<std::uint8_t>((index + 1) % kEventLogRecords));
    return {s.status(EXP_ST_OK)};
}

}  // namespace vessari::sim
