// Key commands of a simulated actuating block.
#include "sim/key_block_commands.h"

#include <array>

#include "core/programming/settings_memory.h"
#include "sim/event_log_handler.h"

namespace vessari::sim {
namespace {

constexpr std::uint8_t kBlockType = 14;
constexpr std::uint8_t kKeyListCommand = 0x14;
constexpr std::uint8_t kKeyEvent = 0x46;  // byte 1 bit 7: removed
constexpr std::uint8_t kKeySetChangedEvent = 0x47;
constexpr std::uint8_t kRemovedFlag = 0x80;
constexpr std::uint8_t kRegisterBits = 0xC0;
constexpr std::uint8_t kRemoveBits = 0xE0;
constexpr int kKeyCount = 16;

std::uint8_t low(unsigned value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

KeyBlock* blockIn(ExpanderState& s, int slot) {
    auto& block = s.keys.block;
    return block && block->slot == slot ? &*block : nullptr;
}

// Guess: byte 2 names the key (0 for all of them) and byte 3 the block's type, as other device records do.
void record(ExpanderState& s, const KeyBlock& block, std::uint8_t code, bool removed, int key) {
    s.keys.records.push_back({code, low(static_cast<unsigned>(block.slot) | (removed ? kRemovedFlag : 0u)),
                              low(static_cast<unsigned>(key)), kBlockType,
                              low(static_cast<unsigned>(s.number()) << 4)});
}

// The reply to the key list command: the address, then bit k + 1 of a 24-bit field for key k + 1.
void reply(ExpanderState& s, const KeyBlock& block) {
    const std::uint32_t field = static_cast<std::uint32_t>(block.registered) << 1;
    const std::array<std::uint8_t, 4> bytes{low(static_cast<unsigned>(block.slot)), low(field),
                                            low(field >> 8), low(field >> 16)};
    s.memory.writeRam(kRamKeyReplyArea, bytes);
}

bool validKey(int key) {
    return key >= 1 && key <= kKeyCount;
}

}  // namespace

void placeKeyBlock(ExpanderState& s, int slot) {
    s.keys.block = KeyBlock{slot};
    const auto entry = static_cast<std::uint32_t>(kRomDeviceEntries + kDeviceEntrySize * slot);
    const std::uint8_t type = s.memory.rom(entry);
    if (type == 0x00 || type == 0xFF) s.memory.setRom(entry, kBlockType);
}

void noteKeyCommandWrite(ExpanderState& s, std::uint32_t address, std::size_t count, std::uint64_t now) {
    if (kRamKeyCommandArea < address || kRamKeyCommandArea >= address + count) return;
    if (s.memory.ram(kRamKeyCommandArea) == 0)
        s.keys.commandTakenAt.reset();
    else
        s.keys.commandTakenAt = now + kKeyCommandTakeMs;
}

void runKeyBlock(ExpanderState& s, std::uint64_t now) {
    auto& taken = s.keys.commandTakenAt;
    if (taken && *taken <= now) {
        taken.reset();
        // Guess: the expander hands the key code on to the device as its command byte.
        const int slot = s.memory.ram(kRamKeyCommandArea);
        const std::uint8_t code = s.memory.ram(kRamKeyCommandArea + 1);
        s.memory.setRam(kRamKeyCommandArea, 0);
        if (slot >= 1 && slot < kDeviceSlots && code != 0) {
            const auto byte = static_cast<std::uint32_t>(kRamDeviceCommandBytes + slot);
            s.memory.setRam(byte, code);
            s.commandDueAt[static_cast<std::size_t>(slot)] = now + s.commandDeliveryMs;
        }
    }
    auto& block = s.keys.block;
    if (block && block->registering && block->keyHeld) {
        const int key = *block->registering;
        block->registering.reset();
        block->registered = static_cast<std::uint16_t>(block->registered | 1u << (key - 1));
        record(s, *block, kKeyEvent, false, key);
    }
}

void deliverToKeyBlock(ExpanderState& s, int slot, std::uint8_t command) {
    KeyBlock* block = blockIn(s, slot);
    if (!block) return;
    const int key = command & 0x1F;
    if (command == kKeyListCommand) {
        reply(s, *block);
    } else if ((command & kRemoveBits) == kRegisterBits) {
        // The key is registered once someone holds one to the reader.
        if (validKey(key)) block->registering = key;
    } else if (command == kRemoveBits) {
        // Guess: removing all keys reports a changed key set rather than one removal.
        block->registered = 0;
        record(s, *block, kKeySetChangedEvent, false, 0);
    } else if ((command & kRemoveBits) == kRemoveBits && validKey(key)) {
        block->registered = static_cast<std::uint16_t>(block->registered & ~(1u << (key - 1)));
        record(s, *block, kKeyEvent, true, key);
    }
}

void moveKeyBlockRecords(ExpanderState& from, ExpanderState& line) {
    auto records = std::move(from.keys.records);
    from.keys.records.clear();
    for (const auto& r : records) appendLogRecord(line, r);
}

}  // namespace vessari::sim
