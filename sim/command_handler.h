// One feature of the simulated expander: the commands it takes and how it answers them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/clock.h"
#include "sim/expander_state.h"

namespace vessari::sim {

struct HandlerContext {
    ExpanderState& state;
    Clock& clock;
};

class CommandHandler {
public:
    virtual ~CommandHandler() = default;
    virtual bool handles(std::uint8_t command) const = 0;
    // Commands an expander takes outside a session (the login).
    virtual bool needsLogin(std::uint8_t /*command*/) const { return true; }
    // The answer's data bytes, status first; `data` is the request's data, command first.
    virtual std::vector<std::uint8_t> handle(std::span<const std::uint8_t> data, HandlerContext& context) = 0;
};

}  // namespace vessari::sim
