// Builders of the expander and router programming images and of the Lumeri-240 address table.
#include "core/programming/expander_image.h"

#include <algorithm>
#include <stdexcept>

#include "core/programming/settings_memory.h"

namespace vessari {
namespace {

void addBlock(ExpanderImage& image, std::uint32_t address, std::span<const std::uint8_t> bytes) {
    // Each record holds one to kImageBlockCapacity bytes. An empty or oversize span, or an image
    // already holding kMaxImageBlocks records, throws std::logic_error.
    if (bytes.empty() || bytes.size() > kImageBlockCapacity || image.size() >= kMaxImageBlocks) {
        throw std::logic_error("image block out of its limits");
    }
    ImageBlock block;
    // The address is truncated to 16 bits.
    block.address = static_cast<std::uint16_t>(address);
    block.count = static_cast<std::uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.data.begin());
    image.push_back(block);
}

void addByte(ExpanderImage& image, std::uint32_t address, std::uint8_t byte) {
    addBlock(image, address, std::span<const std::uint8_t>(&byte, 1));
}

// An area longer than one record goes as consecutive records of `chunk` bytes.
void addChunks(ExpanderImage& image, std::uint32_t address, std::span<const std::uint8_t> bytes,
               std::size_t chunk) {
    // Example: 70 bytes in chunks of 32 become records of 32, 32 and 6 bytes at address, +32 and
    // +64.
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        addBlock(image, address + at, bytes.subspan(at, std::min(chunk, bytes.size() - at)));
    }
}

std::array<std::uint8_t, kNodeCodesSize> nodeCodeBytes(const SystemModel& m) {
    std::array<std::uint8_t, kNodeCodesSize> b{};
    // Node n's eight codes occupy bytes 8n to 8n + 7.
    for (int n = 0; n < kNodeCount; ++n) {
        for (int k = 0; k < 8; ++k) b[static_cast<std::size_t>(8 * n + k)] = m.NodeCodes[n][k];
    }
    return b;
}

void addNodeCodes(ExpanderImage& image, const SystemModel& m) {
    addChunks(image, kRomNodeCodes, nodeCodeBytes(m), kImageBlockCapacity);
}

std::array<std::uint8_t, kGlobalPartitionCodesSize> globalPartitionCodeBytes(const SystemModel& m) {
    std::array<std::uint8_t, kGlobalPartitionCodesSize> b{};
    // Two bytes per global partition, in partition order.
    for (int g = 0; g < kGlobalPartitionCount; ++g) {
        b[static_cast<std::size_t>(2 * g)] = m.GlobalPartitionCodes[g][0];
        b[static_cast<std::size_t>(2 * g + 1)] = m.GlobalPartitionCodes[g][1];
    }
    return b;
}

void addTmekTables(ExpanderImage& image, const SystemModel& m, int i) {
    const auto& e = m.Expanders[i];
    const auto users = encodeUserTable(e);
    // The encoded user table is split into two halves written at two separate addresses.
    addBlock(image, kRomUserTableLow, std::span(users).first(kUserTableHalfSize));
    addBlock(image, kRomUserTableHigh, std::span(users).subspan(kUserTableHalfSize));
    // Only the CN's image carries the global partition codes and the partition numbers.
    if (i == 0) {
        addBlock(image, kRomGlobalPartitionCodes, globalPartitionCodeBytes(m));
        addBlock(image, kRomSorvelPartitionNumbers, m.SorvelPartitionNumbers);
    }
    addBlock(image, kRomRelayTable, encodeRelayTable(e));
    // The relay on-time limit is kept to 5 bits, 0 to 31.
    addByte(image, kRomRelayTimeLimitOn, static_cast<std::uint8_t>(m.RelayTimeLimitOn[i] & 0x1F));
    addBlock(image, kRomRelayOptions, encodeRelayOptions(m, i));
    addBlock(image, kRomRelayLinks, encodeRelayLinks(e));
    addBlock(image, kRomPartitionRelayMasks, encodePartitionRelayMasks(e));
    std::array<std::uint8_t, kAutoRearmMaskSize> rearm{};
    // The 16-bit mask is stored low byte first.
    putLe16(rearm.data(), m.AutoRearmMask[i]);
    addBlock(image, kRomAutoRearmMask, rearm);
    addBlock(image, kRomAutoRearmTime, m.AutoRearmTime[i]);
    addBlock(image, kRomFireResetTime, m.FireResetTime[i]);
}

void addSignalLineTables(ExpanderImage& image, const SystemModel& m, std::uint32_t type) {
    // Type 1 gets the stored table in 32-byte records plus the loop supervision byte; type 2 gets
    // the built address table; other types get nothing here.
    if (type == 1) {
        addChunks(image, kRomSignalLineTable, m.Lumeri2KTable, 32);
        addByte(image, kRomLoopSupervision, encodeLoopSupervision(m));
    } else if (type == 2) {
        addChunks(image, kRomSignalLineTable, encodeLumeri240Table(BuildAddressTable(m)),
                  kImageBlockCapacity);
    }
}

// Gives the low byte of an address-table entry from the device's type, its subtype and byte 2 of
// its radio settings.
std::uint8_t addressClassCode(const SystemModel& m, int expander, int slot) {
    const auto& d = m.Expanders[expander].Devices[slot];
    const int subtype = m.DeviceSubtypes[expander][slot] & 0x07;
    const std::uint8_t radio = d.RadioSettings[2];
    switch (deviceType(d)) {
        case 2:
            if (subtype == 2 || subtype == 4) return 0x11;
            // With radio byte 0x05, subtype 0 gives 0x15 and subtype 3 gives 0x14; subtypes 2 and
            // 4 give 0x11 whatever the radio byte holds.
            return static_cast<std::uint8_t>(0x10 | (radio & (subtype == 3 ? 0x06 : 0x07)));
        case 3:
            return 0x19;
        case 4:
            return 0x20;
        case 5:
            return 0x18;
        case 6:
            return 0x48;
        case 11:
            return 0x40;
        case 13:
            return 0x43;
        // Types without a case give 0.
        default:
            return 0x00;
    }
}

}  // namespace

ExpanderImage BuildExpanderImage(const SystemModel& m, int i, bool remote) {
    // The index is kept to 4 bits.
    i &= 0x0F;
    const bool cn = i == 0;
    const auto& e = m.Expanders[i];
    const std::uint32_t type = ExpanderHeaderBits::ExpanderType::get(e.ExpanderHeader);
    ExpanderImage image;

    const auto identity = encodeExpanderIdentity(m, i);
    // A remote image leaves out the identity's first five bytes and starts its record five bytes
    // into the block.
    if (remote) {
        addBlock(image, kRomIdentityBlock + 5, std::span(identity).subspan(5));
    } else {
        addBlock(image, kRomIdentityBlock, identity);
    }
    addByte(image, kRomHeaderOptions, encodeHeaderOptions(e));
    addBlock(image, kRomJamming, std::array<std::uint8_t, kJammingSize>{m.JammingLevel, m.JammingDuration});
    // Only the CN's image carries the address table, the signal-line tables and the global
    // partition masks.
    if (cn) addBlock(image, kRomExpanderAddressTable, encodeExpanderAddressTable(m));
    addBlock(image, kRomPartitionTable, encodePartitionTable(e));

    // The TMEK tables go only into a type 0 image.
    if (type == 0) addTmekTables(image, m, i);
    if (cn) addSignalLineTables(image, m, type);

    if (cn) {
        for (int p = 0; p < kGlobalPartitionCount; ++p) {
            // Mask p sits at the base plus kGlobalPartitionMaskSize × p.
            addBlock(image, kRomGlobalPartitionMasks + kGlobalPartitionMaskSize * static_cast<std::size_t>(p),
                     encodeGlobalPartitionMasks(m, p));
        }
    }
    // Link or node codes go only into a direct image: dynamic routing writes every node's codes,
    // otherwise the expander's link codes are written.
    if (!remote) {
        if (isDynamicRouting(m)) {
            addNodeCodes(image, m);
        } else {
            addBlock(image, kRomLinkCodes, encodeLinkCodes(e));
        }
    }
    if (!cn) {
        // A non-CN image carries a mirror entry for each present device from kFirstGlobalSlot on;
        // entry k sits at the base plus kDeviceEntrySize × k, and absent devices leave gaps.
        for (int k = 0; k < kDeviceSlots - kFirstGlobalSlot; ++k) {
            if (!isDevicePresent(e.Devices[kFirstGlobalSlot + k])) continue;
            addBlock(image, kRomGlobalDeviceEntries + kDeviceEntrySize * static_cast<std::size_t>(k),
                     encodeGlobalMirrorEntry(m, i, k));
        }
    }
    // The technical alarm masks are the last record of every expander image.
    addBlock(image, kRomTechAlarmMasks, encodeTechAlarmMasks(e));
    return image;
}

ExpanderImage BuildRouterImage(const SystemModel& m, int r, bool remote) {
    r &= 0x0F;
    ExpanderImage image;
    const auto identity = encodeRouterIdentity(m, r);
    if (remote) {
        // A remote router image leaves out the identity's first six bytes.
        addBlock(image, kRomIdentityBlock + 6, std::span(identity).subspan(6));
    } else {
        addBlock(image, kRomIdentityBlock, identity);
    }
    addByte(image, kRomHeaderOptions, encodeRouterHeaderOptions(m.Routers[r]));
    addBlock(image, kRomJamming, std::array<std::uint8_t, kJammingSize>{m.JammingLevel, m.JammingDuration});
    // Node codes go only into a direct router image.
    if (!remote) addNodeCodes(image, m);
    return image;
}

std::array<std::uint16_t, 256> BuildAddressTable(const SystemModel& m) {
    std::array<std::uint16_t, 256> out{};
    // Entries 0 to 254 are translated.
    for (int n = 0; n < 255; ++n) {
        const std::uint16_t entry = m.Lumeri240Table[n];
        if (entry == 0xFFFF) {
            out[n] = entry;
        } else if ((entry & 0xF8) == 0) {  // an expander entry
            out[n] = static_cast<std::uint16_t>(entry & 0xE000);
        } else {
            const int expander = entry >> 13;
            // Example: 0x4310 gives expander 0x4310 >> 13 = 2 and slot (0x43 & 0x1F) + 1 = 4; the
            // high byte 0x43 is kept, and the low byte becomes that device's class code.
            const int slot = ((entry >> 8) & 0x1F) + 1;
            out[n] = static_cast<std::uint16_t>((entry & 0xFF00) | addressClassCode(m, expander, slot));
        }
    }
    out[255] = m.Lumeri240Table[255];  // the line's base address
    return out;
}

}  // namespace vessari
