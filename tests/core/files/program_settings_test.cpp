// Default settings record bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "core/files/program_settings.h"

namespace vessari {
namespace {

TEST(ProgramSettings, DefaultsAtTheirOffsets) {
    ProgramSettings s;
    // Filling the record with 0xCC first means any byte ResetProgramSettings leaves unset shows
    // up, because no expected byte is 0xCC.
    std::memset(&s, 0xCC, sizeof s);
    ResetProgramSettings(s);
    const auto* b = reinterpret_cast<const std::uint8_t*>(&s);
    std::uint8_t expected[1376] = {};
    expected[0x000] = 0x5A;
    expected[0x10C] = 0xD8;
    expected[0x10D] = 0xBA;
    for (int i = 0x110; i < 0x116; ++i) expected[i] = 0xFF;
    for (int i = 0x118; i < 0x120; ++i) expected[i] = 0xFF;
    expected[0x420] = 5;
    std::memcpy(expected + 0x438, "COM1", 4);
    std::memcpy(expected + 0x538, "COM1", 4);
    expected[0x558] = 229;
    // ASSERT stops at the first differing offset, so one wrong field yields a single report rather
    // than one per byte.
    for (int i = 0; i < 1376; ++i) ASSERT_EQ(b[i], expected[i]) << "offset " << i;
}

}  // namespace
}  // namespace vessari
