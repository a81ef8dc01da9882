// One feature of the simulated expander: the commands it takes, how it answers them, and what it does
// on its own as time passes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/clock.h"
#include "sim/expander_state.h"
#include "sim/fault_plan.h"

namespace vessari::sim {

struct HandlerContext {
    ExpanderState& state;
    Clock& clock;
    FaultPlan& faults;
};

class CommandHandler {
public:
    virtual ~CommandHandler() = default;
    virtual bool handles(std::uint8_t command) const = 0;
    // Commands an expander takes outside a session (the login).
    virtual bool needsLogin(std::uint8_t /*command*/) const { return true; }
    // The answer's data bytes, status first; `data` is the request's data, command first.
    virtual std::vector<std::uint8_t> handle(std::span<const std::uint8_t> data, HandlerContext& context) = 0;

    // Before every request: what has come due on the clock since the last one.
    virtual void tick(HandlerContext& /*context*/) {}
    // After every answered request, whichever feature answered it.
    virtual void observe(std::span<const std::uint8_t> /*request*/, std::span<const std::uint8_t> /*answer*/,
                         HandlerContext& /*context*/) {}
};

}  // namespace vessari::sim
