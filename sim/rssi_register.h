// The level an expander's RSSI register reads on each radio channel: fixed where a test or an option sets
// it, otherwise varying from a seeded sequence.
#pragma once

#include <cstdint>
#include <map>

namespace vessari::sim {

// RAM byte of the received level and the settings byte holding the channel code it is measured on.
constexpr std::uint16_t kRamRssi = 0x00C7;
constexpr std::uint16_t kRomRadioChannel = 0x6004;

class RssiRegister {
public:
    // Guess: levels lie in 0-63 (the analyzer's history takes them modulo 64); each channel code gets its
    // own middle level and the varying ones stray a few units around it.
    void setFixed(std::uint8_t channelCode, std::uint8_t level) { m_fixed[channelCode] = level; }
    void clearFixed() { m_fixed.clear(); }
    void seed(std::uint32_t seed) { m_state = seed ? seed : 1; }

    // The register's next reading on the channel.
    std::uint8_t next(std::uint8_t channelCode);

private:
    std::map<std::uint8_t, std::uint8_t> m_fixed;
    std::uint32_t m_state = 1;
};

}  // namespace vessari::sim
