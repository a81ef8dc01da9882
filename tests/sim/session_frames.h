// The frames every session with an expander starts with: the poll, and the login with the default code 4725.
#pragma once

#include <cstdint>
#include <vector>

namespace vessari::test {

inline const std::vector<std::uint8_t> kPollFrame{0xDA, 0x03, 0x00, 0x00, 0x00, 0x01, 0xD8};
inline const std::vector<std::uint8_t> kLoginFrame4725{0xDA, 0x04, 0x07, 0x47, 0x25, 0xA5, 0x5A, 0x44};

}  // namespace vessari::test
