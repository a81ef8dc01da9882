// New-system defaults.
#include "core/model/model_defaults.h"

#include <cstring>

#include "core/model/access_code.h"
#include "core/files/program_settings.h"

namespace vessari {
namespace {

// Builds the record of a new system, and resets single expanders, routers, slots and blocks.
// NewSystemModel zeroes the model, sets dynamic routing and draws the system code and radio
// channel from the caller's CRandomSequence. It then runs InitExpanderRecord for each expander and
// InitRouterRecord for each router, and finally draws the node codes. Every random value comes
// from that one sequence, so the draw order fixes the result for a given generator state. The
// settings flags decide whether new partitions join global partition 1 and whether relays get
// event filters.
constexpr double kScale31 = 2147483647.0;
// randomWord scales a draw in [0, 1) by these, so kScale31 gives at most 2147483646 and kScale32
// at most 4294967294.
constexpr double kScale32 = 4294967295.0;

bool isReservedSystemCode(std::uint32_t v) { return v == 0x0000 || v == 0xFFFF || v == 0xFF00 || v == 0x00FF; }

// Least significant byte first: 0x12345678 is stored as 78 56 34 12.
void putLe32(std::uint8_t* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Each partition gets global partition 1 or none, and all five relays (0x1F) or none in both relay
// masks. Its lobby mask holds only its own bit, so index 3 gets 0x0008.
void initPartitions(ExpanderRecord& e, std::uint32_t flags) {
    const bool toFirstGlobal = SettingsFlags::AddToFirstGlobal::test(flags);
    const bool allRelays = SettingsFlags::LinkAllRelays::test(flags);
    for (int p = 0; p < kPartitionCount; ++p) {
        auto& w0 = e.Partitions[p].Word0;
        PartitionBits::GlobalPartition::assign(w0, toFirstGlobal ? 1 : 0);
        PartitionBits::OwnRelays::assign(w0, allRelays ? 0x1F : 0);
        PartitionBits::CnRelays::assign(w0, allRelays ? 0x1F : 0);
        PartitionBits::LobbyMask::assign(w0, 1u << p);
        auto& w1 = e.Partitions[p].Word1;
        // Clearing bits 0-8 zeroes both delays and FireWarningOnOne; bit 9 is set next and the
        // higher bits are kept.
        w1 &= ~0x1FFu;
        PartitionBits1::FireResetOnDisarm::assign(w1, 1);
    }
}

// With LinkAllRelays, relay r gets kFilters[r] as both its own and CN filter and kFormats[r] as
// its format, making R1-R3 N.C., LA switched and SA N.O. Without it the filters are zero and every
// format is N.O.
void initRelays(ExpanderRecord& e, std::uint32_t flags) {
    constexpr std::uint32_t kFilters[kRelayCount] = {0x29, 0x02, 0x04, 0x01, 0x03};
    constexpr std::uint32_t kFormats[kRelayCount] = {0, 0, 0, 3, 1};
    const bool allRelays = SettingsFlags::LinkAllRelays::test(flags);
    for (int r = 0; r < kRelayCount; ++r) {
        auto& w = e.Relays[r].Word0;
        RelayBits::OwnFilter::assign(w, allRelays ? kFilters[r] : 0);
        RelayBits::CnFilter::assign(w, allRelays ? kFilters[r] : 0);
        RelayBits::Format::assign(w, allRelays ? kFormats[r] : 1);
        e.Relays[r].Delay = 0;
    }
}

}  // namespace

// Writes a device word with address j, radio pending, supervision on with period 3 and
// not-programmed set. Present stays 0, so the slot reads as empty; for j = 5 the word is 0x3C0105.
// The indices are not checked.
void InitChildDeviceRecord(SystemModel& m, int i, int j) {
    auto& d = m.Expanders[i].Devices[j];
    std::memset(&d, 0, sizeof d);
    std::uint32_t w = 0;
    DeviceWordBits::Address::assign(w, static_cast<std::uint32_t>(j));
    DeviceWordBits::RadioPending::assign(w, 1);
    DeviceWordBits::SupervisionPeriod::assign(w, 3);
    DeviceWordBits::Supervision::assign(w, 1);
    DeviceWordBits::NotProgrammed::assign(w, 1);
    d.DeviceWord = w;
    std::memset(m.Comments[i][j], 0, sizeof m.Comments[i][j]);
    m.DeviceSubtypes[i][j] = 0;
    m.DeviceWords[i][j] = 0;
    std::memset(m.DeviceBlocks[i][j], 0, sizeof m.DeviceBlocks[i][j]);
}

// Bytes 0-5 get the start bytes and bytes 13-31 get zeros; bytes 6-12 keep their previous
// contents.
void InitExpanderSubRecord(ExpanderRecord& e, int k) {
    static constexpr std::uint8_t kStart[6] = {0x10, 0x32, 0x10, 0xF2, 0xFF, 0xFF};
    auto& b = e.ExtBlocks[k].Bytes;
    std::memcpy(b, kStart, sizeof kStart);
    std::memset(b + 13, 0, sizeof b - 13);
}

void InitExpanderRecord(SystemModel& m, int a, CRandomSequence& rnd, std::uint32_t flags) {
    auto& e = m.Expanders[a];
    ExpanderStateBits::Programmed::assign(e.ExpanderState, 0);
    ExpanderStateBits::Changed::assign(e.ExpanderState, 1);

    std::uint32_t h = e.ExpanderHeader & ~0x1FFFu;  // address 0, not present, control period "12 sec"
    ExpanderHeaderBits::SupervisionPeriod::assign(h, 3);
    ExpanderHeaderBits::PrimaryPower::assign(h, 1);
    ExpanderHeaderBits::SecondaryPower::assign(h, 0);
    ExpanderHeaderBits::NoArmOnTamper::assign(h, 1);
    ExpanderHeaderBits::NoArmOnFault::assign(h, 0);
    ExpanderHeaderBits::ExpanderType::assign(h, 0);
    e.ExpanderHeader = h;

    std::memset(e.LinkCodes, 0, sizeof e.LinkCodes);
    // The byte index is the outer loop, so the draws fill LinkCodes[0][b] to [3][b] before moving
    // to b + 1. Swapping the loops changes every code drawn from the same seed.
    for (int b = 0; b < 8; ++b) {
        for (int code = 0; code < 4; ++code) {
            e.LinkCodes[code][b] = static_cast<std::uint8_t>(randomWord(rnd, kScale31) & 0xFF);
        }
    }

    ExpanderStateBits::CodeChangePending::assign(e.ExpanderState, 0);
    storeAccessCode(e.AccessCode, kDefaultAccessCode);
    storeAccessCode(e.NewAccessCode, kDefaultAccessCode);

    // Only slots 1 to 63 are reset: slot 0's device record and comment are left as they were.
    for (int j = 1; j < kDeviceSlots; ++j) InitChildDeviceRecord(m, a, j);
    initPartitions(e, flags);

    const bool allRelays = SettingsFlags::LinkAllRelays::test(flags);
    ExpanderHeaderBits::OwnRelays::assign(e.ExpanderHeader, allRelays ? 0x04 : 0);  // own R3
    ExpanderHeaderBits::CnRelays::assign(e.ExpanderHeader, allRelays ? 0x04 : 0);   // the CN's R3
    initRelays(e, flags);

    for (auto& u : e.Users) {
        u.Code = kNoUser;
        u.PartitionMask = 0;
        u.Flags &= ~kUserRegistered;
    }
    // Only blocks 0-15 of the 32 are reset; the rest keep their contents.
    for (int k = 0; k < 16; ++k) InitExpanderSubRecord(e, k);

    m.AutoRearmMask[a] = 0;
    std::memset(m.AutoRearmTime[a], 120, sizeof m.AutoRearmTime[a]);
    std::memset(m.FireResetTime[a], 0, sizeof m.FireResetTime[a]);
    // Sets bit a of mask B and clears it in mask A, so a = 3 gives 0x0008. NewSystemModel clears
    // both masks afterwards.
    m.ExpanderOptionMaskB = static_cast<std::uint16_t>(m.ExpanderOptionMaskB | (1u << a));
    m.ExpanderOptionMaskA = static_cast<std::uint16_t>(m.ExpanderOptionMaskA & ~(1u << a));
    // Reads SystemFlags, so the routing mode must be set first. NewSystemModel sets dynamic
    // routing before its loop, which gives 0x18.
    m.ExpanderIdentity[a] = isDynamicRouting(m) ? 0x18 : 0x11;
    std::memset(m.DeviceSubtypes[a], 0, sizeof m.DeviceSubtypes[a]);
    m.ExpanderSubtype[a] = 0;
    std::memset(m.PartitionComments[a], 0, sizeof m.PartitionComments[a]);
    std::memset(m.UserNames[a], 0, sizeof m.UserNames[a]);
    m.RelayTimeLimitOn[a] = 0;
    m.RelayTimeLimits[a] = 0;
    m.RelayGroups[a] = 0;
    m.ExpanderPosX[a] = 0.0;
    m.ExpanderPosY[a] = 0.0;
    std::memset(m.DeviceWords[a], 0, sizeof m.DeviceWords[a]);
    std::memset(m.DeviceBlocks[a], 0, sizeof m.DeviceBlocks[a]);
}

// Clearing bits 0-21 leaves the router unprogrammed, not present, at address 0 and of kind 0. It
// is then marked changed with primary power, and both access codes return to the default.
void InitRouterRecord(SystemModel& m, int r) {
    auto& rec = m.Routers[r];
    std::uint32_t f = rec.RouterFlags & 0xFFC00000u;  // bits 22-31 kept
    RouterFlagsBits::Changed::assign(f, 1);
    RouterFlagsBits::PrimaryPower::assign(f, 1);
    rec.RouterFlags = f;
    storeAccessCode(rec.AccessCode, kDefaultAccessCode);
    storeAccessCode(rec.NewAccessCode, kDefaultAccessCode);
    m.RouterPosX[r] = 0.0;
    m.RouterPosY[r] = 0.0;
    std::memset(m.RouterExtra[r], 0, sizeof m.RouterExtra[r]);
    m.RouterSubtype[r] = 0;
}

void ResetMonitorForNewSystem(MonitorState& monitor) {
    std::lock_guard lock(monitor.mutex);
    ResetPartitionStates(monitor);
    std::memset(monitor.DeviceRssi, 0, sizeof monitor.DeviceRssi);
    std::memset(monitor.ExpanderLevels, 0, sizeof monitor.ExpanderLevels);
}

// Zeroing all 492120 bytes first gives every field not set below a zero value. The draws from rnd
// run in a fixed order: system code, channel, 512 link code bytes, then 64 node code words.
void NewSystemModel(SystemModel& m, CRandomSequence& rnd, std::uint32_t settingsFlags, MonitorState& monitor) {
    std::memset(&m, 0, sizeof m);
    SystemFlagsBits::DynamicRouting::assign(m.SystemFlags, 1);
    m.FormatTag = kModelFormatTag;

    std::uint32_t code = randomWord(rnd, kScale31) & 0xFFFF;
    // XOR with 0x5781 moves each reserved value off the list: 0x0000 becomes 0x5781, 0xFFFF
    // becomes 0xA87E, 0xFF00 becomes 0xA881 and 0x00FF becomes 0x577E.
    if (isReservedSystemCode(code)) code ^= 0x5781;  // 0xFF00 marks a cleared expander
    m.SystemCodeLow = static_cast<std::uint8_t>(code & 0xFF);
    m.SystemCode = static_cast<std::uint8_t>(code >> 8);

    // A draw r below 1 gives 1 + floor(6r), which lies in 1..6, a 434 MHz channel code.
    const std::uint32_t channel = 1 + static_cast<std::uint32_t>(rnd.Next() * 6);
    // The low 16 bits are rebuilt from zero, while bit 17, the dynamic routing flag set above, is
    // kept.
    std::uint32_t sf = m.SystemFlags & ~0xFFFFu;
    SystemFlagsBits::KeyfobSetting::assign(sf, 2);
    SystemFlagsBits::ChannelCode::assign(sf, channel);
    SystemFlagsBits::Unused16::assign(sf, 1);
    m.SystemFlags = sf;
    ModelFlagsBits::LoopSupervision::assign(m.ModelFlags, 0);

    std::memset(m.Lumeri2KTable, 0xFF, sizeof m.Lumeri2KTable);
    for (int k = 0; k < 255; ++k) m.Lumeri240Table[k] = 0xFFFF;
    m.Lumeri240Table[255] = 1;
    ModelFlagsBits::Unused4::assign(m.ModelFlags, 0);
    ModelFlagsBits::Saved::assign(m.ModelFlags, 0);

    for (int i = 0; i < kExpanderCount; ++i) InitExpanderRecord(m, i, rnd, settingsFlags);
    for (int r = 0; r < kRouterCount; ++r) InitRouterRecord(m, r);

    ResetMonitorForNewSystem(monitor);

    m.JammingLevel = 30;
    m.JammingDuration = 5;
    std::memset(m.RelayTimeLimitOn, 0, sizeof m.RelayTimeLimitOn);
    std::memset(m.RelayTimeLimits, 0, sizeof m.RelayTimeLimits);
    std::memset(m.RelayGroups, 0, sizeof m.RelayGroups);
    std::memset(m.GlobalPartitionCodes, 0xFF, sizeof m.GlobalPartitionCodes);
    for (int g = 0; g < kGlobalPartitionCount; ++g) m.SorvelPartitionNumbers[g] = static_cast<std::uint8_t>(g + 1);
    m.SystemOptions &= ~0x3u;
    // These masks are cleared after the loop, so the mask B bit that InitExpanderRecord sets for
    // each expander does not survive in a new system.
    m.ExpanderOptionMaskA = 0;
    m.ExpanderOptionMaskB = 0;
    std::memset(m.DeviceSubtypes, 0, sizeof m.DeviceSubtypes);
    std::memset(m.ExpanderSubtype, 0, sizeof m.ExpanderSubtype);
    std::memset(m.RouterSubtype, 0, sizeof m.RouterSubtype);

    for (int n = 0; n < kNodeCount; ++n) {
        putLe32(&m.NodeCodes[n][0], randomWord(rnd, kScale32));
        putLe32(&m.NodeCodes[n][4], randomWord(rnd, kScale32));
    }
}

// For each expander, builds the mask of local partitions that hold a present device, then maps
// those partitions to global bits, all without the lock, which is held only for the writes. For
// example, a device with partition field 2 sets 0x0004; if that partition's GlobalPartition is 5,
// global bit 0x0010 is set.
void RecalcPartitionMasks(const SystemModel& m, MonitorState& monitor) {
    std::uint16_t masks[kExpanderCount] = {};
    for (int i = 0; i < kExpanderCount; ++i) {
        const auto& e = m.Expanders[i];
        std::uint32_t mask = 0;
        const int slots = i == 0 ? kDeviceSlots : kFirstGlobalSlot;  // mirrors of the CN's global devices count once
        for (int j = 0; j < slots; ++j) {
            const auto& d = e.Devices[j];
            if (!isDevicePresent(d)) continue;
            mask |= 1u << DeviceWordBits::Partition::get(d.DeviceWord);
            if (deviceType(d) != kDeviceTypeActuatingBlock) continue;
            const auto& block = e.ExtBlocks[DeviceBlockByteBits::ExtBlock::get(d.DeviceBlockByte)].Bytes;
            // An actuating block adds up to three partitions, taken from the nibbles of bytes 3
            // and 4 of its extension block. Each is added unless its RadioSettings bit is set.
            if (!(d.RadioSettings[0] & 0x80)) mask |= 1u << (block[3] >> 4);
            if (!(d.RadioSettings[1] & 0x01)) mask |= 1u << (block[4] & 0x0F);
            if (!(d.RadioSettings[1] & 0x02)) mask |= 1u << (block[4] >> 4);
        }
        masks[i] = static_cast<std::uint16_t>(mask);
    }

    std::uint32_t global = 0;
    for (int i = 0; i < kExpanderCount; ++i) {
        for (int p = 0; p < kPartitionCount; ++p) {
            if (!(masks[i] & (1u << p))) continue;
            const std::uint32_t g = PartitionBits::GlobalPartition::get(m.Expanders[i].Partitions[p].Word0);
            if (g >= 1 && g <= kGlobalPartitionCount) global |= 1u << (g - 1);
        }
    }

    std::lock_guard lock(monitor.mutex);
    for (int i = 0; i < kExpanderCount; ++i) monitor.ExpanderPartitions[i].withDevices = masks[i];
    monitor.GlobalPartitions.withDevices = static_cast<std::uint16_t>(global);
}

// Type 14, the actuating block, counts here but is not in IsGlobalControlUnit's list.
bool IsControlUnitType(int type) {
    return type == 4 || type == 6 || type == 9 || type == 11 || type == 13 || type == 14;
}

bool IsGlobalControlUnit(int slot, int expander, const SystemModel& m) {
    const auto& d = m.Expanders[expander].Devices[slot];
    const int type = deviceType(d);
    const bool controlUnit = type == 4 || type == 6 || type == 9 || type == 11 || type == 13;
    return controlUnit && (d.DeviceOptions & kDeviceOptionGlobal) != 0;
}

}  // namespace vessari
