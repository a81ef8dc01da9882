// Login with the access code and its change, the pause after a wrong code, session end, restart
// and the device search mode.
#pragma once

#include "sim/command_handler.h"

namespace vessari::sim {

class SessionHandler final : public CommandHandler {
public:
    bool handles(std::uint8_t command) const override;
    bool needsLogin(std::uint8_t command) const override;
    std::vector<std::uint8_t> handle(std::span<const std::uint8_t> data, HandlerContext& context) override;

private:
    static std::vector<std::uint8_t> login(std::span<const std::uint8_t> data, HandlerContext& context);
};

}  // namespace vessari::sim
