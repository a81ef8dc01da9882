// Access codes as the suite stores and sends them: two packed hexadecimal bytes and two fixed bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vessari {

// The two fixed bytes every access code of the suite carries (same for Talvoro, Wavrek and Mirrant).
constexpr std::uint8_t kAccessCodeFixed0 = 0xA5;
constexpr std::uint8_t kAccessCodeFixed1 = 0x5A;

// The device default code 4725.
constexpr std::uint16_t kDefaultAccessCodeValue = 0x4725;

using AccessCode = std::array<std::uint8_t, 4>;

// Four hexadecimal digits as a 16-bit value (0x4725 for "4725").
constexpr AccessCode makeAccessCode(std::uint16_t digits) {
    return {static_cast<std::uint8_t>(digits >> 8), static_cast<std::uint8_t>(digits & 0xFF), kAccessCodeFixed0,
            kAccessCodeFixed1};
}

constexpr AccessCode kDefaultAccessCode = makeAccessCode(kDefaultAccessCodeValue);

// Copies a code into a 4-byte field of a record.
inline void storeAccessCode(std::uint8_t (&field)[4], const AccessCode& code) {
    for (int i = 0; i < 4; ++i) field[i] = code[static_cast<std::size_t>(i)];
}

// The four digits as text ("4725").
std::string accessCodeDigits(const std::uint8_t (&field)[4]);

}  // namespace vessari
