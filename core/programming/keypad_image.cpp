// The builder of the keypad's configuration image.
#include "core/programming/keypad_image.h"

#include <algorithm>
#include <cstring>

#include "core/model/bit_field.h"
#include "core/programming/expander_image.h"
#include "core/programming/keypad_image_layout.h"
#include "core/programming/settings_memory.h"

namespace vessari {
namespace {

using namespace keypad_layout;

// Returns mask when on is true and 0 otherwise; used to build flag bytes by OR.
std::uint8_t flagIf(bool on, std::uint8_t mask) {
    return on ? mask : 0;
}

// Copies bytes into the image starting at address; address plus the span length must stay within
// the image.
void put(KeypadImage& image, std::size_t address, std::span<const std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(address));
}

// Clears the half-open range from to to.
void zero(KeypadImage& image, std::size_t from, std::size_t to) {
    std::fill(image.begin() + static_cast<std::ptrdiff_t>(from),
              image.begin() + static_cast<std::ptrdiff_t>(to), 0);
}

// Packs the same layout DecodeDeviceEntry reads: subtype in the top 3 bits of byte 0 and type
// below it, so subtype 2 with type 3 gives 0x43. Byte 7 carries three status flags, with Stored
// inverted: a stored device sets no kDeviceNotStored bit.
std::array<std::uint8_t, kDeviceEntrySize> deviceEntry(const SystemModel& m, int i, int j) {
    const ChildDeviceRecord& d = m.Expanders[i].Devices[j];
    const std::uint32_t w = d.DeviceWord;
    std::array<std::uint8_t, kDeviceEntrySize> b{};
    b[0] = LowByte((m.DeviceSubtypes[i][j] & 7u) << 5 | DeviceWordBits::Type::get(w));
    b[1] = LowByte(DeviceWordBits::Partition::get(w) | DeviceWordBits::SupervisionPeriod::get(w) << 5 |
                  DeviceWordBits::Supervision::get(w) << 7);
    b[2] = d.DeviceOptions;
    b[3] = d.DeviceBlockByte;
    std::copy(std::begin(d.RadioSettings), std::end(d.RadioSettings), b.begin() + 4);
    b[7] = LowByte(flagIf(!DeviceWordBits::Stored::test(w), kDeviceNotStored) |
                  flagIf(DeviceWordBits::NotProgrammed::test(w), kDeviceNotProgrammed) |
                  flagIf(DeviceWordBits::RadioPending::test(w), kDeviceRadioPending));
    return b;
}

void putDevices(KeypadImage& image, const SystemModel& m) {
    for (int i = 0; i < kExpanderCount; ++i) {
        const ExpanderRecord& e = m.Expanders[i];
        for (int j = 0; j < kDeviceSlots; ++j) {
            // Absent slots are not written and keep the image's initial bytes.
            if (isDevicePresent(e.Devices[j])) put(image, deviceEntryAddress(i, j), deviceEntry(m, i, j));
        }
        // Every extension block of every expander is written, whether or not any device uses it.
        for (int k = 0; k < kExtBlockCount; ++k) put(image, extBlockAddress(i, k), e.ExtBlocks[k].Bytes);
    }
}

// The CN's type chooses the table. Type 1 writes the model's table as is, type 2 writes an
// encoding of the address table built from the model, and any other type leaves the area at its
// fill.
void putSignalLineTable(KeypadImage& image, const SystemModel& m) {
    const std::uint32_t type = ExpanderHeaderBits::ExpanderType::get(m.Expanders[0].ExpanderHeader);
    if (type == 1) put(image, kSignalLineTable, m.Lumeri2KTable);
    if (type == 2) put(image, kSignalLineTable, encodeLumeri240Table(BuildAddressTable(m)));
}

void putCnAreas(KeypadImage& image, const SystemModel& m) {
    for (int b = 0; b < kSystemDeviceBlockCount; ++b) {
        put(image, kSystemDeviceBlocks + kSystemDeviceBlockSize * static_cast<std::size_t>(b),
            m.SystemDeviceBlocks[b]);
    }
    image[kCnOptions] = m.CnOptions;
    for (int i = 0; i < kExpanderCount; ++i) {
        // Only bytes 1-2 and 3-5 of the encoded options are used here; the CN options byte is
        // written separately from m.CnOptions.
        const auto options = encodeRelayOptions(m, i);  // CN options, 2 limit bytes, 3 group bytes
        put(image, relayTimeLimitsAddress(i), std::span(options).subspan(1, 2));
        put(image, relayGroupsAddress(i), std::span(options).subspan(3, 3));
    }
    // Node codes, eight bytes per node, are written only under dynamic routing.
    if (!isDynamicRouting(m)) return;
    for (int n = 0; n < kNodeCount; ++n)
        put(image, kNodeCodes + 8u * static_cast<std::size_t>(n), m.NodeCodes[n]);
}

// The low nibble holds the global partition number minus one, so global 3 gives 0x02 with
// kPartitionGlobal set. The fire-warning flag is inverted: it is set when FireWarningOnOne is off.
std::uint8_t partitionByte0(const SystemModel& m, int i, int p) {
    const PartitionRecord& r = m.Expanders[i].Partitions[p];
    const std::uint32_t global = PartitionBits::GlobalPartition::get(r.Word0);
    // Without a global partition, global - 1 wraps to 0x0F in the low bits: the keypad expects that.
    return LowByte(((global - 1) & 0x0F) | flagIf(global != 0, kPartitionGlobal) |
                  flagIf(PartitionBits1::FireResetOnDisarm::test(r.Word1), kPartitionFireReset) |
                  flagIf(!PartitionBits1::FireWarningOnOne::test(r.Word1), kPartitionNoFireWarning));
}

// strnlen bounds the read at kPartitionNameChars, so the comment need not be terminated. A
// non-empty name zeroes the whole field, then writes the text and an end mark right after it. For
// example, "Hall" gives text in bytes 0-3, kNameEnd in byte 4 and zeros after that.
void putPartitionName(KeypadImage& image, const SystemModel& m, int i, int p,
                      const KeypadIdentity& identity) {
    const std::size_t at = partitionNameAddress(i, p);
    const char* name = m.PartitionComments[i][p];
    const std::size_t length = strnlen(name, kPartitionNameChars);
    if (length == 0) {
        // The default name; the rest of the field keeps the image's 0xFF.
        put(image, at, DefaultKeypadPartitionName(identity));
        return;
    }
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(at), kPartitionNameSize, 0);
    std::memcpy(image.data() + at, name, length);
    image[at + length] = kNameEnd;
}

void putPartitions(KeypadImage& image, const SystemModel& m, const KeypadIdentity& identity) {
    for (int i = 0; i < kExpanderCount; ++i) {
        for (int p = 0; p < kPartitionCount; ++p) {
            const PartitionRecord& r = m.Expanders[i].Partitions[p];
            const std::size_t at = partitionAddress(i, p);
            image[at] = partitionByte0(m, i, p);
            // The arming delay goes in the high nibble and the disarming delay in the low nibble.
            image[at + 1] = LowByte(PartitionBits1::ArmingDelay::get(r.Word1) << 4 |
                                   PartitionBits1::DisarmingDelay::get(r.Word1));
            // Bytes 2-3 hold the lobby mask in little-endian order, and byte 4 holds the
            // auto-rearm time.
            putLe16(&image[at + 2], static_cast<std::uint16_t>(PartitionBits::LobbyMask::get(r.Word0)));
            image[at + 4] = m.AutoRearmTime[i][p];
            putPartitionName(image, m, i, p, identity);
        }
    }
    // Each global partition takes its code bytes at its address and its Sorvel number 4 bytes
    // further on.
    for (int g = 0; g < kGlobalPartitionCount; ++g) {
        put(image, globalPartitionAddress(g), m.GlobalPartitionCodes[g]);
        image[globalPartitionAddress(g) + 4] = m.SorvelPartitionNumbers[g];
    }
}

// Two bytes per expander. With dynamic routing, the first byte is address>>2 for a present
// expander, and the second is the router flags shifted right by 5 when that router is present,
// otherwise 0. Without dynamic routing, only present expanders are written, with the address split
// across both bytes: 0x85 gives 0x21 and 0x40.
void putNodeTable(KeypadImage& image, const SystemModel& m) {
    const bool dynamic = isDynamicRouting(m);
    for (int i = 0; i < kExpanderCount; ++i) {
        const std::size_t at = kNodeTable + 2u * static_cast<std::size_t>(i);
        const std::uint32_t address = ExpanderHeaderBits::Address::get(m.Expanders[i].ExpanderHeader);
        const bool present = isExpanderPresent(m, i);
        if (dynamic) {
            const std::uint32_t f = m.Routers[i].RouterFlags;
            image[at] = present ? LowByte(address >> 2) : 0;
            image[at + 1] = RouterFlagsBits::Present::test(f) ? LowByte(f >> 5) : 0;
        } else if (present) {
            image[at] = LowByte(address >> 2);
            image[at + 1] = LowByte(address << 6);
        }
    }
}

// Absent gives 0, and programmed gives the stored identity. Otherwise the kind comes from the
// table indexed by expander type, which covers types 0 to 3.
std::uint8_t expanderKind(const SystemModel& m, int i) {
    const ExpanderRecord& e = m.Expanders[i];
    if (!isExpanderPresent(m, i)) return 0;
    if (ExpanderStateBits::Programmed::test(e.ExpanderState)) return m.ExpanderIdentity[i];
    static constexpr std::uint8_t kUnprogrammedKinds[4] = {0x11, 0x21, 0x31, 0x00};
    return kUnprogrammedKinds[ExpanderHeaderBits::ExpanderType::get(e.ExpanderHeader)];
}

void putSystemRows(KeypadImage& image, const SystemModel& m) {
    for (int i = 0; i < kExpanderCount; ++i)
        image[kExpanderKinds + static_cast<std::size_t>(i)] = expanderKind(m, i);
    image[kSystemCodeHigh] = m.SystemCode;
    image[kSystemCodeLow] = m.SystemCodeLow;
    image[kChannelCode] = LowByte(SystemFlagsBits::ChannelCode::get(m.SystemFlags));
    image[kJammingLevel] = m.JammingLevel;
    image[kJammingDuration] = m.JammingDuration;
    for (int i = 0; i < kExpanderCount; ++i) {
        // Each expander's auto-rearm mask is two bytes, little-endian, at 2i.
        putLe16(&image[kAutoRearmMasks + 2u * static_cast<std::size_t>(i)], m.AutoRearmMask[i]);
    }
    // Sixteen global device records of four bytes each, laid out back to back.
    for (int k = 0; k < 16; ++k)
        put(image, kGlobalDeviceData + 4u * static_cast<std::size_t>(k), m.GlobalDeviceData[k]);
}

// Absent expanders are skipped. The encoded link codes are four groups on an 8-byte stride, of
// which only the first four bytes of each are written, packed together. Group 2 takes encoded
// bytes 16-19 and writes them at offset 8.
void putExpanderTables(KeypadImage& image, const SystemModel& m) {
    for (int i = 0; i < kExpanderCount; ++i) {
        if (!isExpanderPresent(m, i)) continue;
        const auto codes = encodeLinkCodes(m.Expanders[i]);
        for (int c = 0; c < 4; ++c) {
            put(image, linkCodesAddress(i) + 4u * static_cast<std::size_t>(c),
                std::span(codes).subspan(8u * static_cast<std::size_t>(c), 4));
        }
        put(image, usersAddress(i), encodeUserTable(m.Expanders[i]));
    }
}

// Bit r in each class byte stands for relay r. Own-filter bits are set only for type-0 expanders,
// while CN-filter bits are set for every type.
std::array<std::uint8_t, kRelayRecordSize> relayRecord(const SystemModel& m, int i) {
    const ExpanderRecord& e = m.Expanders[i];
    const bool tmek = ExpanderHeaderBits::ExpanderType::get(e.ExpanderHeader) == 0;
    std::array<std::uint8_t, kRelayRecordSize> b{};
    for (int r = 0; r < kRelayCount; ++r) {
        const std::uint32_t w = e.Relays[r].Word0;
        const std::uint32_t format = RelayBits::Format::get(w);
        const std::uint8_t bitR = LowByte(1u << r);
        for (int c = 0; c < kRelayEventClasses; ++c) {
            if (tmek && (RelayBits::OwnFilter::get(w) >> c & 1u)) b[static_cast<std::size_t>(c)] |= bitR;
            if (RelayBits::CnFilter::get(w) >> c & 1u)
                b[kRelayCnFilters + static_cast<std::size_t>(c)] |= bitR;
        }
        // SwitchNc is written as code 3; other formats keep their low 2 bits.
        const std::uint32_t code = format == kRelayFormatSwitchNc ? 3 : format & 3u;
        // Each relay but the last gets 2 bits of kRelayFormats. The last relay uses the low bits
        // of the next byte.
        if (r < kRelayCount - 1) {
            b[kRelayFormats] |= LowByte(code << (2 * r));
        } else {
            b[kRelayFormats + 1] |= LowByte(code);
        }
        // SwitchNc also sets bit r+2 of the second format byte, so relay 1 in SwitchNc form sets
        // bits 2-3 of kRelayFormats and bit 3 of the byte after it.
        if (format == kRelayFormatSwitchNc) b[kRelayFormats + 1] |= LowByte(1u << (r + 2));
        b[kRelayDelays + static_cast<std::size_t>(r)] = e.Relays[r].Delay;
    }
    b[kRelayHeaderOwn] = LowByte(ExpanderHeaderBits::OwnRelays::get(e.ExpanderHeader));
    b[kRelayHeaderOwn + 1] = LowByte(ExpanderHeaderBits::CnRelays::get(e.ExpanderHeader));
    // Only the low 5 bits of the time limit are kept.
    b[kRelayTimeLimitOn] = LowByte(m.RelayTimeLimitOn[i] & 0x1Fu);
    for (int p = 0; p < kPartitionCount; ++p) {
        const std::uint32_t w = e.Partitions[p].Word0;
        b[kRelayPartitionOwn + static_cast<std::size_t>(p)] = LowByte(PartitionBits::OwnRelays::get(w));
        b[kRelayPartitionCn + static_cast<std::size_t>(p)] = LowByte(PartitionBits::CnRelays::get(w));
    }
    return b;
}

std::array<std::uint8_t, kExpanderRowSize> expanderRow(const SystemModel& m, int i) {
    const ExpanderRecord& e = m.Expanders[i];
    const std::uint32_t h = e.ExpanderHeader;
    std::array<std::uint8_t, kExpanderRowSize> b{};
    // Type 0 starts from 0x03, adding 0x04 when primary power is off and 0x08 when secondary power
    // is off. Other types get 0x0F.
    if (ExpanderHeaderBits::ExpanderType::get(h) == 0) {
        b[0] = LowByte(0x03 | flagIf(!ExpanderHeaderBits::PrimaryPower::test(h), 0x04) |
                      flagIf(!ExpanderHeaderBits::SecondaryPower::test(h), 0x08));
    } else {
        b[0] = 0x0F;
    }
    b[1] = LowByte(flagIf((m.ExpanderOptionMaskA >> i) & 1u, 0x80) |
                  flagIf((m.ExpanderOptionMaskB >> i) & 1u, 0x40));
    // Only the CN row carries system-wide flags. The 0x40 bit is inverted: it is set when fire
    // reset needs a password.
    if (i == 0) {
        const std::uint32_t f = m.SystemFlags;
        b[0] |= LowByte(flagIf(SystemFlagsBits::SorvelSupport::test(f), 0x10) |
                       flagIf(SystemFlagsBits::AutonomousMode::test(f), 0x20) |
                       flagIf(!SystemFlagsBits::FireResetWithoutPassword::test(f), 0x40));
        b[1] |= flagIf(SystemOptionsBits::GlobalSupervisionFromKeypads::test(m.SystemOptions), 0x20);
    }
    b[2] = encodeHeaderOptions(e);
    std::copy(std::begin(e.AccessCode), std::end(e.AccessCode), b.begin() + 8);
    // Bytes 8-11 hold the current access code. Bytes 12-15 hold the new one while a change is
    // pending and repeat the current one otherwise. Bytes 3-7 stay zero.
    const bool pending = ExpanderStateBits::CodeChangePending::test(e.ExpanderState);
    const AccessCodeBytes& second = pending ? e.NewAccessCode : e.AccessCode;
    std::copy(std::begin(second), std::end(second), b.begin() + 12);
    return b;
}

}  // namespace

// The keypad counts as bound only when its bound bit is set and both system code bytes match the
// model.
bool KeypadBoundToSystem(const SystemModel& m, const KeypadReadout& readout) {
    return (readout.identity[1] & KeypadIdentityBits::kBound) != 0 && readout.systemCode[0] == m.SystemCode &&
           readout.systemCode[1] == m.SystemCodeLow;
}

// An unbound keypad has its bound bits and slot cleared. The long-range bit is always rewritten
// from the model. Byte 3 changes only for a type-1 CN and byte 4 only for a type-0 CN.
KeypadIdentity AdjustKeypadIdentity(const SystemModel& m, const KeypadReadout& readout) {
    KeypadIdentity id = readout.identity;
    if (!KeypadBoundToSystem(m, readout)) {
        id[0] = LowByte(id[0] & ~KeypadIdentityBits::kBoundByte0);
        id[1] = LowByte(id[1] & ~(KeypadIdentityBits::kSlotMask | KeypadIdentityBits::kBound));
    }
    const bool longRange = SystemOptionsBits::LongRange::test(m.SystemOptions);
    id[1] =
        LowByte((id[1] & ~KeypadIdentityBits::kLongRange) | flagIf(longRange, KeypadIdentityBits::kLongRange));
    const std::uint32_t cnType = ExpanderHeaderBits::ExpanderType::get(m.Expanders[0].ExpanderHeader);
    if (cnType == 1) id[3] = encodeLoopSupervision(m);
    if (cnType == 0) id[4] = LowByte(SystemFlagsBits::SorvelBase::get(m.SystemFlags));
    return id;
}

std::vector<std::uint8_t> DefaultKeypadPartitionName(const KeypadIdentity& identity) {
    // Nine bytes of the default name, followed by kNameEnd unless the identity asks for no mark.
    std::vector<std::uint8_t> name(kDefaultPartitionName, kDefaultPartitionName + 9);
    if ((identity[0] & KeypadIdentityBits::kNameWithoutMark) == 0) name.push_back(kNameEnd);
    return name;
}

KeypadImage BuildKeypadImage(const SystemModel& m, const KeypadReadout& readout) {
    // The image starts as all 0xFF, with three ranges cleared to zero. Every later write overrides
    // this fill, so the fill must come first.
    KeypadImage image(kKeypadImageSize, 0xFF);
    zero(image, kSystemDevices, kSlotWordsEnd);
    zero(image, kNodeTable, kExpanderKinds + kExpanderCount);
    zero(image, kRelayRecords, kExpanderRows);

    // The identity is adjusted before the partitions are written, because default names depend on
    // it. The adjusted identity is also what gets stored.
    const KeypadIdentity identity = AdjustKeypadIdentity(m, readout);
    putDevices(image, m);
    putSignalLineTable(image, m);
    putCnAreas(image, m);
    putPartitions(image, m, identity);
    put(image, kKeypadIdentityAddress, identity);
    for (int s = 0; s < kSystemDeviceSlotCount; ++s) {
        image[kSystemDevices + 2u * static_cast<std::size_t>(s)] = m.SystemDevices[s].TypeByte;
        image[kSystemDevices + 2u * static_cast<std::size_t>(s) + 1] = m.SystemDevices[s].BlockByte;
    }
    // The slot word is written only for a bound keypad, at the slot read from its identity.
    if (KeypadBoundToSystem(m, readout)) {
        put(image,
            kKeypadSlotWords + kKeypadSlotWordSize * static_cast<std::size_t>(keypadSlot(readout.identity)),
            readout.slotWord);
    }
    putNodeTable(image, m);
    putSystemRows(image, m);
    putExpanderTables(image, m);
    for (int i = 0; i < kExpanderCount; ++i) {
        put(image, relayRecordAddress(i), relayRecord(m, i));
        put(image, expanderRowAddress(i), expanderRow(m, i));
    }
    return image;
}

}  // namespace vessari
