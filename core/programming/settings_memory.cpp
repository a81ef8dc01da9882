// Codecs between the expander's settings-memory areas and the system model.
#include "core/programming/settings_memory.h"

#include "core/model/bit_field.h"
#include "core/model/model_defaults.h"

namespace vessari {
namespace {

// The relay table keeps one byte per event class for each filter, so this count sets how many rows
// are used: bytes 0-5 for the relay's own filter and bytes 8-13 for the CN filter, with bit l of a
// filter giving row l.
constexpr int kEventClasses = 6;  // alarm, fire, fault, tamper, disarming, duress

// Returns bit n of v as 0 or 1, so the result can be shifted straight into another bit position.
std::uint32_t bit(std::uint32_t v, int n) {
    return (v >> n) & 1u;
}
// The inverse of bit, for flags that the memory stores active-low; the decoders use it to undo the
// inversions the encoders apply.
std::uint32_t notBit(std::uint32_t v, int n) {
    return bit(v, n) ^ 1u;
}

void assignMaskBit(std::uint16_t& mask, int i, std::uint32_t value) {
    const auto b = static_cast<std::uint16_t>(1u << i);
    mask = static_cast<std::uint16_t>(value ? (mask | b) : (mask & ~b));
}

// Identity byte 4 carries the channel twice, the second copy in the high nibble.
std::uint8_t channelByte(const SystemModel& m) {
    // Example: channel 0x05 gives 0x05 | 0x50 = 0x55. decodeCnDirectIdentity reads back only the
    // low nibble.
    const std::uint32_t channel = SystemFlagsBits::ChannelCode::get(m.SystemFlags);
    return LowByte(channel | (channel & 0x0F) << 4);
}

// Byte 7 of a TMEK-family node: the two power-supply controls, inverted; other kinds hold 0x0F.
std::uint8_t powerControlByte(bool tmekFamily, bool primary, bool secondary) {
    // Bits 0 and 1 are always set, and bits 2 and 3 are set when the primary or the secondary
    // supply is off. Example: primary on and secondary off gives 0x03 | 0x08 = 0x0B. The decoders
    // turn the bits back with notBit.
    if (!tmekFamily) return 0x0F;
    return static_cast<std::uint8_t>(0x03 | (primary ? 0 : 0x04) | (secondary ? 0 : 0x08));
}

// These are the same kinds that settingsMemoryEnd gives the full 0x8000 range to.
bool hasOptionBits(std::uint8_t identity) {
    const int kind = identityKind(identity);
    return kind == 4 || kind == 5 || kind == 6;
}

// The low nibble is always the node number, which identityNodeNumber reads back. Only kinds 4-6
// add option bits: bit 4 long range, bit 5 keypad global supervision (CN only), bit 6 mask B and
// bit 7 mask A. For example, expander 3 of a kind-4 node with mask A set and nothing else gives
// 0x83. Callers pass i already reduced to 0..15.
std::uint8_t expanderIdentityByte6(const SystemModel& m, int i) {
    std::uint32_t b = static_cast<std::uint32_t>(i);
    if (!hasOptionBits(m.ExpanderIdentity[i])) return LowByte(b);
    b |= SystemOptionsBits::LongRange::get(m.SystemOptions) << 4;
    if (i == 0) b |= SystemOptionsBits::GlobalSupervisionFromKeypads::get(m.SystemOptions) << 5;
    b |= bit(m.ExpanderOptionMaskB, i) << 6;
    b |= bit(m.ExpanderOptionMaskA, i) << 7;
    return LowByte(b);
}

// The base comes from powerControlByte, with ExpanderType 0 treated as the TMEK family. Non-CN
// expanders stop there. On the CN, bits 4-6 carry system flags, and bit 6 is set when a password
// is needed for fire reset. These bits are ORed even over the 0x0F that non-TMEK nodes get.
std::uint8_t expanderIdentityByte7(const SystemModel& m, int i) {
    const std::uint32_t h = m.Expanders[i].ExpanderHeader;
    std::uint32_t b = powerControlByte(ExpanderHeaderBits::ExpanderType::get(h) == 0,
                                       ExpanderHeaderBits::PrimaryPower::test(h),
                                       ExpanderHeaderBits::SecondaryPower::test(h));
    if (i != 0) return LowByte(b);
    b |= SystemFlagsBits::SorvelSupport::get(m.SystemFlags) << 4;
    b |= SystemFlagsBits::AutonomousMode::get(m.SystemFlags) << 5;
    b |= (SystemFlagsBits::FireResetWithoutPassword::get(m.SystemFlags) ^ 1u) << 6;
    return LowByte(b);
}

}  // namespace

// Example: identity 0x25 has kind 2, so the end is 0x7AC0, the first byte of system-device block
// 1. Kinds other than 2 to 6 stop at 0x78C0.
std::uint32_t settingsMemoryEnd(std::uint8_t identity) {
    switch (identityKind(identity)) {
        case 2:
        case 3:
            return 0x7AC0;
        case 4:
        case 5:
        case 6:
            return 0x8000;
        default:
            return 0x78C0;
    }
}

// ---------------------------------------------------------------- identity block

IdentityBlock encodeExpanderIdentity(const SystemModel& m, int i) {
    // Reduced to 0..15 so the index stays inside the expander arrays, and byte 6 can hold it in
    // its low nibble.
    i &= 0x0F;
    const std::uint32_t address = ExpanderHeaderBits::Address::get(m.Expanders[i].ExpanderHeader);
    IdentityBlock b{};
    b[0] = m.SystemCode;
    b[1] = m.SystemCodeLow;
    // Dynamic routing writes the 0x20 mark with five bits of address >> 2 and clears byte 3.
    // Static routing splits the address, putting its high bits in byte 2 and its low two bits in
    // the top of byte 3. For example, address 0x2D gives 0x0B and 0x40, which staticTableAddress
    // joins back to 0x2D.
    if (isDynamicRouting(m)) {
        b[2] = LowByte(0x20 | ((address >> 2) & 0x1F));
        b[3] = 0;
    } else {
        b[2] = LowByte(address >> 2);
        b[3] = LowByte((address & 3) << 6);
    }
    b[4] = channelByte(m);
    // Only the CN's block carries the base value. Every other expander gets 0 here, and
    // decodeExpanderIdentityOptions reads it back only for i == 0.
    b[5] = i == 0 ? LowByte(SystemFlagsBits::SorvelBase::get(m.SystemFlags)) : 0;
    b[6] = expanderIdentityByte6(m, i);
    b[7] = expanderIdentityByte7(m, i);
    return b;
}

// The address is always split the static way here, whatever the routing mode. Byte 6 holds the
// router number, and byte 7 uses the router's Kind to choose between the TMEK power byte and 0x0F.
IdentityBlock encodeRouterIdentity(const SystemModel& m, int r) {
    r &= 0x0F;
    const std::uint32_t f = m.Routers[r].RouterFlags;
    const std::uint32_t address = RouterFlagsBits::Address::get(f);
    IdentityBlock b{};
    b[0] = m.SystemCode;
    b[1] = m.SystemCodeLow;
    b[2] = LowByte(address >> 2);
    b[3] = LowByte((address & 3) << 6);
    b[4] = channelByte(m);
    b[5] = 0;
    b[6] = LowByte(static_cast<std::uint32_t>(r));
    b[7] = powerControlByte(RouterFlagsBits::Kind::get(f) == 0, RouterFlagsBits::PrimaryPower::test(f),
                            RouterFlagsBits::SecondaryPower::test(f));
    return b;
}

// The channel comes from the low nibble of byte 4; the high-nibble copy is ignored. Dynamic
// routing is detected from the top three bits of byte 2, so 0x2B sets it and 0x0B clears it. Byte
// 1 is assigned before byte 0, and the two go to separate fields.
void decodeCnDirectIdentity(IdentityBytes block, SystemModel& m) {
    m.SystemCodeLow = block[1];
    m.SystemCode = block[0];
    SystemFlagsBits::ChannelCode::assign(m.SystemFlags, block[4] & 0x0Fu);
    SystemOptionsBits::LongRange::assign(m.SystemOptions, bit(block[6], 4));
    SystemFlagsBits::DynamicRouting::assign(m.SystemFlags, (block[2] & 0xE0) == 0x20 ? 1 : 0);
}

// This is the reverse of the byte 6 and 7 parts of encodeExpanderIdentity. Example: byte 7 = 0x0B
// gives primary 1 (bit 2 is clear) and secondary 0 (bit 3 is set). The expander type and address
// are not taken from this block.
void decodeExpanderIdentityOptions(IdentityBytes block, SystemModel& m, int i) {
    i &= 0x0F;
    assignMaskBit(m.ExpanderOptionMaskA, i, bit(block[6], 7));
    assignMaskBit(m.ExpanderOptionMaskB, i, bit(block[6], 6));
    auto& h = m.Expanders[i].ExpanderHeader;
    ExpanderHeaderBits::PrimaryPower::assign(h, notBit(block[7], 2));
    ExpanderHeaderBits::SecondaryPower::assign(h, notBit(block[7], 3));
    // System-wide flags are taken only from the CN's block, so reading other expanders never
    // overwrites them.
    if (i != 0) return;
    SystemOptionsBits::GlobalSupervisionFromKeypads::assign(m.SystemOptions, bit(block[6], 5));
    SystemFlagsBits::SorvelBase::assign(m.SystemFlags, block[5] & 0x3Fu);
    SystemFlagsBits::SorvelSupport::assign(m.SystemFlags, bit(block[7], 4));
    SystemFlagsBits::AutonomousMode::assign(m.SystemFlags, bit(block[7], 5));
    SystemFlagsBits::FireResetWithoutPassword::assign(m.SystemFlags, notBit(block[7], 6));
}

// Only the two power bits are updated; the router's address, kind and other flags are kept as they
// are.
void decodeRouterIdentity(IdentityBytes block, RouterRecord& router) {
    RouterFlagsBits::PrimaryPower::assign(router.RouterFlags, notBit(block[7], 2));
    RouterFlagsBits::SecondaryPower::assign(router.RouterFlags, notBit(block[7], 3));
}

// ---------------------------------------------------------------- device entries

std::array<std::uint8_t, kDeviceEntrySize> encodeGlobalMirrorEntry(const SystemModel& m, int i, int k) {
    // Bytes 4-7 come from GlobalDeviceData[k], which is the same for every expander i. Byte 1
    // packs the supervision period from bit 5 and the supervision flag at bit 7.
    i &= 0x0F;
    k &= 0x0F;
    const auto& d = m.Expanders[i].Devices[kFirstGlobalSlot + k];
    const std::uint32_t w = d.DeviceWord;
    std::array<std::uint8_t, kDeviceEntrySize> b{};
    b[0] = LowByte(DeviceWordBits::Type::get(w));
    b[1] = LowByte(DeviceWordBits::SupervisionPeriod::get(w) << 5 | DeviceWordBits::Supervision::get(w) << 7);
    b[2] = d.DeviceOptions;
    b[3] = LowByte(DeviceBlockByteBits::ExtBlock::get(d.DeviceBlockByte));
    for (int n = 0; n < 4; ++n) b[4 + n] = m.GlobalDeviceData[k][n];
    return b;
}

// ---------------------------------------------------------------- relay table

std::array<std::uint8_t, kRelayTableSize> encodeRelayTable(const ExpanderRecord& e) {
    // Each relay r adds bit r to every filter row. Byte 6 holds the two-bit codes of relays 0-3 at
    // bit 2r, byte 7 holds codes in its low two bits and the swtch+NC flags at bit 2 + r, and
    // bytes 16 + r hold the delays. Example: relay 2 with format 4 puts 3 at bits 4-5 of byte 6
    // and sets bit 4 of byte 7.
    std::array<std::uint8_t, kRelayTableSize> b{};
    for (int r = 0; r < kRelayCount; ++r) {
        const std::uint32_t w = e.Relays[r].Word0;
        const std::uint32_t own = RelayBits::OwnFilter::get(w);
        const std::uint32_t cn = RelayBits::CnFilter::get(w);
        for (int l = 0; l < kEventClasses; ++l) {
            b[l] = LowByte(b[l] | bit(own, l) << r);
            b[8 + l] = LowByte(b[8 + l] | bit(cn, l) << r);
        }
        // Format 4 ("swtch+NC") is code 3 plus its own flag; the code field is two bits wide.
        const std::uint32_t format = RelayBits::Format::get(w);
        const std::uint32_t code = format == 4 ? 3 : (format & 3);
        if (r < 4) {
            b[6] = LowByte(b[6] | code << (2 * r));
        } else {
            b[7] = LowByte(b[7] | code);
        }
        if (format == 4) b[7] = LowByte(b[7] | 1u << (2 + r));
        b[16 + r] = e.Relays[r].Delay;
    }
    return b;
}

void decodeRelayTable(std::span<const std::uint8_t, kRelayTableSize> b, ExpanderRecord& e) {
    for (int r = 0; r < kRelayCount; ++r) {
        std::uint32_t own = 0;
        std::uint32_t cn = 0;
        for (int l = 0; l < kEventClasses; ++l) {
            own |= bit(b[l], r) << l;
            cn |= bit(b[8 + l], r) << l;
        }
        // Relays 0-3 read their code from byte 6 at bit 2r, and the others read the low two bits
        // of byte 7.
        const std::uint32_t code = r < 4 ? (b[6] >> (2 * r)) & 3u : b[7] & 3u;
        auto& w = e.Relays[r].Word0;
        RelayBits::OwnFilter::assign(w, own);
        RelayBits::CnFilter::assign(w, cn);
        // Adding the swtch+NC flag to the code restores format 4 from code 3, since 3 + 1 = 4.
        // Without the flag, the code is the format.
        RelayBits::Format::assign(w, code + bit(b[7], 2 + r));
        e.Relays[r].Delay = b[16 + r];
    }
}

// ---------------------------------------------------------------- partitions

std::array<std::uint8_t, kPartitionRelayMasksSize> encodePartitionRelayMasks(const ExpanderRecord& e) {
    // Own-relay masks go in bytes 0..15 and CN-relay masks in bytes 16..31, one per partition.
    // Only the low 8 bits of each field are stored.
    std::array<std::uint8_t, kPartitionRelayMasksSize> b{};
    for (int p = 0; p < kPartitionCount; ++p) {
        b[p] = LowByte(PartitionBits::OwnRelays::get(e.Partitions[p].Word0));
        b[16 + p] = LowByte(PartitionBits::CnRelays::get(e.Partitions[p].Word0));
    }
    return b;
}

void decodePartitionRelayMasks(std::span<const std::uint8_t, kPartitionRelayMasksSize> b, ExpanderRecord& e) {
    for (int p = 0; p < kPartitionCount; ++p) {
        PartitionBits::OwnRelays::assign(e.Partitions[p].Word0, b[p]);
        PartitionBits::CnRelays::assign(e.Partitions[p].Word0, b[16 + p]);
    }
}

// Each partition takes four bytes. Byte 0 has bit 6 set when a global partition is assigned, with
// its number minus 1 in the low nibble, bit 5 for fire reset on disarm, and bit 7 set when
// FireWarningOnOne is off. Byte 1 holds the arming delay in its high nibble and the disarming
// delay in its low nibble. Bytes 2-3 hold the lobby mask, least significant byte first. Example:
// global partition 3 with nothing else set gives byte 0 = 0x42.
std::array<std::uint8_t, kPartitionTableSize> encodePartitionTable(const ExpanderRecord& e) {
    std::array<std::uint8_t, kPartitionTableSize> b{};
    for (int p = 0; p < kPartitionCount; ++p) {
        const std::uint32_t w0 = e.Partitions[p].Word0;
        const std::uint32_t w1 = e.Partitions[p].Word1;
        std::uint32_t first = 0;
        const std::uint32_t global = PartitionBits::GlobalPartition::get(w0);
        if (global != 0) first = ((global - 1) & 0x0F) | 0x40;
        first |= PartitionBits1::FireResetOnDisarm::get(w1) << 5;
        first |= (PartitionBits1::FireWarningOnOne::get(w1) ^ 1u) << 7;
        const std::uint32_t lobby = PartitionBits::LobbyMask::get(w0);
        b[4 * p] = LowByte(first);
        b[4 * p + 1] =
            LowByte(PartitionBits1::ArmingDelay::get(w1) << 4 | PartitionBits1::DisarmingDelay::get(w1));
        b[4 * p + 2] = LowByte(lobby);
        b[4 * p + 3] = LowByte(lobby >> 8);
    }
    return b;
}

void decodePartitionTable(std::span<const std::uint8_t, kPartitionTableSize> b, ExpanderRecord& e) {
    for (int p = 0; p < kPartitionCount; ++p) {
        const std::uint8_t first = b[4 * p];
        auto& w0 = e.Partitions[p].Word0;
        auto& w1 = e.Partitions[p].Word1;
        // A clear bit 6 means no global partition (0). Otherwise the low nibble plus 1 is used, so
        // 0x42 gives 3.
        PartitionBits::GlobalPartition::assign(w0, bit(first, 6) ? (first & 0x0Fu) + 1 : 0);
        PartitionBits1::FireResetOnDisarm::assign(w1, bit(first, 5));
        PartitionBits1::FireWarningOnOne::assign(w1, notBit(first, 7));
        PartitionBits1::ArmingDelay::assign(w1, b[4 * p + 1] >> 4);
        PartitionBits1::DisarmingDelay::assign(w1, b[4 * p + 1] & 0x0Fu);
        PartitionBits::LobbyMask::assign(w0, static_cast<std::uint32_t>(b[4 * p + 2] | b[4 * p + 3] << 8));
    }
}

// One bit per partition, at bit p % 8 of byte p / 8; partition 10 lands in bit 2 of byte 1.
std::array<std::uint8_t, kTechAlarmMasksSize> encodeTechAlarmMasks(const ExpanderRecord& e) {
    std::array<std::uint8_t, kTechAlarmMasksSize> b{};
    for (int p = 0; p < kPartitionCount; ++p) {
        const std::uint32_t on = PartitionBits1::TechnologicalAlarms::get(e.Partitions[p].Word1);
        b[p / 8] = LowByte(b[p / 8] | on << (p % 8));
    }
    return b;
}

void decodeTechAlarmMasks(std::span<const std::uint8_t, kTechAlarmMasksSize> b, ExpanderRecord& e) {
    for (int p = 0; p < kPartitionCount; ++p) {
        PartitionBits1::TechnologicalAlarms::assign(e.Partitions[p].Word1, bit(b[p / 8], p % 8));
    }
}

// ---------------------------------------------------------------- users and link codes

std::array<std::uint8_t, kUserTableSize> encodeUserTable(const ExpanderRecord& e) {
    // Both halves lie back to back here. User 15 starts at byte 60, which is kUserTableHalfSize.
    std::array<std::uint8_t, kUserTableSize> b{};
    for (int u = 0; u < kUserCount; ++u) {
        putBe16(&b[4 * u], e.Users[u].Code);
        putLe16(&b[4 * u + 2], e.Users[u].PartitionMask);
    }
    return b;
}

void decodeUserTable(std::span<const std::uint8_t, kUserTableSize> b, ExpanderRecord& e) {
    for (int u = 0; u < kUserCount; ++u) {
        auto& user = e.Users[u];
        user.Code = getBe16(&b[4 * u]);
        // The registered flag follows the code: it is set for any code other than kNoUser and
        // cleared otherwise. Other Flags bits are kept.
        user.Flags = user.Code != kNoUser ? (user.Flags | kUserRegistered) : (user.Flags & ~kUserRegistered);
        user.PartitionMask = getLe16(&b[4 * u + 2]);
    }
}

// Each code has an 8-byte slot. Bytes 4-7 of every slot are written as 0.
std::array<std::uint8_t, kLinkCodesSize> encodeLinkCodes(const ExpanderRecord& e) {
    std::array<std::uint8_t, kLinkCodesSize> b{};
    for (int c = 0; c < 4; ++c) {
        for (int n = 0; n < 4; ++n) b[8 * c + n] = e.LinkCodes[c][n];
    }
    return b;
}

void decodeLinkCodes(std::span<const std::uint8_t, kLinkCodesSize> b, ExpanderRecord& e) {
    // Bytes 4-7 of each 8-byte slot are not read.
    for (int c = 0; c < 4; ++c) {
        for (int n = 0; n < 4; ++n) e.LinkCodes[c][n] = b[8 * c + n];
    }
}

// ---------------------------------------------------------------- single bytes of 0x67A0-0x67CF

std::array<std::uint8_t, kRelayLinksSize> encodeRelayLinks(const ExpanderRecord& e) {
    // Only the low 8 bits of each header relay mask are stored.
    return {LowByte(ExpanderHeaderBits::OwnRelays::get(e.ExpanderHeader)),
            LowByte(ExpanderHeaderBits::CnRelays::get(e.ExpanderHeader))};
}

void decodeRelayLinks(std::span<const std::uint8_t, kRelayLinksSize> b, ExpanderRecord& e) {
    ExpanderHeaderBits::OwnRelays::assign(e.ExpanderHeader, b[0]);
    ExpanderHeaderBits::CnRelays::assign(e.ExpanderHeader, b[1]);
}

// Control period goes in bits 6-7, supervision period in bits 4-5, no-arm-on-tamper in bit 3 and
// no-arm-on-fault in bit 2. Bits 0-1 are written 0.
std::uint8_t encodeHeaderOptions(const ExpanderRecord& e) {
    const std::uint32_t h = e.ExpanderHeader;
    return LowByte(
        ExpanderHeaderBits::ControlPeriod::get(h) << 6 | ExpanderHeaderBits::SupervisionPeriod::get(h) << 4 |
        ExpanderHeaderBits::NoArmOnTamper::get(h) << 3 | ExpanderHeaderBits::NoArmOnFault::get(h) << 2);
}

void decodeHeaderOptions(std::uint8_t byte, ExpanderRecord& e) {
    auto& h = e.ExpanderHeader;
    ExpanderHeaderBits::ControlPeriod::assign(h, byte >> 6);
    ExpanderHeaderBits::SupervisionPeriod::assign(h, (byte >> 4) & 3u);
    ExpanderHeaderBits::NoArmOnTamper::assign(h, bit(byte, 3));
    ExpanderHeaderBits::NoArmOnFault::assign(h, bit(byte, 2));
}

// Only the control period, in bits 6-7, is written for a router. No decoder for this byte appears
// here.
std::uint8_t encodeRouterHeaderOptions(const RouterRecord& router) {
    return LowByte(RouterFlagsBits::ControlPeriod::get(router.RouterFlags) << 6);
}

// Byte 0 is the system-wide CnOptions, the same for every i. Bytes 1-2 hold the time limits and
// bytes 3-5 hold the 24-bit group word, least significant byte first.
std::array<std::uint8_t, kRelayOptionsSize> encodeRelayOptions(const SystemModel& m, int i) {
    i &= 0x0F;
    const std::uint32_t limits = m.RelayTimeLimits[i];
    const std::uint32_t groups = m.RelayGroups[i];
    return {m.CnOptions,    LowByte(limits),      LowByte(limits >> 8),
            LowByte(groups), LowByte(groups >> 8), LowByte(groups >> 16)};
}

void decodeRelayOptions(std::span<const std::uint8_t, kRelayOptionsSize> b, SystemModel& m, int i) {
    i &= 0x0F;
    // CnOptions is taken only from the CN's copy, keeping its low five bits; byte 0 of other
    // expanders is ignored.
    if (i == 0) m.CnOptions = static_cast<std::uint8_t>(b[0] & 0x1F);
    m.RelayTimeLimits[i] = static_cast<std::uint32_t>(b[1] | b[2] << 8);
    m.RelayGroups[i] = static_cast<std::uint32_t>(b[3] | b[4] << 8 | b[5] << 16);
}

// 0 means no loop supervision and is stored as 0xFF. Address n is stored as n - 1 in three bits,
// so 3 becomes 0x02 and decodes back to 3.
std::uint8_t encodeLoopSupervision(const SystemModel& m) {
    const std::uint32_t address = ModelFlagsBits::LoopSupervision::get(m.ModelFlags);
    return address == 0 ? 0xFF : LowByte((address - 1) & 7);
}

void decodeLoopSupervision(std::uint8_t byte, SystemModel& m) {
    ModelFlagsBits::LoopSupervision::assign(m.ModelFlags, byte == 0xFF ? 0 : (byte & 7u) + 1);
}

// ---------------------------------------------------------------- system-wide areas

std::array<std::uint8_t, kExpanderAddressTableSize> encodeExpanderAddressTable(const SystemModel& m) {
    // Two bytes per node. In dynamic routing, byte 2k marks expander k as 0x20 | k and byte 2k + 1
    // holds router k's address >> 2, with 0 for an absent node. In static routing, absent
    // expanders stay 0, 0 and present ones get the split address.
    std::array<std::uint8_t, kExpanderAddressTableSize> b{};
    const bool dynamic = isDynamicRouting(m);
    for (int k = 0; k < kExpanderCount; ++k) {
        const bool expanderPresent = isExpanderPresent(m, k);
        if (dynamic) {
            const std::uint32_t f = m.Routers[k].RouterFlags;
            b[2 * k] = expanderPresent ? LowByte(0x20u | static_cast<std::uint32_t>(k)) : 0;
            b[2 * k + 1] =
                RouterFlagsBits::Present::test(f) ? LowByte(RouterFlagsBits::Address::get(f) >> 2) : 0;
            continue;
        }
        if (!expanderPresent) continue;
        const std::uint32_t address = ExpanderHeaderBits::Address::get(m.Expanders[k].ExpanderHeader);
        b[2 * k] = LowByte(address >> 2);
        b[2 * k + 1] = LowByte((address & 3) << 6);
    }
    return b;
}

bool addressTableListsNode(bool dynamic, std::uint8_t first, std::uint8_t second) {
    return dynamic ? first != 0 : staticTableAddress(first, second) != 0;
}

// The loop starts at 1, so the CN's own entry is never decoded here. Any unlisted expander is
// reset through InitExpanderRecord rather than left with stale data.
void decodeExpanderAddressTable(std::span<const std::uint8_t, kExpanderAddressTableSize> b, SystemModel& m,
                                CRandomSequence& rnd, std::uint32_t settingsFlags) {
    const bool dynamic = isDynamicRouting(m);
    for (int k = 1; k < kExpanderCount; ++k) {
        const std::uint8_t b0 = b[2 * k];
        const std::uint8_t b1 = b[2 * k + 1];
        if (!addressTableListsNode(dynamic, b0, b1)) {
            InitExpanderRecord(m, k, rnd, settingsFlags);
            continue;
        }
        auto& h = m.Expanders[k].ExpanderHeader;
        ExpanderHeaderBits::Address::assign(
            h, dynamic ? static_cast<std::uint32_t>(b0) << 2 : staticTableAddress(b0, b1));
        ExpanderHeaderBits::Present::assign(h, 1);
    }
    // Routers are read only in dynamic routing, including router 0. In static routing the router
    // records are left untouched.
    if (!dynamic) return;
    for (int r = 0; r < kRouterCount; ++r) {
        const std::uint8_t b1 = b[2 * r + 1];
        if (!addressTableListsNode(true, b1, 0)) {
            InitRouterRecord(m, r);
            continue;
        }
        auto& f = m.Routers[r].RouterFlags;
        RouterFlagsBits::Address::assign(f, static_cast<std::uint32_t>(b1) << 2);
        RouterFlagsBits::Present::assign(f, 1);
    }
}

// p is reduced to 0..15 and mapped to global number p + 1, because 0 means no global partition.
// Absent expanders keep a zero mask, and each present one gets bit q for every local partition q
// in that global partition.
std::array<std::uint8_t, kGlobalPartitionMaskSize> encodeGlobalPartitionMasks(const SystemModel& m, int p) {
    const std::uint32_t global = static_cast<std::uint32_t>(p & 0x0F) + 1;
    std::array<std::uint8_t, kGlobalPartitionMaskSize> b{};
    for (int k = 0; k < kExpanderCount; ++k) {
        if (!isExpanderPresent(m, k)) continue;
        std::uint32_t mask = 0;
        for (int q = 0; q < kPartitionCount; ++q) {
            if (PartitionBits::GlobalPartition::get(m.Expanders[k].Partitions[q].Word0) == global)
                mask |= 1u << q;
        }
        putLe16(&b[2 * k], static_cast<std::uint16_t>(mask));
    }
    return b;
}

// 256 entries of two bytes fill the 512-byte table exactly.
std::array<std::uint8_t, kLumeri240TableSize> encodeLumeri240Table(
    std::span<const std::uint16_t, 256> entries) {
    std::array<std::uint8_t, kLumeri240TableSize> b{};
    for (std::size_t n = 0; n < entries.size(); ++n) putBe16(&b[2 * n], entries[n]);
    return b;
}

void decodeLumeri240Table(std::span<const std::uint8_t, kLumeri240TableSize> b,
                          std::span<std::uint16_t, 256> entries) {
    for (std::size_t n = 0; n < entries.size(); ++n) entries[n] = getBe16(&b[2 * n]);
}

}  // namespace vessari
