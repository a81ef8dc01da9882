// Setting up the simulated network: the CN's identity and address table, and the other nodes.
#include "sim/sim_network.h"

#include "core/model/system_model.h"
#include "sim/link_mask_handler.h"
#include "sim/mailbox_handler.h"

namespace vessari::sim {
namespace {

constexpr std::uint16_t kMaxStaticAddress = 0x3FF;

// Bytes 0-3 and 6 of the identity block: system code, address (as bytes 2 and 3 of a static-routing
// node; a dynamic-routing node's address >> 2 is 0x20 | number) and number.
void putIdentity(ExpanderState& s, std::uint16_t systemCode, std::uint16_t address, int number) {
    s.setSystemCode(systemCode);
    s.memory.setRom(kRomIdentityBlock + 2, static_cast<std::uint8_t>(address >> 2));
    s.memory.setRom(kRomIdentityBlock + 3, static_cast<std::uint8_t>((address & 3) << 6));
    s.setNumber(number);
}

}  // namespace

void addLoneMailbox(ExpanderSim& cn) {
    cn.addHandler(std::make_unique<MailboxHandler>(std::make_shared<RadioNetwork>(), true));
}

SimNetwork::SimNetwork(ExpanderSim& cn, Routing routing, std::uint16_t systemCode, RadioTiming timing)
    : m_cn(cn),
      m_routing(routing),
      m_systemCode(systemCode),
      m_radio(std::make_shared<RadioNetwork>(timing)) {
    const std::uint16_t address =
        routing == Routing::Dynamic ? static_cast<std::uint16_t>(dynamicAddress(0)) : 0;
    m_cn.withState([&](ExpanderState& s) { putIdentity(s, systemCode, address, 0); });
    m_cn.addHandler(std::make_unique<MailboxHandler>(m_radio));
    m_cn.addHandler(std::make_unique<LinkMaskHandler>(m_radio));
}

bool SimNetwork::addExpander(int number, std::uint16_t address, std::uint8_t identity) {
    if (number < 1 || number >= kExpanderCount) return false;
    if (m_routing == Routing::Dynamic) address = static_cast<std::uint16_t>(dynamicAddress(number));
    if (address == 0 || address > kMaxStaticAddress) return false;
    if (!addNode(number, address, identity)) return false;
    // The CN's address table: static routing both address bytes, dynamic routing byte 0 = 0x20 | number
    // (byte 1 belongs to the router of the same number).
    const std::uint32_t entry = kRomExpanderAddressTable + 2u * static_cast<std::uint32_t>(number);
    m_cn.withState([&](ExpanderState& s) {
        s.memory.setRom(entry, static_cast<std::uint8_t>(address >> 2));
        if (m_routing == Routing::Static)
            s.memory.setRom(entry + 1, static_cast<std::uint8_t>((address & 3) << 6));
    });
    return true;
}

bool SimNetwork::addRouter(int router, std::uint8_t identity) {
    if (m_routing != Routing::Dynamic || router < 0 || router >= kRouterCount) return false;
    const int number = kExpanderCount + router;
    const auto address = static_cast<std::uint16_t>(dynamicAddress(number));
    if (!addNode(number, address, identity)) return false;
    // Its address byte goes to byte 1 of the table's entry r.
    const std::uint32_t entry = kRomExpanderAddressTable + 2u * static_cast<std::uint32_t>(router) + 1u;
    m_cn.withState(
        [&](ExpanderState& s) { s.memory.setRom(entry, static_cast<std::uint8_t>(address >> 2)); });
    return true;
}

// Guess: a node hears its devices, its children and the channel at middling levels that differ a little
// from device to device, so that what it reports can be told apart.
void SimNetwork::putLevels(ExpanderState& state, int number) {
    for (int a = 1; a < kDeviceSlots; ++a)
        state.memory.setRam(static_cast<std::uint32_t>(0x0500 + a),
                            static_cast<std::uint8_t>(12 + (a * 5 + number * 3) % 24));
    state.memory.setRam(0x0670, 8);  // noise
    for (std::uint32_t b = 0; b < 3; ++b) {
        state.memory.setRam(0x0671 + b, static_cast<std::uint8_t>(20 + 4 * b));
        state.memory.setRam(0x03C1 + b, static_cast<std::uint8_t>(5 + b));  // in units of 4
    }
}

bool SimNetwork::addNode(int number, std::uint16_t address, std::uint8_t identity) {
    ExpanderState state;
    state.setIdentity(identity);
    putIdentity(state, m_systemCode, address, number);
    putLevels(state, number);
    return m_radio->addNode(number, state);
}

void SimNetwork::setHeard(int number, bool heard) {
    m_radio->withNode(number, [&](RadioNode& node) { node.heard = heard; });
}

void SimNetwork::injectFault(int number, Fault fault, int count) {
    if (number == 0) {
        m_cn.injectFault(fault, count);
        return;
    }
    m_radio->withNode(number, [&](RadioNode& node) { node.faults.inject(fault, count); });
}

}  // namespace vessari::sim
