// System device slots: block counts, the free-block mask, block allocation, default block contents, and
// adding and clearing a slot in the model.
#include "editor/system_device_slots.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <span>
#include <utility>

#include "editor/device_catalogue.h"
#include "editor/gsm_phone_record.h"

namespace vessari {
namespace {

constexpr int kBlocks = kSystemDeviceBlockCount;
// One set bit for each block index below kBlocks. SystemDeviceFreeMask starts from this value and
// clears the claimed blocks.
constexpr std::uint32_t kAllBlocks = (1u << kBlocks) - 1;
constexpr int kFirstRunBlock = 8;  // runs of blocks start at block 8 at the earliest
// Bytes per data block. A device with n blocks is zeroed over n * 64 bytes, starting at its first
// block.
constexpr int kSlotBlockBytes = 64;

bool occupiesBlocks(std::uint8_t typeByte) {
    // Type bytes 0 and 0xFF both mean an empty slot. Such a slot claims no blocks and can take a
    // new device.
    return typeByte != 0 && typeByte != 0xFF;
}

bool isFree(std::uint32_t mask, int block) {
    return (mask >> block) & 1u;
}

using ByteValue = std::pair<int, std::uint8_t>;

// A new GSM communicator's eight telephone records (no number), the first retransmitting incoming SMS.
void gsmTelephones(std::uint8_t* data) {
    GsmPhoneRecords records;
    records.fill(DefaultGsmPhoneRecord());
    records[0][4] |= 0x01;
    // The span covers the offset plus all the phone records, so the writer works only inside that
    // range of `data`.
    WriteGsmPhoneRecords(std::span(data, kGsmPhoneOffset + kGsmPhoneCount * kGsmPhoneRecordSize), records);
}

// `data` is the device's first block, already zeroed. Offsets are counted from it. Kinds not
// listed here, the keypad among them, keep all zeros.
void applyDefaults(std::uint8_t* data, std::uint8_t slotByte) {
    const auto set = [&](std::initializer_list<ByteValue> values) {
        for (const auto& [offset, value] : values) data[offset] = value;
    };
    switch (slotByte) {
        case 0x0C:
            set({{32, 0x6B}, {33, 0x6C}, {36, 0xFF}});
            break;
        case 0x2C:
            set({{0, 0x02}, {1, 0x2B}, {2, 0x40}, {3, 0x01}, {4, 0x0A}, {6, 0x11}});
            // Bytes 7 through 15 get 0x12; the end pointer is excluded.
            std::fill(data + 7, data + 16, std::uint8_t{0x12});
            break;
        case 0x4C:
            gsmTelephones(data);
            set({{30, 0xD6}, {31, 0x03}, {32, 0xFF}, {33, 0x00}, {36, 0x52}, {37, 0x0C}});
            break;
        case 0x8C:
            // Bytes 4 through 7 get 0xFF.
            std::fill(data + 4, data + 8, std::uint8_t{0xFF});
            set({{12, 0x13}, {13, 0x89}, {15, 0x01}, {48, 0x09}});
            break;
        case 0x6C:
        // These two kinds share the same defaults.
        case 0xAC:
            set({{0, 0x01}, {2, 0xFF}});
            break;
        default:
            break;
    }
}

}  // namespace

int SystemDeviceBlockCount(std::uint8_t slotByte) {
    return BlockCount(slotByte);
}

std::uint32_t SystemDeviceFreeMask(const SystemModel& m) {
    std::uint32_t mask = kAllBlocks;
    for (const SystemDeviceSlot& slot : m.SystemDevices) {
        if (!occupiesBlocks(slot.TypeByte)) continue;
        // PlaceSystemDevice stores first | n << 5. For example, first 9 with 2 blocks is 0x49.
        const int first = static_cast<int>(SystemDeviceBits::FirstBlock::get(slot.BlockByte));
        const int count = static_cast<int>(SystemDeviceBits::BlockCount::get(slot.BlockByte));
        // The b < kBlocks bound keeps a stray claim from shifting past the mask's width.
        for (int b = first; b < first + count && b < kBlocks; ++b) mask &= ~(1u << b);
    }
    return mask;
}

int AllocateSystemDeviceBlocks(int n, std::uint32_t freeMask, int s) {
    // n of 0 or 1 takes the single-block path below. A kind with no blocks therefore still needs
    // one free block to exist.
    if (n > kBlocks || n < 0) return -1;
    if (n >= 2) {
        // i < kBlocks - n stops each run one block short of the top. The highest block index is
        // never part of a run.
        for (int i = kFirstRunBlock; i < kBlocks - n; ++i) {
            bool all = true;
            for (int b = i; b < i + n && all; ++b) all = isFree(freeMask, b);
            if (all) return i;
        }
        return -1;
    }
    int j = -1;
    for (int b = 0; b < kBlocks && j < 0; ++b)
        if (isFree(freeMask, b)) j = b;
    if (j < 0) return -1;
    // j is the lowest free block. For slot s = 3 with blocks 1 and 3 free, j is 1 and block 3 is
    // returned. If block 3 is taken, block 1 is returned.
    if (j < kFirstRunBlock && j < s && s >= 0 && s < kBlocks && isFree(freeMask, s)) return s;
    return j;
}

int FreeSystemDeviceSlot(const SystemModel& m) {
    for (int s = 0; s < kSystemDeviceSlotCount; ++s)
        if (!occupiesBlocks(m.SystemDevices[s].TypeByte)) return s;
    return -1;
}

bool SystemDeviceKindPresent(const SystemModel& m, std::uint8_t slotByte) {
    // This matches the exact type byte. SystemDeviceChoices ignores the result for the keypad.
    return std::any_of(std::begin(m.SystemDevices), std::end(m.SystemDevices),
                       [&](const SystemDeviceSlot& slot) { return slot.TypeByte == slotByte; });
}

bool PlaceSystemDevice(SystemModel& m, int s, std::uint8_t slotByte) {
    // A byte no kind knows (count -1) is treated as needing no blocks.
    const int n = std::max(SystemDeviceBlockCount(slotByte), 0);
    const std::uint32_t mask = SystemDeviceFreeMask(m);
    // With no free block at all, nothing is placed, even a kind that needs no blocks.
    if (mask == 0) return false;
    const int first = AllocateSystemDeviceBlocks(n, mask, s);
    if (first < 0) return false;
    SystemDeviceSlot& slot = m.SystemDevices[s];
    slot.TypeByte = slotByte;
    // A device with no blocks stores BlockByte 0, so SystemDeviceBlocksOutOfRange treats it as
    // having no first block.
    slot.BlockByte = n == 0 ? 0 : static_cast<std::uint8_t>(first | n << 5);
    if (n == 0) return true;
    std::uint8_t* data = m.SystemDeviceBlocks[first];
    // The blocks from first to first + n - 1 are assumed to lie next to each other in
    // SystemDeviceBlocks. They are cleared before the defaults are written over them.
    std::memset(data, 0, static_cast<std::size_t>(n) * kSlotBlockBytes);
    applyDefaults(data, slotByte);
    return true;
}

bool SystemDeviceBlocksOutOfRange(const SystemDeviceSlot& slot) {
    const int first = static_cast<int>(SystemDeviceBits::FirstBlock::get(slot.BlockByte));
    const int count = SystemDeviceBlockCount(slot.TypeByte);
    // A first block of 0 is never out of range. The count comes from the type byte, not from
    // BlockByte. With 22 blocks, first 20 and count 3 give 22 >= 22, so the result is true.
    return first != 0 && first + count - 1 >= kBlocks;
}

bool SystemDeviceDataChanged(const SystemModel& before, const SystemModel& after, int s) {
    constexpr std::size_t kSlotArea = 48;  // the eight slots and the 32 bytes behind them
    const auto* a = reinterpret_cast<const std::uint8_t*>(&before) + offsetof(SystemModel, SystemDevices);
    const auto* b = reinterpret_cast<const std::uint8_t*>(&after) + offsetof(SystemModel, SystemDevices);
    // The raw bytes are compared, starting at SystemDevices.
    if (std::memcmp(a, b, kSlotArea) != 0) return true;
    if (std::memcmp(before.SystemDeviceExtra, after.SystemDeviceExtra, sizeof before.SystemDeviceExtra) != 0)
        return true;
    // The blocks checked are the ones slot s held in `before`. A device moved to other blocks
    // already differs in the slot bytes above.
    const SystemDeviceSlot& slot = before.SystemDevices[s];
    const int first = static_cast<int>(SystemDeviceBits::FirstBlock::get(slot.BlockByte));
    const int count = SystemDeviceBlockCount(slot.TypeByte);
    // An unknown kind has count -1, so no blocks are compared.
    for (int k = first; k < first + count && k < kBlocks; ++k)
        if (std::memcmp(before.SystemDeviceBlocks[k], after.SystemDeviceBlocks[k], kSlotBlockBytes) != 0)
            return true;
    return false;
}

}  // namespace vessari
