// The simulated expander's RSSI register: before every request it holds a level for the channel its
// settings memory names.
#pragma once

#include "sim/command_handler.h"

namespace vessari::sim {

class RssiHandler final : public CommandHandler {
public:
    bool handles(std::uint8_t /*command*/) const override { return false; }
    std::vector<std::uint8_t> handle(std::span<const std::uint8_t>, HandlerContext&) override { return {}; }
    void tick(HandlerContext& context) override;
};

}  // namespace vessari::sim
