// Reads and writes of RAM and settings memory.
#pragma once

#include "sim/command_handler.h"

namespace vessari::sim {

class MemoryHandler final : public CommandHandler {
public:
    bool handles(std::uint8_t command) const override;
    std::vector<std::uint8_t> handle(std::span<const std::uint8_t> data, HandlerContext& context) override;
};

}  // namespace vessari::sim
