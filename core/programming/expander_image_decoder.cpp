// Reading back: the settings memory of an expander or router put back into the system model.
#include "core/programming/expander_image_decoder.h"

#include <algorithm>
#include <cstring>

#include "core/model/model_defaults.h"

namespace vessari {
namespace {

// Reads exactly N bytes from rom at address into the fixed array. N comes from the destination
// array's size, so the length read always matches the field being filled.
template <std::size_t N>
void copyArea(const RomImage& rom, std::uint32_t address, std::uint8_t (&out)[N]) {
    const auto bytes = rom.area<N>(address);
    std::copy(bytes.begin(), bytes.end(), out);
}

// Keeps what the memory does not hold, re-initialises the record around it and marks it programmed.
void reinitialiseKeepingIdentity(SystemModel& m, int i, CRandomSequence& rnd, std::uint32_t settingsFlags) {
    // Address, type, access code, identity and subtype are saved before InitExpanderRecord resets
    // the record, then written back. Moving the saves below the init call would restore the
    // new-record defaults instead.
    auto& e = m.Expanders[i];
    const std::uint32_t address = ExpanderHeaderBits::Address::get(e.ExpanderHeader);
    const std::uint32_t type = ExpanderHeaderBits::ExpanderType::get(e.ExpanderHeader);
    std::uint8_t accessCode[4];
    std::memcpy(accessCode, e.AccessCode, sizeof accessCode);
    const std::uint8_t identity = m.ExpanderIdentity[i];
    const std::uint32_t subtype = m.ExpanderSubtype[i];

    // Must stay between the saves above and the restores below. The random sequence and settings
    // flags are only passed through.
    InitExpanderRecord(m, i, rnd, settingsFlags);

    ExpanderHeaderBits::Address::assign(e.ExpanderHeader, address);
    ExpanderHeaderBits::ExpanderType::assign(e.ExpanderHeader, type);
    std::memcpy(e.AccessCode, accessCode, sizeof accessCode);
    m.ExpanderIdentity[i] = identity;
    m.ExpanderSubtype[i] = subtype;
    // Marked present, programmed and unchanged, so the record counts as matching the memory just
    // read.
    ExpanderHeaderBits::Present::assign(e.ExpanderHeader, 1);
    ExpanderStateBits::Programmed::assign(e.ExpanderState, 1);
    ExpanderStateBits::Changed::assign(e.ExpanderState, 0);
}

// Runs only for the CN read directly. Node codes are copied only under dynamic routing and only
// when that area was read, eight bytes per node, with node n's byte k at offset 8n+k (node 2, byte
// 3 is offset 19).
void decodeCnDirect(SystemModel& m, const RomImage& rom, const ExpanderReadback& how) {
    decodeCnDirectIdentity(rom.area<kIdentityBlockSize>(kRomIdentityBlock), m);
    if (isDynamicRouting(m)) {
        if (how.nodeCodesRead) {
            const auto codes = rom.area<kNodeCodesSize>(kRomNodeCodes);
            for (int n = 0; n < kNodeCount; ++n) {
                for (int k = 0; k < 8; ++k) m.NodeCodes[n][k] = codes[static_cast<std::size_t>(8 * n + k)];
            }
        }
        for (auto& e : m.Expanders) {  // every address takes the numbered form's top bits
            const std::uint32_t address = ExpanderHeaderBits::Address::get(e.ExpanderHeader);
            // Keeps the low 7 bits and forces bit 7, so 0x05 becomes 0x85 and 0x85 stays 0x85.
            // This applies to every expander record, not only the CN.
            ExpanderHeaderBits::Address::assign(e.ExpanderHeader, (address & 0x7F) | 0x80);
        }
    } else {
        // Without dynamic routing only the CN's address is touched, and it is set to 0.
        ExpanderHeaderBits::Address::assign(m.Expanders[0].ExpanderHeader, 0);
    }
    // Level and duration are two consecutive bytes starting at kRomJamming.
    m.JammingLevel = rom.at(kRomJamming);
    m.JammingDuration = rom.at(kRomJamming + 1);
}

// The random sequence and settings flags go on to the expander address table decoder. Each system
// device slot takes two bytes, type then block byte, with slot n at offsets 2n and 2n+1.
void decodeCnTables(SystemModel& m, const RomImage& rom, CRandomSequence& rnd, std::uint32_t settingsFlags) {
    decodeExpanderAddressTable(rom.area<kExpanderAddressTableSize>(kRomExpanderAddressTable), m, rnd,
                               settingsFlags);
    const auto slots = rom.area<kSystemDevicesSize>(kRomSystemDevices);
    for (int n = 0; n < kSystemDeviceSlotCount; ++n) {
        m.SystemDevices[n].TypeByte = slots[static_cast<std::size_t>(2 * n)];
        m.SystemDevices[n].BlockByte = slots[static_cast<std::size_t>(2 * n + 1)];
    }
    // Block 0 is always copied; the later blocks are copied only when the identity kind is 2 or
    // more.
    copyArea(rom, kRomSystemDeviceBlock0, m.SystemDeviceBlocks[0]);
    if (identityKind(m.ExpanderIdentity[0]) < 2) return;  // smaller memories end before these blocks
    // The range is inclusive at both ends, and block k lies at kRomSystemDeviceBlocks plus k block
    // sizes.
    for (int k = kFirstRomSystemDeviceBlock; k <= kLastRomSystemDeviceBlock; ++k) {
        copyArea(rom, kRomSystemDeviceBlocks + kSystemDeviceBlockSize * static_cast<std::size_t>(k),
                 m.SystemDeviceBlocks[k]);
    }
}

// Slot 0 is skipped. The extension block index is the low 5 bits of entry byte 3, so 0x47 selects
// block 7. That block is fetched for every slot, but DecodeDeviceRecord ignores it when the entry
// is empty.
void decodeDevices(SystemModel& m, int i, const RomImage& rom) {
    for (int j = 1; j < kDeviceSlots; ++j) {
        const auto entry =
            rom.area<kDeviceEntrySize>(kRomDeviceEntries + kDeviceEntrySize * static_cast<std::size_t>(j));
        const int k = entry[3] & 0x1F;
        DecodeDeviceRecord(
            m, i, j, entry,
            rom.area<kRadioBytesSize>(kRomRadioBytes + kRadioBytesSize * static_cast<std::size_t>(j)), k,
            rom.area<kExtBlockSize>(kRomExtBlocks + kExtBlockSize * static_cast<std::size_t>(k)));
    }
}

// Called only for type-0 expanders. Global partition codes and Sorvel numbers are read only for
// the CN, two code bytes per partition at 2g and 2g+1.
void decodeTmekTables(SystemModel& m, int i, const RomImage& rom) {
    auto& e = m.Expanders[i];
    decodeUserTable(rom.area<kUserTableSize>(kRomUserTableLow), e);
    if (i == 0) {
        const auto codes = rom.area<kGlobalPartitionCodesSize>(kRomGlobalPartitionCodes);
        for (int g = 0; g < kGlobalPartitionCount; ++g) {
            m.GlobalPartitionCodes[g][0] = codes[static_cast<std::size_t>(2 * g)];
            m.GlobalPartitionCodes[g][1] = codes[static_cast<std::size_t>(2 * g + 1)];
        }
        copyArea(rom, kRomSorvelPartitionNumbers, m.SorvelPartitionNumbers);
    }
    decodeRelayTable(rom.area<kRelayTableSize>(kRomRelayTable), e);
    m.RelayTimeLimitOn[i] = rom.at(kRomRelayTimeLimitOn);
    decodeRelayOptions(rom.area<kRelayOptionsSize>(kRomRelayOptions), m, i);
    decodeRelayLinks(rom.area<kRelayLinksSize>(kRomRelayLinks), e);
    decodePartitionRelayMasks(rom.area<kPartitionRelayMasksSize>(kRomPartitionRelayMasks), e);
    // The auto-rearm mask is stored as a little-endian 16-bit value.
    m.AutoRearmMask[i] = getLe16(rom.area<kAutoRearmMaskSize>(kRomAutoRearmMask).data());
    copyArea(rom, kRomAutoRearmTime, m.AutoRearmTime[i]);
    copyArea(rom, kRomFireResetTime, m.FireResetTime[i]);
}

// Type 1 copies the table byte for byte and also reads the loop supervision byte. Type 2 goes
// through the Lumeri-240 decoder. Any other type leaves both tables as they are.
void decodeSignalLineTables(SystemModel& m, std::uint32_t type, const RomImage& rom) {
    if (type == 1) {
        copyArea(rom, kRomSignalLineTable, m.Lumeri2KTable);
        decodeLoopSupervision(rom.at(kRomLoopSupervision), m);
    } else if (type == 2) {
        decodeLumeri240Table(rom.area<kLumeri240TableSize>(kRomSignalLineTable), m.Lumeri240Table);
    }
}

}  // namespace

void DecodeExpanderImage(SystemModel& m, int i, const RomImage& rom, const ExpanderReadback& how,
                         CRandomSequence& rnd, std::uint32_t settingsFlags) {
    // Only the low 4 bits are used, so 16 maps to 0, the CN.
    i &= 0x0F;
    const bool cn = i == 0;
    reinitialiseKeepingIdentity(m, i, rnd, settingsFlags);
    auto& e = m.Expanders[i];
    // The type is read after the re-initialisation, which has restored it from the saved value.
    const std::uint32_t type = ExpanderHeaderBits::ExpanderType::get(e.ExpanderHeader);

    // The direct CN decode runs before the identity options and the CN tables. It can rewrite the
    // addresses of every expander, not only i.
    if (cn && how.direct) decodeCnDirect(m, rom, how);
    decodeExpanderIdentityOptions(rom.area<kIdentityBlockSize>(kRomIdentityBlock), m, i);
    decodeHeaderOptions(rom.at(kRomHeaderOptions), e);
    if (cn) decodeCnTables(m, rom, rnd, settingsFlags);
    decodeDevices(m, i, rom);
    // Type 2 has no partition table or technical alarm masks, and only type 0 has the relay and
    // user tables.
    if (type != 2) {
        decodePartitionTable(rom.area<kPartitionTableSize>(kRomPartitionTable), e);
        decodeTechAlarmMasks(rom.area<kTechAlarmMasksSize>(kRomTechAlarmMasks), e);
    }
    if (type == 0) decodeTmekTables(m, i, rom);
    if (cn) decodeSignalLineTables(m, type, rom);
    decodeLinkCodes(rom.area<kLinkCodesSize>(kRomLinkCodes), e);
}

// Indices are masked to 0-15 and 0-63. A slot whose first byte is 0x00 or 0xFF is treated as
// empty: only its address and present bits are cleared.
void DecodeDeviceEntry(SystemModel& m, int i, int j, std::span<const std::uint8_t, kDeviceEntrySize> entry,
                       std::span<const std::uint8_t, kRadioBytesSize> radio) {
    i &= 0x0F;
    j &= 0x3F;
    auto& d = m.Expanders[i].Devices[j];
    if (entry[0] == 0x00 || entry[0] == 0xFF) {  // an empty slot keeps its other bytes
        d.DeviceWord &= ~(DeviceWordBits::Address::kMask | DeviceWordBits::Present::kMask);
        return;
    }
    // Built in a copy so that bits not assigned here keep their old values. Byte 0 holds the type
    // in its low 5 bits and the subtype in its top 3, so 0x43 gives type 3, subtype 2. Byte 1
    // holds the partition in bits 0-3, the period in bits 5-6 and supervision in bit 7, so 0xA3
    // gives partition 3, period 1, supervision on.
    std::uint32_t w = d.DeviceWord;
    DeviceWordBits::Address::assign(w, static_cast<std::uint32_t>(j));
    DeviceWordBits::Present::assign(w, 1);
    DeviceWordBits::Stored::assign(w, 1);
    DeviceWordBits::Type::assign(w, entry[0] & 0x1Fu);
    DeviceWordBits::Partition::assign(w, entry[1] & 0x0Fu);
    DeviceWordBits::SupervisionPeriod::assign(w, (entry[1] >> 5) & 3u);
    DeviceWordBits::Supervision::assign(w, (entry[1] >> 7) & 1u);
    // Stored is set and both pending marks are cleared, because the slot now reflects the memory.
    DeviceWordBits::RadioPending::assign(w, 0);
    DeviceWordBits::NotProgrammed::assign(w, 0);
    d.DeviceWord = w;
    m.DeviceSubtypes[i][j] = static_cast<std::uint8_t>(entry[0] >> 5);
    d.DeviceOptions = entry[2];
    d.DeviceBlockByte = entry[3];
    std::copy(radio.begin(), radio.end(), d.RadioSettings);
    // CN slots from kFirstGlobalSlot onward also keep entry bytes 4-7 as global device data,
    // indexed from 0.
    if (i == 0 && j >= kFirstGlobalSlot) {
        for (int n = 0; n < 4; ++n)
            m.GlobalDeviceData[j - kFirstGlobalSlot][n] = entry[static_cast<std::size_t>(4 + n)];
    }
}

// Only non-empty entries of a control-unit type take the extension block. The type checked is the
// one just stored from entry byte 0.
void DecodeDeviceRecord(SystemModel& m, int i, int j, std::span<const std::uint8_t, kDeviceEntrySize> entry,
                        std::span<const std::uint8_t, kRadioBytesSize> radio, int k,
                        std::span<const std::uint8_t, kExtBlockSize> extBlock) {
    DecodeDeviceEntry(m, i, j, entry, radio);
    if (entry[0] == 0x00 || entry[0] == 0xFF) return;
    i &= 0x0F;
    j &= 0x3F;
    k &= 0x1F;
    const int type = deviceType(m.Expanders[i].Devices[j]);
    if (IsControlUnitType(type)) {
        auto& block = m.Expanders[i].ExtBlocks[k].Bytes;
        std::copy(extBlock.begin(), extBlock.end(), block);
        if (type == kDeviceTypeActuatingBlock) {
            // Bytes 30-31 are the registered key mask; an unregistered key keeps no group.
            const std::uint16_t keys = getLe16(&block[30]);
            // The registered key mask is also kept as the slot's device word.
            m.DeviceWords[i][j] = keys;
            // Each key owns 2 group bits, four keys per byte from byte 26, so key q sits in byte
            // 26+q/4 at bit 2*(q%4). For example, unregistered key 6 clears bits 4-5 of byte 27.
            for (int q = 0; q < 16; ++q) {
                if (keys & (1u << q)) continue;
                block[26 + q / 4] = static_cast<std::uint8_t>(block[26 + q / 4] & ~(3u << (2 * (q % 4))));
            }
        }
    }
}

// Follows the same save, re-initialise and restore pattern as expanders. The identity block is
// decoded last, so its values override the defaults from InitRouterRecord.
void DecodeRouterImage(SystemModel& m, int r, IdentityBytes block) {
    r &= 0x0F;
    auto& router = m.Routers[r];
    const std::uint32_t address = RouterFlagsBits::Address::get(router.RouterFlags);
    const std::uint32_t kind = RouterFlagsBits::Kind::get(router.RouterFlags);
    std::uint8_t accessCode[4];
    std::memcpy(accessCode, router.AccessCode, sizeof accessCode);
    const std::uint8_t identity = router.Identity;

    InitRouterRecord(m, r);

    auto& f = router.RouterFlags;
    RouterFlagsBits::Address::assign(f, address);
    RouterFlagsBits::Kind::assign(f, kind);
    std::memcpy(router.AccessCode, accessCode, sizeof accessCode);
    router.Identity = identity;
    RouterFlagsBits::Present::assign(f, 1);
    RouterFlagsBits::Programmed::assign(f, 1);
    RouterFlagsBits::Changed::assign(f, 0);
    decodeRouterIdentity(block, router);
}

}  // namespace vessari
