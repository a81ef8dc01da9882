// Writing an event into the expander's log.
#pragma once

#include "sim/command_handler.h"

namespace vessari::sim {

constexpr std::uint32_t kEventLogStart = 0x6800;
constexpr int kEventLogRecords = 256;

class EventLogHandler final : public CommandHandler {
public:
    bool handles(std::uint8_t command) const override { return command == EXP_CMD_LOG_EVENT; }
    std::vector<std::uint8_t> handle(std::span<const std::uint8_t> data, HandlerContext& context) override;
};

}  // namespace vessari::sim
