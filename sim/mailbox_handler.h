// The CN's command mailbox: it takes the request the PC wrote, hands it to the radio, and keeps the
// echo or answer in its radio answer buffer.
#pragma once

#include <memory>
#include <optional>

#include "sim/command_handler.h"
#include "sim/radio_network.h"

namespace vessari::sim {

class MailboxHandler final : public CommandHandler {
public:
    // `alone`: the expander is the CN of no network (see applyControlRequest).
    explicit MailboxHandler(std::shared_ptr<RadioNetwork> radio, bool alone = false)
        : m_radio(std::move(radio)), m_alone(alone) {}

    // Takes no command of its own: the PC writes and reads the mailbox with the memory commands.
    bool handles(std::uint8_t /*command*/) const override { return false; }
    std::vector<std::uint8_t> handle(std::span<const std::uint8_t> data, HandlerContext& context) override;
    void tick(HandlerContext& context) override;
    void observe(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer,
                 HandlerContext& context) override;

private:
    void take(ExpanderState& cn, std::uint64_t at);

    std::shared_ptr<RadioNetwork> m_radio;
    bool m_alone;
    std::optional<std::uint64_t> m_writtenAt;  // a request waits in the mailbox since then
};

}  // namespace vessari::sim
