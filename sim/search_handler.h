// The device search of the expander on the line: a device offered to it answers some time after the search
// starts.
#pragma once

#include "sim/command_handler.h"

namespace vessari::sim {

class SearchHandler final : public CommandHandler {
public:
    // Takes no command of its own: the session feature answers the search commands.
    bool handles(std::uint8_t /*command*/) const override { return false; }
    std::vector<std::uint8_t> handle(std::span<const std::uint8_t> data, HandlerContext& context) override;
    void tick(HandlerContext& context) override;
    void observe(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer,
                 HandlerContext& context) override;
};

}  // namespace vessari::sim
