// The CN's link masks: which expanders (RAM 0x00BC) and routers (RAM 0x0BFC) it hears; in dynamic routing
// also its routing tree (RAM 0x0EE0) and link blocks (RAM 0x0BF0).
#pragma once

#include <memory>

#include "sim/command_handler.h"
#include "sim/radio_network.h"

namespace vessari::sim {

class LinkMaskHandler final : public CommandHandler {
public:
    explicit LinkMaskHandler(std::shared_ptr<RadioNetwork> radio) : m_radio(std::move(radio)) {}

    // Takes no command of its own: the PC reads the masks with the memory commands.
    bool handles(std::uint8_t /*command*/) const override { return false; }
    std::vector<std::uint8_t> handle(std::span<const std::uint8_t> data, HandlerContext& context) override;
    void tick(HandlerContext& context) override;

private:
    std::shared_ptr<RadioNetwork> m_radio;
};

}  // namespace vessari::sim
