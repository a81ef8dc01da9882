// Taking mailbox requests in clock order with the radio's arrivals.
#include "sim/mailbox_handler.h"

#include <algorithm>

#include "sim/control_requests.h"
#include "sim/memory_handler.h"

namespace vessari::sim {

std::vector<std::uint8_t> MailboxHandler::handle(std::span<const std::uint8_t> /*data*/,
                                                 HandlerContext& context) {
    return {context.state.status(EXP_ST_DENIED)};
}

void MailboxHandler::observe(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer,
                             HandlerContext& context) {
    const auto write = acceptedRamWrite(request, answer);
    if (!write || kRamCommandMailbox < write->address || kRamCommandMailbox >= write->address + write->count)
        return;
    // A request is there while byte 0 is set; writing byte 0 again makes it a new request.
    if (context.state.memory.ram(kRamCommandMailbox) == 0)
        m_writtenAt.reset();
    else
        m_writtenAt = context.clock.now();
}

void MailboxHandler::tick(HandlerContext& context) {
    const std::uint64_t now = context.clock.now();
    if (m_writtenAt && *m_writtenAt + m_radio->timing().takeMs <= now) {
        const std::uint64_t at = *m_writtenAt + m_radio->timing().takeMs;
        m_writtenAt.reset();
        // What the radio brought before the request was taken lands first.
        m_radio->arrive(context.state, at);
        if (!context.faults.take(Fault::MailboxStuck)) take(context.state, at);
    }
    m_radio->arrive(context.state, now);
    m_radio->sendLevels(context.state, routingOfIdentity(context.state.memory.rom(kRomIdentityBlock + 2)),
                        now);
}

void MailboxHandler::take(ExpanderState& cn, std::uint64_t at) {
    MailboxBytes request{};
    for (std::size_t k = 0; k < request.size(); ++k) request[k] = cn.memory.ram(kRamCommandMailbox + k);
    cn.memory.setRam(kRamCommandMailbox, 0);
    // Guess: the buffer is emptied when a new request is taken, so an old echo is never taken for the
    // new one's.
    const MailboxBytes empty{};
    cn.memory.writeRam(kRamRadioAnswerBuffer, empty);
    const Routing routing = routingOfIdentity(cn.memory.rom(kRomIdentityBlock + 2));
    if (isControlRequest(request)) applyControlRequest(request, routing, cn, *m_radio, m_alone);
    m_radio->carry(request, routing, at);
}

}  // namespace vessari::sim
