// Command bytes of the wired expander.
#include "sim/command_byte_handler.h"

#include "sim/child_commands.h"
#include "sim/key_block_commands.h"
#include "sim/memory_handler.h"

namespace vessari::sim {

std::vector<std::uint8_t> CommandByteHandler::handle(std::span<const std::uint8_t> /*data*/,
                                                     HandlerContext& context) {
    // handles() is never true for this feature, so a direct call gets only a denied status.
    return {context.state.status(EXP_ST_DENIED)};
}

void CommandByteHandler::tick(HandlerContext& context) {
    // Due deliveries come first; the key-block records are then moved with this expander's state
    // as both source and target.
    deliverDueCommands(context.state, context.clock.now());
    moveKeyBlockRecords(context.state, context.state);
}

void CommandByteHandler::observe(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer,
                                 HandlerContext& context) {
    // Only RAM writes that the memory feature accepted count; other requests and refused writes
    // are ignored.
    const auto write = acceptedRamWrite(request, answer);
    if (!write) return;
    noteCommandWrite(context.state, write->address, write->count, context.clock.now());
}

}  // namespace vessari::sim
