// Requests carried by the simulated radio, and the nodes' echoes and answers.
#include "sim/radio_network.h"

#include <algorithm>

#include "core/model/system_model.h"
#include "sim/child_commands.h"
#include "sim/key_block_commands.h"
#include "sim/routing_tree.h"

namespace vessari::sim {
namespace {

// Returned by nodeAt when no node has the address; addNode only accepts numbers from 1 up, so it
// cannot clash with a real node.
constexpr int kNoNode = -1;

// Guess: a node stores the bytes of a packet that lie in its memory and drops the others; the echo
// still confirms that the packet arrived.
void writeNodeMemory(ExpanderMemory& memory, std::uint32_t address, std::span<const std::uint8_t> bytes) {
    // Addresses below kRomStart go to RAM, bounded by kRamEnd; any other goes to ROM, bounded by
    // this memory's romEnd.
    const bool ram = address < kRomStart;
    const std::uint32_t end = ram ? kRamEnd : memory.romEnd();
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const std::uint32_t a = address + static_cast<std::uint32_t>(k);
        // Bytes past the end are dropped, not wrapped: four bytes written at kRamEnd - 2 store
        // only the first two.
        if (a >= end) break;
        ram ? memory.setRam(a, bytes[k]) : memory.setRom(a, bytes[k]);
    }
}

// Guess: bytes beyond the node's memory read as 0.
PacketBytes readNodeMemory(const ExpanderMemory& memory, std::uint32_t address) {
    const bool ram = address < kRomStart;
    const std::uint32_t end = ram ? kRamEnd : memory.romEnd();
    // Zero-filled, so whatever lies past the end of the memory stays 0 in the packet.
    PacketBytes out{};
    for (std::size_t k = 0; k < out.size(); ++k) {
        const std::uint32_t a = address + static_cast<std::uint32_t>(k);
        if (a >= end) break;
        out[k] = ram ? memory.ram(a) : memory.rom(a);
    }
    return out;
}

IdentityBlock identityOf(const ExpanderMemory& memory) {
    IdentityBlock block{};
    for (std::size_t k = 0; k < block.size(); ++k) block[k] = memory.rom(kRomIdentityBlock + k);
    return block;
}

// Bit k is set for a heard node numbered first + k, so only kExpanderCount numbers fit; with first
// 0, heard nodes 2 and 5 give 0x24.
std::uint16_t maskOf(const std::map<int, RadioNode>& nodes, int first) {
    std::uint16_t mask = 0;
    for (const auto& [number, node] : nodes) {
        if (node.heard && number >= first && number < first + kExpanderCount)
            mask = static_cast<std::uint16_t>(mask | 1u << (number - first));
    }
    return mask;
}

}  // namespace

std::uint16_t RadioNode::address() const {
    const std::uint8_t b2 = state.memory.rom(kRomIdentityBlock + 2);
    const std::uint8_t b3 = state.memory.rom(kRomIdentityBlock + 3);
    // Ten bits: all of byte 2 above the top two bits of byte 3, so b2 0x12 and b3 0xC0 give 0x4B.
    return static_cast<std::uint16_t>(b2 << 2 | b3 >> 6);
}

bool RadioNetwork::addNode(int number, const ExpanderState& state) {
    std::lock_guard lock(m_mutex);
    // Rejects numbers outside the range, a second node with an address already taken (nodeAt then
    // stays unambiguous) and, through try_emplace, a number already present.
    if (number < 1 || number >= kExpanderCount + kRouterCount) return false;
    RadioNode node{state};
    if (nodeAt(node.address()) != kNoNode) return false;
    return m_nodes.try_emplace(number, std::move(node)).second;
}

RadioTiming RadioNetwork::timing() const {
    std::lock_guard lock(m_mutex);
    return m_timing;
}

void RadioNetwork::setTiming(RadioTiming timing) {
    std::lock_guard lock(m_mutex);
    m_timing = timing;
}

std::vector<MailboxBytes> RadioNetwork::taken() const {
    std::lock_guard lock(m_mutex);
    return m_taken;
}

// Linear scan; callers hold m_mutex.
int RadioNetwork::nodeAt(std::uint16_t address) const {
    for (const auto& [number, node] : m_nodes) {
        if (node.address() == address) return number;
    }
    return kNoNode;
}

void RadioNetwork::carry(const MailboxBytes& bytes, Routing routing, std::uint64_t at) {
    std::lock_guard lock(m_mutex);
    // Every taken request is recorded, even one that is then dropped for its kind, an unknown
    // target or an unheard node.
    m_taken.push_back(bytes);
    const RadioRequest request = parseMailbox(bytes, routing);
    if (request.kind == RadioRequest::Kind::Other || !request.target) return;
    const int number = nodeAt(*request.target);
    if (number == kNoNode) return;
    RadioNode& node = m_nodes.at(number);
    // A node that is unheard or hit by the Deaf fault gets nothing and sends no echo.
    if (!node.heard || node.faults.take(Fault::Deaf)) return;
    const std::uint32_t delay =
        node.faults.take(Fault::SlowRadio) ? node.faults.slowRadioMs : m_timing.radioMs;
    InFlight packet{at + delay, number, request, routing, node.faults.take(Fault::WrongNodeNumber)};
    // upper_bound keeps m_inFlight sorted by due and puts a packet after others with the same due
    // time, so arrive takes them in order of taking.
    const auto place = std::upper_bound(m_inFlight.begin(), m_inFlight.end(), packet.due,
                                        [](std::uint64_t due, const InFlight& p) { return due < p.due; });
    m_inFlight.insert(place, std::move(packet));
}

MailboxBytes RadioNetwork::reply(RadioNode& node, const InFlight& packet) {
    const RadioRequest& request = packet.request;
    const std::uint32_t address = requestAddress(request);
    // Static routing names the node by its number, dynamic routing by its address.
    std::uint8_t nodeByte =
        packet.routing == Routing::Dynamic
            ? static_cast<std::uint8_t>(*request.target >> 2)
            : static_cast<std::uint8_t>(identityNodeNumber(identityOf(node.state.memory)));
    // The WrongNodeNumber fault flips the lowest bit of the node byte in the echo or answer.
    if (packet.wrongNumber) nodeByte ^= 0x01;
    if (request.kind == RadioRequest::Kind::Read)
        return readAnswer(request, packet.routing, nodeByte, readNodeMemory(node.state.memory, address));
    // Only the first count bytes of the request's data are written.
    const auto bytes = std::span(request.data).first(static_cast<std::size_t>(request.count));
    writeNodeMemory(node.state.memory, address, bytes);
    // RAM writes are noted as commands at the packet's arrival time, not at the time of taking.
    if (request.ram) noteCommandWrite(node.state, address, bytes.size(), packet.due);
    return writeEcho(request, packet.routing, nodeByte);
}

// Runs under m_mutex, taken by its callers.
void RadioNetwork::deliverCommands(ExpanderState& cn, std::uint64_t now) {
    for (auto& [number, node] : m_nodes) {
        deliverDueCommands(node.state, now);
        // What a node's actuating block reports is logged by the CN on the line.
        moveKeyBlockRecords(node.state, cn);
    }
}

void RadioNetwork::arrive(ExpanderState& cn, std::uint64_t now) {
    std::lock_guard lock(m_mutex);
    // Packets are handled in due order, each removed before its reply is built.
    while (!m_inFlight.empty() && m_inFlight.front().due <= now) {
        const InFlight packet = std::move(m_inFlight.front());
        m_inFlight.erase(m_inFlight.begin());
        // Commands due up to this packet's arrival are delivered before it is applied, so its
        // reply sees the node as it was at that moment.
        deliverCommands(cn, packet.due);
        const MailboxBytes answer = reply(m_nodes.at(packet.number), packet);
        // Each answer overwrites the buffer, so of two packets due by now only the last one's
        // answer stays there.
        cn.memory.writeRam(kRamRadioAnswerBuffer, answer);
        // Keeps level packets from overwriting the answer: one due at 1100 holds them off until
        // 3100.
        m_levelsDue = std::max(m_levelsDue, packet.due + kAnswerKeptMs);
    }
    deliverCommands(cn, now);
}

namespace {

// The RAM areas a sending node reports: its device levels in chunks of eight, its noise and branch levels,
// and in dynamic routing its link block. Routers have no devices.
std::vector<std::uint16_t> levelAreas(const RadioNode& node, int number, Routing routing) {
    constexpr std::uint16_t kDeviceLevels = 0x0500;
    std::vector<std::uint16_t> areas;
    // Numbers from kExpanderCount on are routers: they report only the link block, and only in
    // dynamic routing.
    if (number < kExpanderCount) {
        for (std::uint16_t c = 0; c < 8; ++c)
            areas.push_back(static_cast<std::uint16_t>(kDeviceLevels + 8 * c));
        const std::uint8_t identity = node.state.identity();
        // These three identities report 0x03C0 in static routing; every other case reports 0x0670.
        const bool oldLevels = identity == 0x11 || identity == 0x21 || identity == 0x31;
        areas.push_back(routing == Routing::Static && oldLevels ? 0x03C0 : 0x0670);
    }
    if (routing == Routing::Dynamic) areas.push_back(kRamLinkBlock);
    return areas;
}

}  // namespace

void RadioNetwork::sendLevels(ExpanderState& cn, Routing routing, std::uint64_t now) {
    std::lock_guard lock(m_mutex);
    // Nothing is sent while a request is in flight or before m_levelsDue.
    if (!m_inFlight.empty() || now < m_levelsDue) return;
    std::vector<std::pair<int, std::uint16_t>> packets;
    for (const auto& [number, node] : m_nodes) {
        if (!node.heard || !node.state.levelsSending) continue;
        for (std::uint16_t area : levelAreas(node, number, routing)) packets.emplace_back(number, area);
    }
    if (packets.empty()) return;
    m_levelsDue = now + kLevelsPacketMs;
    // Round robin over all pairs of node and area: two expanders with nine areas each cycle
    // through 18 packets; the cursor keeps counting when the list changes size.
    const auto [number, area] = packets[m_levelsCursor++ % packets.size()];
    MailboxBytes out{};
    out[0] = 0x0A;  // as the echo of a radio packet
    out[1] = routing == Routing::Dynamic ? 0x20 : 0x00;
    // Only the low five bits of the node number fit.
    out[2] = static_cast<std::uint8_t>(number & 0x1F);
    out[3] = static_cast<std::uint8_t>(area & 0xFF);
    // The area is split into its low byte and its high nibble under 0xF0: area 0x0670 gives 0x70
    // and 0xF6.
    out[4] = static_cast<std::uint8_t>(0xF0 | (area >> 8 & 0x0F));
    const PacketBytes data = readNodeMemory(m_nodes.at(number).state.memory, area);
    std::copy(data.begin(), data.end(), out.begin() + 5);
    cn.memory.writeRam(kRamRadioAnswerBuffer, out);
    // The sequence byte wraps from 255 to 0 through the 8-bit cast.
    cn.memory.setRam(kRamRadioAnswerSequence,
                     static_cast<std::uint8_t>(cn.memory.ram(kRamRadioAnswerSequence) + 1));
}

std::uint16_t RadioNetwork::expanderLinkMask() const {
    std::lock_guard lock(m_mutex);
    // Guess: the CN counts itself as linked.
    return static_cast<std::uint16_t>(maskOf(m_nodes, 0) | 1u);
}

std::uint16_t RadioNetwork::routerLinkMask() const {
    std::lock_guard lock(m_mutex);
    return maskOf(m_nodes, kExpanderCount);
}

void RadioNetwork::putRouting(ExpanderState& cn) {
    std::lock_guard lock(m_mutex);
    std::uint32_t heard = 0;
    for (const auto& [number, node] : m_nodes) {
        // Node numbers stay below 32, so each fits a bit of this 32-bit mask.
        if (node.heard) heard |= 1u << number;
    }
    const RoutingTree tree = BuildRoutingTree(heard);
    cn.memory.writeRam(kRamRoutingParents, tree.parents);
    cn.memory.writeRam(kRamLinkBlock, tree.blocks[0]);
    // Each node gets the block at its own number; the CN has block 0.
    for (auto& [number, node] : m_nodes) node.state.memory.writeRam(kRamLinkBlock, tree.blocks[number]);
}

}  // namespace vessari::sim
