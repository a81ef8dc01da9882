// The simulated radio between the CN and the other nodes: the nodes, the requests in flight, the link.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "sim/expander_state.h"
#include "sim/fault_plan.h"
#include "sim/radio_request.h"

namespace vessari::sim {

// Times on the simulator's clock. Guesses: the Parts give only the PC's side (it looks for the
// mailbox to clear within 500 ms, 400 ms for a control request, and for an echo within 6 s).
struct RadioTiming {
    std::uint32_t takeMs = 20;    // the CN takes a request this long after it was written
    std::uint32_t radioMs = 100;  // from taking a request to its echo or answer in the buffer
};

// A node the CN reaches by radio: an expander (1..15) or a router (16..31).
struct RadioNode {
    ExpanderState state;
    FaultPlan faults;
    bool heard = true;  // the CN hears the node: its bit in the link mask, and radio both ways

    // Bytes 2 and 3 of its identity block: the address it answers to.
    std::uint16_t address() const;
};

class RadioNetwork {
public:
    explicit RadioNetwork(RadioTiming timing = {}) : m_timing(timing) {}

    // Setting up and inspecting, under the network's lock. withNode throws std::out_of_range for a
    // number that is not in the network.
    bool addNode(int number, const ExpanderState& state);
    template <class F>
    decltype(auto) withNode(int number, F&& f) {
        std::lock_guard lock(m_mutex);
        return f(m_nodes.at(number));
    }
    // Runs f(node) on the node with this number or at this address when the CN hears it; false when
    // there is no such node or it is out of reach.
    template <class F>
    bool withHeardNode(int number, F&& f) {
        std::lock_guard lock(m_mutex);
        const auto it = m_nodes.find(number);
        if (it == m_nodes.end() || !it->second.heard) return false;
        f(it->second);
        return true;
    }
    template <class F>
    bool withHeardNodeAt(std::uint16_t address, F&& f) {
        int number = 0;
        {
            std::lock_guard lock(m_mutex);
            number = nodeAt(address);
        }
        return withHeardNode(number, std::forward<F>(f));
    }
    RadioTiming timing() const;
    void setTiming(RadioTiming timing);
    // Every request the CN has taken from its mailbox, in order.
    std::vector<MailboxBytes> taken() const;

    // The CN's side, with its state (under the CN's lock).
    // A request taken at `at`: carried to the addressed node when the radio gets it there.
    void carry(const MailboxBytes& request, Routing routing, std::uint64_t at);
    // Applies what has arrived by `now` to the nodes, and their echoes and answers to the CN's buffer.
    void arrive(ExpanderState& cn, std::uint64_t now);
    // The level packets of the nodes whose levels sending is on: one packet a period into the CN's answer
    // buffer with a new radio answer sequence, while no exchange of the PC is under way.
    void sendLevels(ExpanderState& cn, Routing routing, std::uint64_t now);
    // The 16-bit masks of the expanders (the CN's own bit 0 included) and of the routers the CN hears.
    std::uint16_t expanderLinkMask() const;
    std::uint16_t routerLinkMask() const;
    // Dynamic routing: the routing tree over the nodes the CN hears, into the CN's parent table and link
    // block and into every node's link block, which its level packets carry.
    void putRouting(ExpanderState& cn);

private:
    struct InFlight {
        std::uint64_t due = 0;
        int number = 0;
        RadioRequest request;
        Routing routing = Routing::Static;
        bool wrongNumber = false;
    };

    int nodeAt(std::uint16_t address) const;
    MailboxBytes reply(RadioNode& node, const InFlight& packet);
    void deliverCommands(ExpanderState& cn, std::uint64_t now);

    mutable std::mutex m_mutex;
    RadioTiming m_timing;
    std::map<int, RadioNode> m_nodes;
    std::vector<InFlight> m_inFlight;  // by due time
    std::vector<MailboxBytes> m_taken;
    std::uint64_t m_levelsDue = 0;  // no level packet before this time
    std::size_t m_levelsCursor = 0;
};

// Guess: how often the CN puts a node's level packet into its answer buffer, and how long it leaves an
// answer to the PC there before the next one.
constexpr std::uint32_t kLevelsPacketMs = 1000;
constexpr std::uint32_t kAnswerKeptMs = 2000;
constexpr std::uint16_t kRamRadioAnswerSequence = 0x0897;
constexpr std::uint16_t kRamLinkBlock = 0x0BF0;       // a node's marks of its links, 2 bits per node
constexpr std::uint16_t kRamRoutingParents = 0x0EE0;  // the CN's parent of every node, 0xFF for none

}  // namespace vessari::sim
