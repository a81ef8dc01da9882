// Reading back: the settings memory of an expander or router put back into the system model.
#pragma once

#include <cstdint>
#include <span>

#include "core/model/random_sequence.h"
#include "core/model/system_model.h"
#include "core/programming/rom_image.h"
#include "core/programming/settings_memory.h"

namespace vessari {

// How the memory was read.
struct ExpanderReadback {
    bool direct = true;          // over the serial link from the node itself, not through the CN
    bool nodeCodesRead = false;  // 0x7000-0x70FF was read (a CN with firmware above 7)
};

// Replaces what the model holds for expander i by what its memory holds. The record is re-initialised as a
// new one first (needing the random sequence and the settings flags), keeping its address, type, access code,
// identity and subtype. The system-wide tables that only the CN is given (global partition codes, Sorvel
// numbers, the signal-line tables) are taken from the CN only: other expanders never receive them, and a
// remote reading does not read the signal-line area at all.
void DecodeExpanderImage(SystemModel& m, int i, const RomImage& rom, const ExpanderReadback& how,
                         CRandomSequence& rnd, std::uint32_t settingsFlags);

// Stores device slot j of expander i from its entry, radio bytes and extension block k.
// DecodeDeviceEntry stores all but the extension block (and an actuating block's keys), for a reading
// that could not fetch the block.
void DecodeDeviceEntry(SystemModel& m, int i, int j, std::span<const std::uint8_t, kDeviceEntrySize> entry,
                       std::span<const std::uint8_t, kRadioBytesSize> radio);
void DecodeDeviceRecord(SystemModel& m, int i, int j, std::span<const std::uint8_t, kDeviceEntrySize> entry,
                        std::span<const std::uint8_t, kRadioBytesSize> radio, int k,
                        std::span<const std::uint8_t, kExtBlockSize> extBlock);

// Replaces what the model holds for router r by what its identity block holds.
void DecodeRouterImage(SystemModel& m, int r, IdentityBytes block);

}  // namespace vessari
