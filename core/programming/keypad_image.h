// The configuration copy a KM-R keypad carries: its memory layout, built from the model and decoded into it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/model/system_model.h"

namespace vessari {

// The image spans keypad ROM 0x0000-0x8EFF and moves in 64-byte blocks.
constexpr std::size_t kKeypadImageSize = 0x8F00;
constexpr std::size_t kKeypadBlockSize = 64;
constexpr int kKeypadBlockCount = static_cast<int>(kKeypadImageSize / kKeypadBlockSize);

// Addresses the keypad operations read besides the blocks.
constexpr std::uint16_t kKeypadIdentityAddress = 0x8100;
constexpr std::uint16_t kKeypadSlotWords = 0x8118;   // + 4k, system-device slot k
constexpr std::uint16_t kKeypadSystemCode = 0x8170;  // high byte, then low byte
constexpr std::size_t kKeypadIdentitySize = 8;
constexpr std::size_t kKeypadSlotWordSize = 4;

// Keypad RAM: the PC's time, and the byte whose write ends the synchronisation.
constexpr std::uint16_t kKeypadRamTime = 0x0032;
constexpr std::uint16_t kKeypadRamClose = 0x001A;
constexpr std::uint8_t kKeypadCloseValue = 0x7F;

using KeypadIdentity = std::array<std::uint8_t, kKeypadIdentitySize>;
using KeypadImage = std::vector<std::uint8_t>;  // kKeypadImageSize bytes

namespace KeypadIdentityBits {
constexpr std::uint8_t kNameWithoutMark = 0x02;  // byte 0: a default partition name has no 0xDA after it
constexpr std::uint8_t kBoundByte0 = 0x08;       // byte 0: cleared with the binding bits of byte 1
constexpr std::uint8_t kSlotMask = 0x07;         // byte 1: the system-device slot the keypad occupies
constexpr std::uint8_t kBound = 0x08;            // byte 1: bound to a system
constexpr std::uint8_t kLongRange = 0x10;        // byte 1
}  // namespace KeypadIdentityBits

// What the export reads from the keypad before building its image.
struct KeypadReadout {
    KeypadIdentity identity{};
    std::array<std::uint8_t, 2> systemCode{};                  // the code the keypad holds (0x8170)
    std::array<std::uint8_t, kKeypadSlotWordSize> slotWord{};  // its own slot's word (0x8118 + 4k)
};

// The system-device slot whose word the export reads: identity byte 1 bits 0-2.
constexpr int keypadSlot(const KeypadIdentity& identity) {
    return identity[1] & KeypadIdentityBits::kSlotMask;
}

// Whether the keypad is bound to this model's system: its binding bit and the code it holds.
bool KeypadBoundToSystem(const SystemModel& m, const KeypadReadout& readout);

// The identity as the export writes it back: unbound unless bound to this system, long range from the
// model, and the CN's signal-line byte.
KeypadIdentity AdjustKeypadIdentity(const SystemModel& m, const KeypadReadout& readout);

// The whole image of the model for this keypad. The model is not changed.
KeypadImage BuildKeypadImage(const SystemModel& m, const KeypadReadout& readout);

// The default partition name in the identity's style: "Partition" with or without its 0xDA mark.
std::vector<std::uint8_t> DefaultKeypadPartitionName(const KeypadIdentity& identity);

// Decodes an image into `m`, which holds a new system: what the image carries replaces it, the rest stays.
// An image of another size changes nothing and gives false.
bool DecodeKeypadImage(std::span<const std::uint8_t> image, SystemModel& m);

}  // namespace vessari
