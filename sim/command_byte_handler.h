// The wired expander's command bytes for its child devices: written by the PC, cleared once delivered.
#pragma once

#include "sim/command_handler.h"

namespace vessari::sim {

class CommandByteHandler final : public CommandHandler {
public:
    // Takes no command of its own: it watches the RAM writes that the memory feature answers.
    bool handles(std::uint8_t /*command*/) const override { return false; }
    std::vector<std::uint8_t> handle(std::span<const std::uint8_t> data, HandlerContext& context) override;
    void tick(HandlerContext& context) override;
    void observe(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer,
                 HandlerContext& context) override;
};

}  // namespace vessari::sim
