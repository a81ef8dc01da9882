// The decoder of the keypad's configuration image into a new system.
#include <algorithm>
#include <cstring>

#include "core/programming/keypad_image.h"
#include "core/programming/keypad_image_layout.h"
#include "core/programming/settings_memory.h"

namespace vessari {
namespace {

using namespace keypad_layout;
using Image = std::span<const std::uint8_t>;

// Tests bit n, counting from the least significant bit; the shift binds tighter than the `&`, so
// this is `(byte >> n) & 1`.
bool bitOf(std::uint8_t byte, int n) {
    return (byte >> n & 1u) != 0;
}

// Reads expander i's kind byte from the table at kExpanderKinds. A kind of 0 marks an empty
// expander in static routing. Its high nibble picks the expander type here and, for expander 0,
// how the signal-line area is read.
std::uint8_t kindOf(Image image, int i) {
    return image[kExpanderKinds + static_cast<std::size_t>(i)];
}

// Gives expander i the state of one already programmed: present and programmed, not changed. It
// also records the kind byte as its identity. Both routing forms call it for every expander they
// import.
void markImported(SystemModel& m, int i, std::uint8_t kind) {
    ExpanderRecord& e = m.Expanders[i];
    ExpanderHeaderBits::Present::assign(e.ExpanderHeader, 1);
    ExpanderStateBits::Programmed::assign(e.ExpanderState, 1);
    ExpanderStateBits::Changed::assign(e.ExpanderState, 0);
    m.ExpanderIdentity[i] = kind;
}

// Static routing: each expander with a nonzero kind takes a 10-bit address from its two node-table
// bytes. Byte 0 gives the upper eight bits and the top two bits of byte 1 give the lower two; for
// example, 0x12 and 0xC0 give 0x12 << 2 | 3 = 0x4B. A kind of 0 clears presence, address and type.
void decodeStaticNodes(Image image, SystemModel& m) {
    for (int i = 0; i < kExpanderCount; ++i) {
        auto& h = m.Expanders[i].ExpanderHeader;
        const std::uint8_t kind = kindOf(image, i);
        if (kind == 0) {
            ExpanderHeaderBits::Present::assign(h, 0);
            ExpanderHeaderBits::Address::assign(h, 0);
            ExpanderHeaderBits::ExpanderType::assign(h, 0);
            continue;
        }
        const std::size_t at = kNodeTable + 2u * static_cast<std::size_t>(i);
        ExpanderHeaderBits::Address::assign(h,
                                            static_cast<std::uint32_t>(image[at] << 2 | image[at + 1] >> 6));
        markImported(m, i, kind);
    }
}

// Dynamic routing reads the node table in pairs. Byte 2i is expander i's node number and byte 2r+1
// is router r's. Each number moves into the address field shifted left by 2, so number 5 becomes
// address 0x14.
void decodeDynamicNodes(Image image, SystemModel& m) {
    for (int i = 0; i < kExpanderCount; ++i) {
        auto& h = m.Expanders[i].ExpanderHeader;
        // The dynamic address form: bit 7 set, bits 8-9 clear.
        h = (h & ~0x380u) | 0x80u;
        // The address form above is set for every expander first, so an expander with node number
        // 0 still takes the dynamic form but keeps the rest of its new-system header.
        const std::uint8_t number = image[kNodeTable + 2u * static_cast<std::size_t>(i)];
        if (number == 0) continue;
        ExpanderHeaderBits::Address::assign(h, static_cast<std::uint32_t>(number) << 2);
        markImported(m, i, kindOf(image, i));
    }
    // Routers are imported only in dynamic routing. The image carries no router kind, so each
    // imported router gets the fixed kImportedRouterIdentity.
    for (int r = 0; r < kRouterCount; ++r) {
        const std::uint8_t number = image[kNodeTable + 2u * static_cast<std::size_t>(r) + 1];
        if (number == 0) continue;
        RouterRecord& router = m.Routers[r];
        RouterFlagsBits::Address::assign(router.RouterFlags, static_cast<std::uint32_t>(number) << 2);
        RouterFlagsBits::Present::assign(router.RouterFlags, 1);
        RouterFlagsBits::Programmed::assign(router.RouterFlags, 1);
        RouterFlagsBits::Changed::assign(router.RouterFlags, 0);
        router.Identity = kImportedRouterIdentity;
    }
}

void decodeRouting(Image image, SystemModel& m) {
    std::memcpy(m.SystemDevices, image.data() + kSystemDevices, sizeof m.SystemDevices);
    std::memcpy(m.SystemDeviceBlocks, image.data() + kSystemDeviceBlocks, sizeof m.SystemDeviceBlocks);
    // The image is taken as dynamic when the top three bits of the CN's node-table byte are 001
    // (the CN's address 0x80 >> 2). Any other value selects the static decoding.
    if ((image[kNodeTable] & kDynamicMarkMask) == kDynamicMark) {
        SystemFlagsBits::DynamicRouting::assign(m.SystemFlags, 1);
        std::memcpy(m.NodeCodes, image.data() + kNodeCodes, sizeof m.NodeCodes);
        decodeDynamicNodes(image, m);
    } else {
        SystemFlagsBits::DynamicRouting::assign(m.SystemFlags, 0);
        ExpanderHeaderBits::Address::assign(m.Expanders[0].ExpanderHeader, 0);
        decodeStaticNodes(image, m);
    }
    // Derives the expander type from the identity's high nibble, after both forms have set
    // presence: 0x2_ and 0x6_ give 1, 0x3_ and 0x4_ give 2, anything else gives 0. For example,
    // identity 0x63 gives type 1. Absent expanders are skipped and keep their type.
    for (int i = 0; i < kExpanderCount; ++i) {
        auto& h = m.Expanders[i].ExpanderHeader;
        if (!ExpanderHeaderBits::Present::test(h)) continue;
        std::uint32_t type = 0;
        switch (m.ExpanderIdentity[i] & 0xF0) {
            case 0x20:
            case 0x60:
                type = 1;
                break;
            case 0x30:
            case 0x40:
                type = 2;
                break;
            default:
                break;
        }
        ExpanderHeaderBits::ExpanderType::assign(h, type);
    }
}

// Only the low five bits of the channel byte are kept. Long range comes from identity byte 1 as
// the image holds it at 0x8100, not from a readout. The auto-rearm masks are 16-bit little-endian,
// one per expander.
void decodeSystemRows(Image image, SystemModel& m) {
    m.SystemCode = image[kSystemCodeHigh];
    m.SystemCodeLow = image[kSystemCodeLow];
    SystemFlagsBits::ChannelCode::assign(m.SystemFlags, image[kChannelCode] & 0x1Fu);
    m.JammingLevel = image[kJammingLevel];
    m.JammingDuration = image[kJammingDuration];
    SystemOptionsBits::LongRange::assign(
        m.SystemOptions, (image[kKeypadIdentityAddress + 1] & KeypadIdentityBits::kLongRange) != 0);
    for (int i = 0; i < kExpanderCount; ++i) {
        m.AutoRearmMask[i] = getLe16(&image[kAutoRearmMasks + 2u * static_cast<std::size_t>(i)]);
    }
}

// Uses the kind byte rather than the presence bit, so an expander with a nonzero kind is filled in
// whatever the routing form. Each of the four link codes is 4 bytes. Each user entry is 4 bytes: a
// big-endian code and a little-endian partition mask.
void decodeExpanderTables(Image image, SystemModel& m) {
    for (int i = 0; i < kExpanderCount; ++i) {
        if (kindOf(image, i) == 0) continue;
        ExpanderRecord& e = m.Expanders[i];
        for (int c = 0; c < 4; ++c) {
            std::memcpy(e.LinkCodes[c], &image[linkCodesAddress(i) + 4u * static_cast<std::size_t>(c)], 4);
        }
        for (int u = 0; u < kUserCount; ++u) {
            const std::size_t at = usersAddress(i) + 4u * static_cast<std::size_t>(u);
            // A code byte 0xFF marks an unused entry: the user keeps its new-system values.
            if (image[at] == 0xFF || image[at + 1] == 0xFF) continue;
            UserRecord& user = e.Users[u];
            user.Code = getBe16(&image[at]);
            user.PartitionMask = getLe16(&image[at + 2]);
            // ORs the registered flag into Flags, so the user's other flag bits keep their
            // new-system values.
            user.Flags |= kUserRegistered;
        }
    }
}

// Each expander has a 16-byte row. A set bit 2 or 3 of byte 0 means that power source is off, so
// both bits are inverted. Bytes 8-11 hold the access code and bytes 12-15 the new one; a code
// change is pending whenever the two differ.
void decodeExpanderRows(Image image, SystemModel& m) {
    for (int i = 0; i < kExpanderCount; ++i) {
        ExpanderRecord& e = m.Expanders[i];
        const std::uint8_t* row = &image[expanderRowAddress(i)];
        auto& h = e.ExpanderHeader;
        ExpanderHeaderBits::PrimaryPower::assign(h, !bitOf(row[0], 2));
        ExpanderHeaderBits::SecondaryPower::assign(h, !bitOf(row[0], 3));
        // Option masks A and B hold one bit per expander. For example, i = 3 gives 0x0008, and
        // only that bit is set or cleared, from row[1] bits 7 and 6.
        const std::uint16_t bitI = static_cast<std::uint16_t>(1u << i);
        m.ExpanderOptionMaskA = static_cast<std::uint16_t>(bitOf(row[1], 7) ? m.ExpanderOptionMaskA | bitI
                                                                            : m.ExpanderOptionMaskA & ~bitI);
        m.ExpanderOptionMaskB = static_cast<std::uint16_t>(bitOf(row[1], 6) ? m.ExpanderOptionMaskB | bitI
                                                                            : m.ExpanderOptionMaskB & ~bitI);
        // Only expander 0's row carries these system-wide flags. Fire reset without password is
        // stored inverted in bit 6.
        if (i == 0) {
            SystemFlagsBits::SorvelSupport::assign(m.SystemFlags, bitOf(row[0], 4));
            SystemFlagsBits::AutonomousMode::assign(m.SystemFlags, bitOf(row[0], 5));
            SystemFlagsBits::FireResetWithoutPassword::assign(m.SystemFlags, !bitOf(row[0], 6));
            SystemOptionsBits::GlobalSupervisionFromKeypads::assign(m.SystemOptions, bitOf(row[1], 5));
        }
        decodeHeaderOptions(row[2], e);
        std::memcpy(e.AccessCode, row + 8, 4);
        std::memcpy(e.NewAccessCode, row + 12, 4);
        ExpanderStateBits::CodeChangePending::assign(e.ExpanderState, std::memcmp(row + 8, row + 12, 4) != 0);
    }
}

// The comment is zeroed first, so a name equal to the default stays empty. The identity is taken
// from the image each time to choose the default form with or without the 0xDA mark. Otherwise the
// name runs to the first 0xDA in the 11-byte field; "Hall" followed by 0xDA gives length 4, and
// with no 0xDA, 10 characters are copied.
void decodePartitionName(Image image, SystemModel& m, int i, int p) {
    const std::size_t at = partitionNameAddress(i, p);
    char* name = m.PartitionComments[i][p];
    std::memset(name, 0, sizeof m.PartitionComments[i][p]);
    KeypadIdentity identity{};
    std::copy_n(image.begin() + kKeypadIdentityAddress, identity.size(), identity.begin());
    const auto defaultName = DefaultKeypadPartitionName(identity);
    if (std::equal(defaultName.begin(), defaultName.end(), image.begin() + static_cast<std::ptrdiff_t>(at)))
        return;
    const auto field = image.subspan(at, kPartitionNameSize);
    const auto end = std::find(field.begin(), field.end(), kNameEnd);
    const std::size_t length =
        end == field.end() ? kPartitionNameChars : static_cast<std::size_t>(end - field.begin());
    std::memcpy(name, field.data(), length);
}

// Partition records are 16 bytes. In byte 0, bit 6 marks a global link, and the low nibble is
// stored plus 1 so that 0 means none; 0x43 gives global partition 4. Bit 7 set turns the fire
// warning off. Byte 1 holds the arming delay in its high nibble and the disarming delay in its low
// nibble.
void decodePartitions(Image image, SystemModel& m) {
    for (int i = 0; i < kExpanderCount; ++i) {
        for (int p = 0; p < kPartitionCount; ++p) {
            PartitionRecord& r = m.Expanders[i].Partitions[p];
            const std::uint8_t* b = &image[partitionAddress(i, p)];
            const bool global = bitOf(b[0], 6);
            PartitionBits::GlobalPartition::assign(r.Word0, global ? (b[0] & 0x0Fu) + 1 : 0);
            PartitionBits1::FireResetOnDisarm::assign(r.Word1, bitOf(b[0], 5));
            PartitionBits1::FireWarningOnOne::assign(r.Word1, !bitOf(b[0], 7));
            PartitionBits1::ArmingDelay::assign(r.Word1, b[1] >> 4);
            PartitionBits1::DisarmingDelay::assign(r.Word1, b[1] & 0x0Fu);
            PartitionBits::LobbyMask::assign(r.Word0, getLe16(b + 2));
            m.AutoRearmTime[i][p] = b[4];
            decodePartitionName(image, m, i, p);
        }
    }
}

// Device entries are 8 bytes. A type byte of 0xFF clears only the presence bit and leaves the rest
// of the word alone. Byte 0 splits into a 5-bit type and a 3-bit subtype, so 0x43 gives type 3,
// subtype 2. In byte 7, the stored flag is inverted.
void decodeDevices(Image image, SystemModel& m) {
    for (int i = 0; i < kExpanderCount; ++i) {
        ExpanderRecord& e = m.Expanders[i];
        for (int j = 0; j < kDeviceSlots; ++j) {
            ChildDeviceRecord& d = e.Devices[j];
            const std::uint8_t* b = &image[deviceEntryAddress(i, j)];
            auto& w = d.DeviceWord;
            if (b[0] == 0xFF) {
                DeviceWordBits::Present::assign(w, 0);
                continue;
            }
            DeviceWordBits::Present::assign(w, 1);
            DeviceWordBits::Type::assign(w, b[0] & 0x1Fu);
            m.DeviceSubtypes[i][j] = static_cast<std::uint8_t>(b[0] >> 5);
            DeviceWordBits::Partition::assign(w, b[1] & 0x0Fu);
            DeviceWordBits::SupervisionPeriod::assign(w, (b[1] >> 5) & 3u);
            DeviceWordBits::Supervision::assign(w, bitOf(b[1], 7));
            d.DeviceOptions = b[2];
            d.DeviceBlockByte = b[3];
            std::memcpy(d.RadioSettings, b + 4, sizeof d.RadioSettings);
            DeviceWordBits::Stored::assign(w, !(b[7] & kDeviceNotStored));
            DeviceWordBits::NotProgrammed::assign(w, (b[7] & kDeviceNotProgrammed) != 0);
            DeviceWordBits::RadioPending::assign(w, (b[7] & kDeviceRadioPending) != 0);
        }
        // Extension blocks are copied byte for byte, with no decoding.
        for (int k = 0; k < kExtBlockCount; ++k) {
            std::memcpy(e.ExtBlocks[k].Bytes, &image[extBlockAddress(i, k)], sizeof e.ExtBlocks[k].Bytes);
        }
    }
}

// Each global partition record holds its 2-byte code at its start and its number at +4. Expander
// 0's kind then selects how the signal-line area is read. 0x1_ and 0x5_ take a base from identity
// byte 4. 0x2_ and 0x6_ copy the table and read identity byte 3. 0x3_ and 0x4_ decode the 240
// table. Any other kind leaves these fields untouched.
void decodeGlobalAreas(Image image, SystemModel& m) {
    std::memcpy(m.GlobalDeviceData, &image[kGlobalDeviceData], sizeof m.GlobalDeviceData);
    for (int g = 0; g < kGlobalPartitionCount; ++g) {
        std::memcpy(m.GlobalPartitionCodes[g], &image[globalPartitionAddress(g)], 2);
        m.SorvelPartitionNumbers[g] = image[globalPartitionAddress(g) + 4];
    }
    switch (kindOf(image, 0) & 0xF0) {
        case 0x10:
        case 0x50:
            SystemFlagsBits::SorvelBase::assign(m.SystemFlags, image[kKeypadIdentityAddress + 4] & 0x3Fu);
            break;
        case 0x20:
        case 0x60:
            std::memcpy(m.Lumeri2KTable, &image[kSignalLineTable], sizeof m.Lumeri2KTable);
            decodeLoopSupervision(image[kKeypadIdentityAddress + 3], m);
            break;
        case 0x30:
        case 0x40:
            decodeLumeri240Table(image.subspan<kSignalLineTable, kLumeri240TableSize>(), m.Lumeri240Table);
            break;
        default:
            break;
    }
}

// Each expander's relay record is 56 bytes. Bytes 0-5 hold one byte per event class, with one bit
// per relay. Relay r gathers bit r of class byte c into its filter bit c; bit 2 set in bytes 0 and
// 3 gives relay 2 the filter 0b1001.
void decodeRelays(Image image, SystemModel& m) {
    for (int i = 0; i < kExpanderCount; ++i) {
        ExpanderRecord& e = m.Expanders[i];
        const std::uint8_t* b = &image[relayRecordAddress(i)];
        for (int r = 0; r < kRelayCount; ++r) {
            auto& w = e.Relays[r].Word0;
            std::uint32_t own = 0;
            std::uint32_t cn = 0;
            for (int c = 0; c < kRelayEventClasses; ++c) {
                own |= static_cast<std::uint32_t>(bitOf(b[c], r)) << c;
                cn |= static_cast<std::uint32_t>(bitOf(b[kRelayCnFilters + static_cast<std::size_t>(c)], r))
                      << c;
            }
            RelayBits::OwnFilter::assign(w, own);
            RelayBits::CnFilter::assign(w, cn);
            // Each relay but the last takes two bits of byte 6, at bits 2r and 2r+1. The last
            // relay takes bits 0-1 of byte 7. Bit r+2 of byte 7 adds 1, so code 3 with its flag
            // set becomes 4.
            const std::uint32_t code =
                r < kRelayCount - 1 ? (b[kRelayFormats] >> (2 * r)) & 3u : b[kRelayFormats + 1] & 3u;
            RelayBits::Format::assign(w, code + (bitOf(b[kRelayFormats + 1], r + 2) ? 1u : 0u));
            e.Relays[r].Delay = b[kRelayDelays + static_cast<std::size_t>(r)];
        }
        // Bytes 14 and 15 hold the header relay masks, and byte 21 gives its low five bits. Bytes
        // 24+p and 40+p give partition p's relays.
        ExpanderHeaderBits::OwnRelays::assign(e.ExpanderHeader, b[kRelayHeaderOwn]);
        ExpanderHeaderBits::CnRelays::assign(e.ExpanderHeader, b[kRelayHeaderOwn + 1]);
        m.RelayTimeLimitOn[i] = static_cast<std::uint8_t>(b[kRelayTimeLimitOn] & 0x1F);
        for (int p = 0; p < kPartitionCount; ++p) {
            auto& w = e.Partitions[p].Word0;
            PartitionBits::OwnRelays::assign(w, b[kRelayPartitionOwn + static_cast<std::size_t>(p)]);
            PartitionBits::CnRelays::assign(w, b[kRelayPartitionCn + static_cast<std::size_t>(p)]);
        }
        // The time limits and groups lie outside the record, 16 bytes apart per expander.
        m.RelayTimeLimits[i] = getLe16(&image[relayTimeLimitsAddress(i)]);
        const std::uint8_t* groups = &image[relayGroupsAddress(i)];
        // Groups are three little-endian bytes: 0x01, 0x02, 0x03 give 0x030201.
        m.RelayGroups[i] = static_cast<std::uint32_t>(groups[0] | groups[1] << 8 | groups[2] << 16);
    }
    m.CnOptions = image[kCnOptions];
}

}  // namespace

// The size check is the only validation; each index read below relies on the fixed layout fitting
// within 0x8F00 bytes. Each step writes only the fields the image carries, so anything not decoded
// keeps the new system's values.
bool DecodeKeypadImage(std::span<const std::uint8_t> image, SystemModel& m) {
    if (image.size() != kKeypadImageSize) return false;
    decodeRouting(image, m);
    decodeSystemRows(image, m);
    decodeExpanderTables(image, m);
    decodeExpanderRows(image, m);
    decodePartitions(image, m);
    decodeDevices(image, m);
    decodeGlobalAreas(image, m);
    decodeRelays(image, m);
    return true;
}

}  // namespace vessari
