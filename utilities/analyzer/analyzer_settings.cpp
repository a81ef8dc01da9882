// Packing and reading Wavrek's setting values.
#include "utilities/analyzer/analyzer_settings.h"

#include <algorithm>
#include <cctype>

namespace vessari {
namespace {

// Bit of channels 7 to 13 in `Chanel2`: bit 3 is not used, channel 13 sits in bit 4.
constexpr std::array<int, 7> kChanel2Bits = {0, 1, 2, 5, 6, 7, 4};

}  // namespace

// Channels 1 to 6 take bits 0 to 5 in order, the default-code switch sets 0x40 and polling sets
// 0x80; e.g. channels 1 and 3 with polling on pack to 0x01 | 0x04 | 0x80 = 0x85.
std::uint32_t packChanel1(const AnalyzerSwitches& s) {
    std::uint32_t bits = 0;
    for (int k = 0; k < 6; ++k) bits |= s.channels[static_cast<std::size_t>(k)] ? 1u << k : 0;
    bits |= s.defaultCode ? 0x40 : 0;
    bits |= s.polling ? 0x80 : 0;
    return bits;
}

// Channels 7 to 13 sit at channels[6..12], and each lands on the bit kChanel2Bits gives it, so
// channel 13 alone packs to 0x10 and bit 3 is always clear.
std::uint32_t packChanel2(const AnalyzerSwitches& s) {
    std::uint32_t bits = 0;
    for (std::size_t k = 0; k < kChanel2Bits.size(); ++k)
        bits |= s.channels[6 + k] ? 1u << kChanel2Bits[k] : 0;
    return bits;
}

// The reverse of packChanel1; bits above bit 7 are ignored.
void unpackChanel1(std::uint32_t bits, AnalyzerSwitches& s) {
    for (int k = 0; k < 6; ++k) s.channels[static_cast<std::size_t>(k)] = (bits >> k) & 1;
    s.defaultCode = bits & 0x40;
    s.polling = bits & 0x80;
}

void unpackChanel2(std::uint32_t bits, AnalyzerSwitches& s) {
    for (std::size_t k = 0; k < kChanel2Bits.size(); ++k) s.channels[6 + k] = (bits >> kChanel2Bits[k]) & 1;
}

// e.g. 1 becomes 2 and 15 becomes 10.
int clampScale(int seconds) {
    return std::clamp(seconds, 2, 10);
}

// The low byte's nibbles come first, high before low, then the high byte's; e.g. 0x1234 gives
// "3412".
std::string codeDigits(std::uint16_t word) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return {kHex[(word >> 4) & 15], kHex[word & 15], kHex[(word >> 12) & 15], kHex[(word >> 8) & 15]};
}

// The first argument that starts with '-' and has at least two characters decides, whichever
// branch it takes, so later arguments are never looked at; e.g. "-Com3" gives "COM3", while "-com"
// alone gives "com".
std::optional<std::string> portFromArguments(std::span<const std::string> args) {
    for (const std::string& arg : args) {
        if (arg.size() < 2 || arg[0] != '-') continue;
        std::string prefix = arg.substr(1, 3);
        std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (prefix == "com" && arg.size() > 4) return "COM" + arg.substr(4);
        return arg.substr(1);
    }
    return std::nullopt;
}

}  // namespace vessari
