// Capacity, defaults, placement and reset of child devices.
#include "editor/child_device_rules.h"

#include <algorithm>
#include <cstring>

#include "core/model/model_defaults.h"
#include "core/model/system_model.h"

namespace vessari {
namespace {

// Local addresses run from 1 to 47, and slot 0 is the staging slot that the editor fills before
// placement.
constexpr int kLastLocalSlot = 47;
// At most 47 devices per cluster, of which at most 32 may be devices other than control units.
constexpr int kClusterLimit = 47;
constexpr int kDetectorLimit = 32;
constexpr int kGlobalLimit = 16;
// Control-unit limits: 16 on expander 0, 32 on the others, chosen by unitLimit.
constexpr int kCnUnitLimit = 16;
constexpr int kUnitLimit = 32;
// Catalogue code of the actuating block, which may only take addresses 1 to 32.
constexpr int kActuatingBlock = 14;
constexpr int kLastActuatingBlockAddress = 32;

constexpr const char* kExpanderCapacityCaption = "Expander maximum capacity";

// Expander 0 gets the smaller unit limit.
int unitLimit(int t) {
    return t == 0 ? kCnUnitLimit : kUnitLimit;
}

// The code's global bit marks a global device. The device type is the low five bits.
bool isGlobalCode(int code) {
    return (code & kGlobalCatalogueCode) != 0;
}

// An options byte and three radio bytes are copied into the new record. keyfobPeriods clears the
// supervision bit that NewDeviceDefaults set.
struct KindDefaults {
    std::uint8_t options = 0;
    std::uint8_t radio[3] = {0, 0, 0};
    bool keyfobPeriods = false;  // supervision period index 3, supervision bit cleared
};

// The period of control signals one step above the system's radio setting (settings bits 0-1).
std::uint8_t periodNibble(const SystemModel& m) {
    // Takes settings bits 0-1, adds one modulo 4 and shifts the result into the high nibble.
    // Example: bits 3 give (3+1)%4 = 0, so 0x00; bits 1 give 0x20.
    return static_cast<std::uint8_t>((((m.SystemFlags & 3u) + 1u) % 4u) << 4);
}

// Each (code, subtype) pair has its own case, keyed on code<<3|subtype. Example: code 3, subtype 2
// gives 26. Global codes keep their high bit, so 132 is a global type 4. Unlisted pairs get
// all-zero defaults.
KindDefaults kindDefaults(const SystemModel& m, int t, int code, int subtype) {
    const auto k = [](std::uint8_t o, std::uint8_t r0, std::uint8_t r1, std::uint8_t r2,
                      bool keyfob = false) {
        return KindDefaults{o, {r0, r1, r2}, keyfob};
    };
    const int cnType = expanderTypeOf(m, 0);
    const int targetType = expanderTypeOf(m, t);
    // This value follows the system's settings bits through periodNibble.
    const auto keyfob0 = static_cast<std::uint8_t>(0xCC | periodNibble(m));
    switch (code << 3 | subtype) {
        case 1 << 3 | 0:
        case 1 << 3 | 1:
        case 1 << 3 | 3:
            return k(0, 0x77, 0x00, 0x80);
        case 2 << 3 | 1:
        case 2 << 3 | 2:
        case 2 << 3 | 3:
            // Here the first radio byte depends on the type of expander 0, not of the target.
            return k(0, cnType == 2 || cnType == 3 ? 0xFB : 0x7B, 0x15, 0x07);
        case 2 << 3 | 4:
            return k(0, 0x7B, 0x02, 0x80);
        case 2 << 3 | 5:
            return k(0, 0x3B, 0x40, 0x80);
        case 3 << 3 | 0:
            // The options byte depends on the target expander's type.
            return k(targetType != 0 ? 1 : 0, 0x37, 0x02, 0x80);
        case 3 << 3 | 1:
            return k(0, 0x3F, 0x00, 0x80);
        case 3 << 3 | 2:
            return k(0, 0xFF, 0xD0, 0x89);
        case 3 << 3 | 3:
            return k(0, 0x34, 0x00, 0x80);
        case 3 << 3 | 4:
            return k(0, 0xBB, 0x01, 0x80);
        case 4 << 3 | 0:
            return k(0, keyfob0, 0x00, 0x00, true);
        case 4 << 3 | 1:
            return k(0, 0x34, 0x00, 0x00, true);
        case 5 << 3 | 0:
            // Both the options byte and the period nibble vary here: the options byte with the
            // target's type, the period nibble with the system setting.
            return k(targetType == 1 ? 1 : 3, static_cast<std::uint8_t>(0x07 | periodNibble(m)), 0x00, 0x00);
        case 6 << 3 | 0:
            return k(0, 0x47, 0x05, 0x80);
        case 7 << 3 | 0:
            return k(0, 0x7A, 0x00, 0x00);
        case 9 << 3 | 0:
            return k(0, 0x32, 0x00, 0x00);
        case 11 << 3 | 0:
            return k(0, 0xF6, 0x26, 0x88);
        case 11 << 3 | 1:
            return k(0, 0x36, 0x00, 0x00);
        case 11 << 3 | 3:
            return k(0, 0x36, 0x08, 0x00);
        case 11 << 3 | 4:
            return k(0, 0x3B, 0x89, 0x88);
        case 13 << 3 | 0:
            return k(0x20, 0x36, 0x00, 0x83);
        case 13 << 3 | 3:
            return k(0x20, 0x7A, 0x94, 0x81);
        case 13 << 3 | 4:
            return k(0x20, 0x36, 0x08, 0x80);
        case 14 << 3 | 0:
            return k(0x68, 0x06, 0xAC, 0x00);
        case 132 << 3 | 0:
            return k(1, keyfob0, 0x04, 0x00, true);
        case 132 << 3 | 1:
            return k(1, 0x34, 0x04, 0x00, true);
        case 134 << 3 | 0:
            return k(1, 0x47, 0x44, 0x80);
        case 137 << 3 | 0:
            return k(1, 0x32, 0x04, 0x00);
        case 139 << 3 | 0:
            return k(1, 0xF6, 0x66, 0x88);
        case 139 << 3 | 1:
            return k(1, 0x36, 0xC1, 0x00);
        case 141 << 3 | 3:
            return k(0x21, 0x3A, 0xD4, 0x81);
        default:
            return {};
    }
}

// Writes the same value at each listed byte index.
void fill(DeviceExtBlock& b, std::initializer_list<int> at, std::uint8_t value) {
    for (int k : at) b.Bytes[k] = value;
}

// The type-4 and type-9 branches compare the masked type, so they match both local and global
// codes. The code-13 and actuating-block branches compare the whole code, so a global code never
// matches them. Every other kind gets an all-zero block.
DeviceExtBlock blockDefaults(const SystemModel& m, int t, int code, int subtype) {
    DeviceExtBlock b{};
    const int type = code & 0x1F;
    const bool global = isGlobalCode(code);
    // The global case must be tested first, because the next branch would also match it.
    if (type == 4 && subtype == 0 && global) {
        const std::uint8_t start[6] = {0x10, 0x32, 0x10, 0xF2, 0xFF, 0xFF};
        std::memcpy(b.Bytes, start, sizeof start);
    } else if (type == 4 && subtype == 0) {
        const std::uint8_t start[4] = {0x10, 0x32, 0x70, 0xF2};
        std::memcpy(b.Bytes, start, sizeof start);
        fill(b, {4, 5, 6, 7, 9, 10, 11, 18, 19, 20, 22, 23, 24, 31}, 0xFF);
    } else if (type == 4 && subtype == 1) {
        fill(b, {0, 2}, 0x10);
        fill(b, {7, 11, 18}, 0x01);
    } else if (type == 9 && subtype == 0) {
        fill(b, {0, 1, 2, 3}, 0x33);
        b.Bytes[4] = 0x23;
        // Bytes 6 to 13 each get one bit in turn: 0x01, 0x02, and so on up to 0x80.
        for (int k = 0; k < 8; ++k) b.Bytes[6 + k] = static_cast<std::uint8_t>(1u << k);
        b.Bytes[27] = 0xFF;
    } else if (code == 13 && (subtype == 0 || subtype == 4) && expanderTypeOf(m, t) != 2) {
        for (int k = 0; k < 16; ++k) b.Bytes[k] = 0x01;
    } else if (code == kActuatingBlock && subtype == 0) {
        b.Bytes[6] = 0x01;
        for (int k = 7; k <= 13; ++k) b.Bytes[k] = 0xFF;
    }
    return b;
}

// The whole record is copied, then the address field is rewritten to the slot, so each copy gets
// its own address whatever address the template held.
void copyDevice(SystemModel& m, int x, int a, const ChildDeviceRecord& record) {
    ChildDeviceRecord& d = m.Expanders[x].Devices[a];
    d = record;
    DeviceWordBits::Address::assign(d.DeviceWord, static_cast<std::uint32_t>(a));
}

// A new device takes slot 0's subtype, words and blocks, and no comment.
void copyDeviceSideEntries(SystemModel& m, int t, int a) {
    m.DeviceSubtypes[t][a] = m.DeviceSubtypes[t][0];
    std::memset(m.Comments[t][a], 0, sizeof m.Comments[t][a]);
    m.DeviceWords[t][a] = m.DeviceWords[t][0];
    std::memcpy(m.DeviceBlocks[t][a], m.DeviceBlocks[t][0], sizeof m.DeviceBlocks[t][a]);
}

// Keeps the top three bits and puts the block index in the low five bits. Example: 0xE3 with k = 5
// becomes 0xE5.
void setBlock(ChildDeviceRecord& d, int k) {
    d.DeviceBlockByte = static_cast<std::uint8_t>((d.DeviceBlockByte & 0xE0) | (k & 0x1F));
}

}  // namespace

// Counts local slots 1 to 47 as free, control unit or other device, and marks each unit's
// extension block as used. On expander 0 it also counts the global range and marks global units'
// blocks. The free lists come out in ascending order because every loop ascends.
ClusterScan ScanCluster(const SystemModel& m, int t) {
    ClusterScan scan;
    bool used[kExtBlockCount] = {};
    const auto markBlock = [&](const ChildDeviceRecord& d) {
        used[DeviceBlockByteBits::ExtBlock::get(d.DeviceBlockByte)] = true;
    };
    // Slot 0 is skipped because it only holds staged values.
    for (int slot = 1; slot <= kLastLocalSlot; ++slot) {
        const ChildDeviceRecord& d = m.Expanders[t].Devices[slot];
        if (!isDevicePresent(d)) {
            scan.freeSlots.push_back(slot);
        } else if (IsControlUnitType(deviceType(d))) {
            ++scan.units;
            markBlock(d);
        } else {
            ++scan.detectors;
        }
    }
    // Only expander 0's global range is scanned. The copies of global devices in other expanders
    // are not counted.
    if (t == 0) {
        for (int slot = kFirstGlobalSlot; slot < kDeviceSlots; ++slot) {
            const ChildDeviceRecord& d = m.Expanders[0].Devices[slot];
            if (!isDevicePresent(d)) {
                scan.freeGlobalSlots.push_back(slot);
                continue;
            }
            ++scan.globals;
            if (IsControlUnitType(deviceType(d))) markBlock(d);
        }
    }
    for (int k = 0; k < kExtBlockCount; ++k) {
        if (!used[k]) scan.freeBlocks.push_back(k);
    }
    return scan;
}

// A global code is checked only against the limit of 16 globals. A control unit is checked against
// the cluster total, then against the unit limit or the lack of a free block, then the actuating
// block's address range. Other devices are refused when the cluster is at 47 or detectors are at
// 32.
std::optional<AddRefusal> AddChildDeviceRefusal(const ClusterScan& scan, int t, int code) {
    const int cluster = scan.units + scan.detectors;
    if (isGlobalCode(code)) {
        if (scan.globals >= kGlobalLimit)
            return AddRefusal{"Maximum quantity of global wireless devices in the system - 16",
                              kExpanderCapacityCaption};
        return std::nullopt;
    }
    if (IsControlUnitType(code)) {
        if (cluster >= kClusterLimit)
            return AddRefusal{"Maximum quantity of wireless devices in cluster - 47",
                              kExpanderCapacityCaption};
        if (scan.units >= unitLimit(t) || scan.freeBlocks.empty())
            return AddRefusal{
                "Maximum total quantity of actuating and control units achieved\r\nfor this expander "
                "(16 for TesmarSystem, 32 for other TMEK)!",
                kExpanderCapacityCaption};
        // Placement starts at the lowest free address, so a first free address above 32 means no
        // valid address is left. Example: slots 1 to 32 are taken and 33 is free, so the device is
        // refused. freeSlots is empty only when all 47 local slots are taken, which the cluster
        // check has already refused.
        if (code == kActuatingBlock && !scan.freeSlots.empty() &&
            scan.freeSlots.front() > kLastActuatingBlockAddress)
            return AddRefusal{
                "ZEF-R can occupy addresses from 1 to 32.only\r\nNow these addresses are occupied by "
                "the other devices.",
                "Addresses mismatch"};
        return std::nullopt;
    }
    if (cluster == kClusterLimit)
        return AddRefusal{"Maximum quantity of wireless devices in cluster - 47", kExpanderCapacityCaption};
    if (scan.detectors == kDetectorLimit)
        return AddRefusal{"Maximum quantity of detectors in cluster - 32", kExpanderCapacityCaption};
    return std::nullopt;
}

// Each list keeps its catalogue entries, dropping entries marked cnOnly unless t is 0. The
// security list is disabled when either the target or expander 0 has type 1 or 2.
std::array<AddDeviceCategory, 4> AddDeviceCategories(const SystemModel& m, int t) {
    constexpr AddDeviceList kLists[4] = {AddDeviceList::SecurityDetectors, AddDeviceList::FireDetectors,
                                         AddDeviceList::ControlDevices, AddDeviceList::OutputDevices};
    std::array<AddDeviceCategory, 4> out;
    for (std::size_t k = 0; k < out.size(); ++k) {
        for (const AddDeviceEntry& e : AddDeviceCatalogue(kLists[k])) {
            if (!e.cnOnly || t == 0) out[k].entries.push_back(e);
        }
    }
    const auto noSecurity = [&](int i) { return expanderTypeOf(m, i) == 1 || expanderTypeOf(m, i) == 2; };
    out[0].enabled = !(noSecurity(t) || noSecurity(0));
    return out;
}

// The word gets fixed flags, a six-bit address and the low five bits of the code as its type, so
// 132 stores type 4. The kind's defaults come next, and keyfob kinds clear the supervision bit set
// above.
NewDeviceTemplate NewDeviceDefaults(const SystemModel& m, int t, int code, int subtype, int address) {
    NewDeviceTemplate tmpl;
    std::uint32_t w = 0;
    DeviceWordBits::Address::assign(w, static_cast<std::uint32_t>(address & 0x3F));
    DeviceWordBits::RadioPending::assign(w, 1);
    DeviceWordBits::SupervisionPeriod::assign(w, 3);
    DeviceWordBits::Supervision::assign(w, 1);
    DeviceWordBits::NotProgrammed::assign(w, 1);
    DeviceWordBits::Present::assign(w, 1);
    DeviceWordBits::Type::assign(w, static_cast<std::uint32_t>(code & 0x1F));
    const KindDefaults k = kindDefaults(m, t, code, subtype);
    if (k.keyfobPeriods) DeviceWordBits::Supervision::assign(w, 0);
    tmpl.record.DeviceWord = w;
    tmpl.record.DeviceOptions = k.options;
    std::copy(std::begin(k.radio), std::end(k.radio), tmpl.record.RadioSettings);
    tmpl.block = blockDefaults(m, t, code, subtype);
    return tmpl;
}

// Each branch places n copies, where n is the smallest of the free addresses, the quantity and the
// remaining room, plus the free blocks for units. A negative quantity places nothing. The k-th
// address is paired with the k-th free block.
std::vector<int> PlaceChildDevices(SystemModel& m, int t, int code, int quantity, const ClusterScan& scan,
                                   const NewDeviceTemplate& confirmed) {
    std::vector<int> placed;
    const auto smallest = [](std::initializer_list<std::size_t> values) {
        return static_cast<int>(std::min(values));
    };
    const auto q = static_cast<std::size_t>(std::max(quantity, 0));
    if (isGlobalCode(code)) {
        // Global copies are limited by free global slots and free blocks only.
        const int n = smallest({scan.freeGlobalSlots.size(), q, scan.freeBlocks.size()});
        for (int k = 0; k < n; ++k) {
            const int a = scan.freeGlobalSlots[static_cast<std::size_t>(k)];
            // The device is written at the same address in every expander with block 0. Only
            // expander 0's copy then gets the real block. The subtype is taken from expander 0's
            // staging slot.
            for (int x = 0; x < kExpanderCount; ++x) {
                copyDevice(m, x, a, confirmed.record);
                ChildDeviceRecord& d = m.Expanders[x].Devices[a];
                setBlock(d, 0);
                m.DeviceSubtypes[x][a] = m.DeviceSubtypes[0][0];
                // Only the CN registers the device; the others learn it from the CN.
                if (x != 0) DeviceWordBits::RadioPending::assign(d.DeviceWord, 0);
            }
            const int block = scan.freeBlocks[static_cast<std::size_t>(k)];
            setBlock(m.Expanders[0].Devices[a], block);
            // The confirmed extension block is stored only in expander 0's block table.
            m.Expanders[0].ExtBlocks[block] = confirmed.block;
            placed.push_back(a);
        }
        return placed;
    }
    if (IsControlUnitType(code)) {
        // Floored at 0, so a full unit count places nothing instead of wrapping to a huge size.
        const auto room = static_cast<std::size_t>(std::max(unitLimit(t) - scan.units, 0));
        const int n = smallest({scan.freeSlots.size(), q, room, scan.freeBlocks.size()});
        for (int k = 0; k < n; ++k) {
            const int a = scan.freeSlots[static_cast<std::size_t>(k)];
            // Free addresses ascend, so once one is above 32 every later one is too. The actuating
            // block is therefore placed only at addresses up to 32.
            if (code == kActuatingBlock && a > kLastActuatingBlockAddress) continue;
            const int block = scan.freeBlocks[static_cast<std::size_t>(k)];
            copyDevice(m, t, a, confirmed.record);
            setBlock(m.Expanders[t].Devices[a], block);
            m.Expanders[t].ExtBlocks[block] = confirmed.block;
            // The subtype, words and blocks are copied from staging slot 0, and the comment is
            // cleared.
            copyDeviceSideEntries(m, t, a);
            placed.push_back(a);
        }
        return placed;
    }
    // Other devices take no extension block, and only their subtype is copied from slot 0.
    const auto room = static_cast<std::size_t>(std::max(kDetectorLimit - scan.detectors, 0));
    const int n = smallest({scan.freeSlots.size(), q, room});
    for (int k = 0; k < n; ++k) {
        const int a = scan.freeSlots[static_cast<std::size_t>(k)];
        copyDevice(m, t, a, confirmed.record);
        m.DeviceSubtypes[t][a] = m.DeviceSubtypes[t][0];
        placed.push_back(a);
    }
    return placed;
}

// The extension block index is read from the record, so that block is reset before
// InitChildDeviceRecord clears the record.
void ResetChildDevice(SystemModel& m, int e, int s) {
    const ChildDeviceRecord& d = m.Expanders[e].Devices[s];
    if (IsControlUnitType(deviceType(d))) {
        InitExpanderSubRecord(m.Expanders[e],
                              static_cast<int>(DeviceBlockByteBits::ExtBlock::get(d.DeviceBlockByte)));
        // The copies in the other expanders are those of a global control unit of the CN, as the engine
        // counts them; an actuating block's option bit means something else.
        if (e == 0 && IsGlobalControlUnit(s, 0, m)) {
            // Clears the copies in expanders 1 and up at the same address.
            for (int x = 1; x < kExpanderCount; ++x) InitChildDeviceRecord(m, x, s);
        }
    }
    InitChildDeviceRecord(m, e, s);
    // The device's blocks are cleared here, separately from the record reset.
    std::memset(m.DeviceBlocks[e][s], 0, sizeof m.DeviceBlocks[e][s]);
}

}  // namespace vessari
