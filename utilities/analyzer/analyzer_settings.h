// Wavrek's setting values: how the switches pack into `Chanel1` and `Chanel2`, the period's range, the
// code word's digits and the port named on the command line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "utilities/analyzer/analyzer_controls.h"

namespace vessari {

struct AnalyzerSwitches {
    std::array<bool, kAnalyzerChannels> channels{};  // channel n at n - 1
    bool defaultCode = false;
    bool polling = false;
};

constexpr std::uint32_t kChanel1Missing = 64;
constexpr std::uint32_t kChanel2Missing = 0;
constexpr int kScaleMissing = 5;

std::uint32_t packChanel1(const AnalyzerSwitches& s);
std::uint32_t packChanel2(const AnalyzerSwitches& s);
void unpackChanel1(std::uint32_t bits, AnalyzerSwitches& s);
void unpackChanel2(std::uint32_t bits, AnalyzerSwitches& s);

// The track bar's range, 2 to 10 seconds.
int clampScale(int seconds);

// The code box's four digits of a stored code word: bits 4-7, 0-3, 12-15, 8-11.
std::string codeDigits(std::uint16_t word);

// The port named by the first argument that names one: "-com" in any case followed by the rest names
// "COM" and the rest; any other "-name" is a port name as the platform names ports.
std::optional<std::string> portFromArguments(std::span<const std::string> args);

}  // namespace vessari
