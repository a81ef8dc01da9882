// A simulated radio network: the expander wired to the PC becomes its central node (CN), and the
// other expanders and routers are reached through the CN's mailbox.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/expander_sim.h"
#include "sim/radio_network.h"

namespace vessari::sim {

// A node as if programmed through its own port once: a TMEK with two antennae and firmware 8.
constexpr std::uint8_t kNodeIdentity = 0x58;

// The expander alone on its line, of no network, as the CN it stands for: it takes the requests of its
// command mailbox and acts on the control requests addressed to itself; nothing else hears the radio.
void addLoneMailbox(ExpanderSim& cn);

class SimNetwork {
public:
    // Makes `cn` the CN of a network in `routing`: its identity block carries `systemCode`, number 0
    // and the routing mode, and it gets the mailbox and link-mask features. `cn` must outlive this
    // object; the features keep the radio alive as long as `cn` needs it.
    SimNetwork(ExpanderSim& cn, Routing routing, std::uint16_t systemCode, RadioTiming timing = {});

    Routing routing() const { return m_routing; }

    // Expander `number` (1..15) at topology `address` in static routing (not 0, which is the CN's),
    // at 0x80 | number << 2 in dynamic routing (`address` is not used). The node's identity block
    // holds the CN's system code, its address and number; the CN's address table names it and the CN
    // hears it. False when the number or address is not possible or already taken.
    bool addExpander(int number, std::uint16_t address = 0, std::uint8_t identity = kNodeIdentity);
    // Router `router` (0..15, node number 16 + router), dynamic routing only.
    bool addRouter(int router, std::uint8_t identity = kNodeIdentity);

    // A node's state (memory, access code, ...) under the network's lock: number 1..15 or 16..31.
    template <class F>
    decltype(auto) withNode(int number, F&& f) {
        return m_radio->withNode(number, [&](RadioNode& node) { return f(node.state); });
    }
    // Whether the CN hears the node (its link-mask bit; radio both ways).
    void setHeard(int number, bool heard);
    // A radio fault of a node, or with number 0 of the CN (Fault::MailboxStuck).
    void injectFault(int number, Fault fault, int count = FaultPlan::kAlways);
    void setTiming(RadioTiming timing) { m_radio->setTiming(timing); }
    // Every request the CN has taken from its mailbox, in order.
    std::vector<MailboxBytes> taken() const { return m_radio->taken(); }

private:
    bool addNode(int number, std::uint16_t address, std::uint8_t identity);
    static void putLevels(ExpanderState& state, int number);

    ExpanderSim& m_cn;
    Routing m_routing;
    std::uint16_t m_systemCode;
    std::shared_ptr<RadioNetwork> m_radio;
};

}  // namespace vessari::sim
