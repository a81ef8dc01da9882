// Link masks and the routing tree kept up to date before every request.
#include "sim/link_mask_handler.h"

#include "sim/radio_request.h"

namespace vessari::sim {
namespace {

// First byte nodes 0..7, second byte 8..15.
void putMask(ExpanderMemory& memory, std::uint16_t address, std::uint16_t mask) {
    memory.setRam(address, static_cast<std::uint8_t>(mask & 0xFF));
    memory.setRam(address + 1u, static_cast<std::uint8_t>(mask >> 8));
}

}  // namespace

std::vector<std::uint8_t> LinkMaskHandler::handle(std::span<const std::uint8_t> /*data*/,
                                                  HandlerContext& context) {
    return {context.state.status(EXP_ST_DENIED)};
}

void LinkMaskHandler::tick(HandlerContext& context) {
    putMask(context.state.memory, kRamLinkMask, m_radio->expanderLinkMask());
    putMask(context.state.memory, kRamRouterLinkMask, m_radio->routerLinkMask());
    if (routingOfIdentity(context.state.memory.rom(kRomIdentityBlock + 2)) == Routing::Dynamic)
        m_radio->putRouting(context.state);
}

}  // namespace vessari::sim
