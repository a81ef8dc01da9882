// What the addressed node does with a control request. How the expander carries each sub-code to the
// node is its own; the effects below are guesses at what an installer sees afterwards.
#include "sim/control_requests.h"

#include "core/programming/settings_memory.h"

namespace vessari::sim {
namespace {

constexpr std::uint8_t kArm = 3;
constexpr std::uint8_t kDisarm = 4;
constexpr std::uint8_t kReset = 5;
constexpr std::uint8_t kRearm = 14;
constexpr std::uint8_t kSupervision = 2;
constexpr std::uint8_t kRestart = 10;
constexpr std::uint8_t kMode = 11;
constexpr std::uint8_t kGroups = 12;
constexpr std::uint8_t kPowerControlBit = 0x20;

// Low byte first: le16(0x34, 0x12) is 0x1234.
std::uint16_t le16(std::uint8_t low, std::uint8_t high) {
    return static_cast<std::uint16_t>(low | high << 8);
}

std::uint16_t word(const ExpanderMemory& memory, std::uint16_t array, int index) {
    // Two bytes per index, so index 3 starts at array + 6.
    const auto at = static_cast<std::uint32_t>(array + 2 * index);
    return le16(memory.ram(at), memory.ram(at + 1));
}

void putWord(ExpanderMemory& memory, std::uint16_t array, int index, std::uint16_t value) {
    const auto at = static_cast<std::uint32_t>(array + 2 * index);
    memory.setRam(at, static_cast<std::uint8_t>(value & 0xFF));
    memory.setRam(at + 1, static_cast<std::uint8_t>(value >> 8));
}

// Sets (or clears) `mask` in one array, in the CN's word of node `number` and in the node's own word 0.
struct PartitionTarget {
    ExpanderState& cn;
    ExpanderState& node;
    int number;

    // For number 0 the node is the CN itself, so its word 0 is changed only once.
    void change(std::uint16_t array, std::uint16_t mask, bool set) {
        const auto apply = [&](ExpanderMemory& memory, int index) {
            const std::uint16_t old = word(memory, array, index);
            putWord(memory, array, index, static_cast<std::uint16_t>(set ? old | mask : old & ~mask));
        };
        apply(cn.memory, number);
        if (number != 0) apply(node.memory, 0);
    }
};

void actOnPartitions(PartitionTarget target, std::uint8_t action, std::uint16_t mask) {
    switch (action) {
        // Arming sets the mask bits in the armed word.
        case kArm:
            target.change(kRamArmed, mask, true);
            break;
        case kDisarm:
            // Disarming clears the bits in both armed and alarm.
            target.change(kRamArmed, mask, false);
            target.change(kRamAlarm, mask, false);
            break;
        case kReset:
            // Reset clears fire, fire warning, alarm, fault and tamper, but leaves armed as it is.
            for (const std::uint16_t array : {kRamFire, kRamFireWarning, kRamAlarm, kRamFault, kRamTamper})
                target.change(array, mask, false);
            break;
        case kRearm:
            // Rearming clears the alarm bits, then sets the armed bits.
            target.change(kRamAlarm, mask, false);
            target.change(kRamArmed, mask, true);
            break;
        // Any other sub-code changes nothing.
        default:
            break;
    }
}

std::uint16_t ownAddress(const ExpanderState& s) {
    // Identity byte 2 gives the high bits and the top two bits of byte 3 the low two: 0x05 and
    // 0x80 give 20 | 2 = 22.
    return static_cast<std::uint16_t>(s.memory.rom(kRomIdentityBlock + 2) << 2 |
                                      s.memory.rom(kRomIdentityBlock + 3) >> 6);
}

// A global partition: every member partition of every expander, as the CN was programmed.
void actOnGlobalPartition(ExpanderState& cn, RadioNetwork& radio, std::uint8_t action, int g) {
    // Each global partition's ROM block holds a two-byte member mask for each expander k.
    for (int k = 0; k < kExpanderCount; ++k) {
        const auto at =
            static_cast<std::uint32_t>(kRomGlobalPartitionMasks + kGlobalPartitionMaskSize * g + 2 * k);
        const auto members = le16(cn.memory.rom(at), cn.memory.rom(at + 1));
        // An expander with no member partitions in this global partition is skipped.
        if (members == 0) continue;
        if (k == 0) {
            // Expander 0 is the CN itself, acted on directly as number 0.
            actOnPartitions({cn, cn, 0}, action, members);
            continue;
        }
        // The other expanders are reached by their number through the radio network.
        radio.withHeardNode(k, [&](RadioNode& node) {
            actOnPartitions({cn, node.state, k}, action, members);
        });
    }
}

// Guess: the address bypass bit of an expander is set while any of its slots is ignored.
void setBypass(ExpanderState& cn, ExpanderState& node, int number, std::uint8_t byte) {
    // The low six bits name the slot; bit 7 says activate.
    const int slot = byte & 0x3F;
    const bool activate = (byte & 0x80) != 0;
    // "Ignore address" sends bit 7 clear; activating slot 0 activates every address.
    if (activate) {
        // Activating slot 0 clears every ignored slot; any other slot clears only its own bit.
        node.bypassedSlots = slot == 0 ? 0 : node.bypassedSlots & ~(std::uint64_t{1} << slot);
    } else if (slot != 0) {
        // Ignoring slot 0 changes nothing.
        node.bypassedSlots |= std::uint64_t{1} << slot;
    }
    std::uint16_t bypass = word(cn.memory, kRamAddressBypass, 0);
    const auto bit = static_cast<std::uint16_t>(1u << number);
    // The node's bit in the CN's bypass word follows whether any slot is ignored: node 3 with slot
    // 5 ignored sets 0x0008.
    bypass = static_cast<std::uint16_t>(node.bypassedSlots != 0 ? bypass | bit : bypass & ~bit);
    putWord(cn.memory, kRamAddressBypass, 0, bypass);
}

}  // namespace

bool isControlRequest(const MailboxBytes& bytes) {
    // A control command is any MBX_CMD_CONTROL request whose sub-code is not the read sub-code.
    return bytes[0] == MBX_CMD_CONTROL && bytes[3] != kMailboxReadSubCode;
}

std::uint16_t partitionWord(const ExpanderState& cn, std::uint16_t array, int number) {
    // Reads word `number` of the array in the CN's RAM.
    return word(cn.memory, array, number);
}

void applyControlRequest(const MailboxBytes& bytes, Routing routing, ExpanderState& cn, RadioNetwork& radio,
                         bool alone) {
    // bytes[1] supplies the address's upper bits; the low two bits stay zero unless static routing
    // fills them.
    const std::uint16_t high = static_cast<std::uint16_t>(bytes[1] << 2);
    std::uint16_t address = high;
    // Node zero is addressed by two zero bytes or by two dynamic-routing marks.
    const bool nodeZero = (bytes[1] == 0 && bytes[2] == 0) ||
                          (bytes[1] == kDynamicRoutingMark && bytes[2] == kDynamicRoutingMark);
    const bool aloneToCn = alone && nodeZero;
    if (aloneToCn) {
        // When alone and addressed to node zero, the request goes to the CN's own address.
        address = ownAddress(cn);
    } else if (routing == Routing::Static) {
        // Static routing needs the low six bits of bytes[2] clear, and its top two bits finish the
        // address: bytes[1] = 5 with bytes[2] = 0x80 gives 22.
        if ((bytes[2] & 0x3F) != 0) return;
        address = static_cast<std::uint16_t>(high | bytes[2] >> 6);
    } else if (bytes[2] != kDynamicRoutingMark) {
        return;
    }
    const std::uint8_t subCode = bytes[3];
    // Output groups change in the CN's RAM whatever the address: bytes[4] is the group mask, and
    // bit 1 of bytes[5] chooses set or clear.
    if (subCode == kGroups) {
        const std::uint8_t groups = cn.memory.ram(kRamOutputGroups);
        const bool on = (bytes[5] & 0x02) != 0;
        cn.memory.setRam(kRamOutputGroups,
                         static_cast<std::uint8_t>(on ? groups | bytes[4] : groups & ~bytes[4]));
        return;
    }
    // The partition mask is little-endian in bytes 4 and 5.
    const auto mask = static_cast<std::uint16_t>(bytes[4] | bytes[5] << 8);
    const bool partitions = subCode == kArm || subCode == kDisarm || subCode == kReset || subCode == kRearm;
    const bool toCn = address == ownAddress(cn);
    // Guess: only the CN knows the members of a global partition.
    if (partitions && !(bytes[6] & 1)) {
        if (!toCn) return;
        for (int g = 0; g < kGlobalPartitionCount; ++g)
            if (mask & (1u << g)) actOnGlobalPartition(cn, radio, subCode, g);
        return;
    }
    // Applies the sub-code to one addressed node: its own partitions, an address bypass, its mode
    // byte or a restart.
    const auto act = [&](ExpanderState& node, int number) {
        switch (subCode) {
            case kArm:
            case kDisarm:
            case kReset:
            case kRearm:
                actOnPartitions({cn, node, number}, subCode, mask);
                break;
            case kSupervision:
                setBypass(cn, node, number, bytes[4]);
                break;
            case kMode: {
                // Bit 0 of bytes[4] sets or clears the power-control bit 0x20, and bit 1 turns
                // level sending on or off.
                const std::uint8_t modes = node.memory.ram(kRamModeByte);
                node.memory.setRam(kRamModeByte,
                                   static_cast<std::uint8_t>((bytes[4] & 1) ? modes | kPowerControlBit
                                                                            : modes & ~kPowerControlBit));
                node.levelsSending = (bytes[4] & 2) != 0;
                break;
            }
            case kRestart:
                // A restart ends the node's login and counts one more restart.
                node.loggedIn = false;
                ++node.restarts;
                break;
            default:
                break;
        }
    };
    if (toCn) {
        // The CN acts on itself as number 0.
        act(cn, 0);
        return;
    }
    // Any other address is looked up on the radio network, and the node acts under its own number.
    radio.withHeardNodeAt(address, [&](RadioNode& node) { act(node.state, node.state.number()); });
}

}  // namespace vessari::sim
