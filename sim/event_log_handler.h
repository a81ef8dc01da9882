// Writing an event into the expander's log.
#pragma once

#include "sim/command_handler.h"

namespace vessari::sim {

constexpr std::uint32_t kEventLogStart = 0x6800;
constexpr int kEventLogRecords = 256;

// Puts the first 4 (or 5) bytes of a record into the log at the index RAM 0x0050 holds, completed with
// the expander's number and stamped with its clock (RAM 0x0020), and moves the index on.
void appendLogRecord(ExpanderState& s, std::span<const std::uint8_t> event);

class EventLogHandler final : public CommandHandler {
public:
    bool handles(std::uint8_t command) const override { return command == EXP_CMD_LOG_EVENT; }
    std::vector<std::uint8_t> handle(std::span<const std::uint8_t> data, HandlerContext& context) override;
};

}  // namespace vessari::sim
