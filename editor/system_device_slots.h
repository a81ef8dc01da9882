// System device slots: block counts, the free-block mask, block allocation, default block contents, and
// adding and clearing a slot in the model.
#pragma once

#include <cstdint>

#include "core/model/system_model.h"

namespace vessari {

// Data blocks a slot byte needs (the catalogue's count): 0-3, or -1 for a byte no kind holds.
int SystemDeviceBlockCount(std::uint8_t slotByte);

// One bit per existing data block (0..21), set while no occupied slot claims it. Claims above block 21 are
// ignored: those blocks do not exist.
std::uint32_t SystemDeviceFreeMask(const SystemModel& m);

// The first of n consecutive free blocks for a device of slot s (0..7), or -1. Runs of two or more start at
// block 8 and never end at block 21; a single block prefers the slot's own block below 8.
int AllocateSystemDeviceBlocks(int n, std::uint32_t freeMask, int s);

// The lowest slot free for adding (type byte 0 or 0xFF), or -1.
int FreeSystemDeviceSlot(const SystemModel& m);

// Whether a slot of this model already holds the kind's byte.
bool SystemDeviceKindPresent(const SystemModel& m, std::uint8_t slotByte);

// Puts a device of `slotByte` into free slot s with its blocks zeroed and its default contents. False, with
// the model unchanged, when no blocks can be found (also for a keypad when no block at all is free).
bool PlaceSystemDevice(SystemModel& m, int s, std::uint8_t slotByte);

// Whether the device of this slot refers to blocks past block 21: first block f not 0 and f + c - 1 > 21,
// c the kind's block count (what its sheet edits).
bool SystemDeviceBlocksOutOfRange(const SystemDeviceSlot& slot);

// Whether the model differs from `before` in what a system device's sheet may change: the slots and the 32
// bytes behind them, the blocks of the device of slot s (0-7), and every slot's extra bytes.
bool SystemDeviceDataChanged(const SystemModel& before, const SystemModel& after, int s);

}  // namespace vessari
