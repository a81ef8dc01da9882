// RSSI readings of the simulated expander.
#include "sim/rssi_register.h"

namespace vessari::sim {

std::uint8_t RssiRegister::next(std::uint8_t channelCode) {
    if (const auto it = m_fixed.find(channelCode); it != m_fixed.end()) return it->second;
    // xorshift32: the same seed gives the same readings.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    const int middle = 12 + 3 * (channelCode % 14);
    return static_cast<std::uint8_t>(middle + static_cast<int>(m_state % 9) - 4);
}

}  // namespace vessari::sim
