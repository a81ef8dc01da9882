// Delivery of the command bytes of the child-device slots.
#include "sim/child_commands.h"

#include "core/programming/settings_memory.h"
#include "sim/key_block_commands.h"

namespace vessari::sim {
namespace {

bool slotHoldsDevice(const ExpanderState& state, int slot) {
    // The type byte is the first byte of the slot's device entry in ROM.
    const std::uint8_t type = state.memory.rom(kRomDeviceEntries + kDeviceEntrySize * slot);
    return type != 0x00 && type != 0xFF;
}

}  // namespace

void noteCommandWrite(ExpanderState& state, std::uint32_t address, std::size_t count, std::uint64_t now) {
    // Key-block writes are noted first, then each slot's command byte.
    noteKeyCommandWrite(state, address, count, now);
    // Slot 0 is never checked; only slots 1 to kDeviceSlots - 1 have command bytes here.
    for (int slot = 1; slot < kDeviceSlots; ++slot) {
        const std::uint32_t byte = kRamDeviceCommandBytes + static_cast<std::uint32_t>(slot);
        // The write covers [address, address + count): four bytes at kRamDeviceCommandBytes + 2
        // touch slots 2 to 5.
        if (byte < address || byte >= address + count) continue;
        auto& due = state.commandDueAt[static_cast<std::size_t>(slot)];
        // A zero cancels a pending delivery; a non-zero byte restarts the delay from now, so
        // writing it again moves the due time later.
        if (state.memory.ram(byte) == 0)
            due.reset();
        else
            due = now + state.commandDeliveryMs;
    }
}

void deliverDueCommands(ExpanderState& state, std::uint64_t now) {
    // The key block runs before this tick's commands are delivered to it.
    runKeyBlock(state, now);
    for (int slot = 1; slot < kDeviceSlots; ++slot) {
        auto& due = state.commandDueAt[static_cast<std::size_t>(slot)];
        if (!due || *due > now) continue;
        // The due time is cleared before the device check, so an empty slot's byte stays set and
        // is not tried again until it is written again.
        due.reset();
        if (!slotHoldsDevice(state, slot)) continue;
        const std::uint32_t byte = kRamDeviceCommandBytes + static_cast<std::uint32_t>(slot);
        const std::uint8_t command = state.memory.ram(byte);
        state.receivedCommands[static_cast<std::size_t>(slot)].push_back(command);
        // The command is recorded, cleared in RAM, and only then passed on to the key block.
        state.memory.setRam(byte, 0);
        deliverToKeyBlock(state, slot, command);
    }
}

}  // namespace vessari::sim
