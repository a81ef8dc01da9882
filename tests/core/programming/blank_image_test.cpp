// The blank image and the blank areas of clearing, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/programming/blank_image.h"

namespace vessari {
namespace {

// What the blank image holds at ROM address a (0x6000-0x6FFF), written out from its description.
std::uint8_t expectedByte(unsigned a, std::uint8_t byte7) {
    if (a >= 0x6800) return 0xFF;                          // event log
    if (a < 0x6200 && (a - 0x6000) % 8 == 0) return 0xFF;  // byte 0 of every entry
    if (a == 0x6007) return byte7;
    if (a >= 0x6640 && a < 0x6680) {  // partition table: bytes 2-3 of partition p
        const unsigned p = (a - 0x6640) / 4;
        const unsigned k = (a - 0x6640) % 4;
        const unsigned mask = 1u << p;
        if (k == 2) return static_cast<std::uint8_t>(mask & 0xFF);
        if (k == 3) return static_cast<std::uint8_t>(mask >> 8);
        return 0;
    }
    if (a == 0x67A4) return 0x28;
    if (a == 0x67A5) return 0x0A;
    return 0;
}

TEST(BlankImage, HoldsTheBlankBytesAtEveryAddress) {
    for (const bool plain : {true, false}) {
        const BlankImage image = BuildBlankImage(plain);
        const std::uint8_t byte7 = plain ? 0x08 : 0x0C;
        for (unsigned a = 0x6000; a < 0x7000; ++a) {
            ASSERT_EQ(image[a - 0x6000], expectedByte(a, byte7))
                << std::hex << "at 0x" << a << " plain " << plain;
        }
    }
}

TEST(BlankImage, ReadsAsClearedWithEmptySlotsAndLobbyMasks) {
    const BlankImage image = BuildBlankImage(true);
    EXPECT_EQ(image[0] << 8 | image[1], 0xFF00);  // the cleared system code
    EXPECT_EQ(image[0x6008 - 0x6000], 0xFF);      // slot 1 empty
    EXPECT_EQ(image[0x61F8 - 0x6000], 0xFF);      // slot 63 empty
    // Partition 0's lobby mask 0x0001 and partition 15's 0x8000, low byte first.
    EXPECT_EQ(image[0x6642 - 0x6000], 0x01);
    EXPECT_EQ(image[0x6643 - 0x6000], 0x00);
    EXPECT_EQ(image[0x667E - 0x6000], 0x00);
    EXPECT_EQ(image[0x667F - 0x6000], 0x80);
}

TEST(BlankImage, AreasFollowKindAndVersion) {
    struct Case {
        std::uint8_t identity;
        bool tables;
        bool nodeCodes;
    };
    const Case cases[] = {
        {0x17, false, false}, {0x18, false, true}, {0x28, true, true},  {0x37, true, false},
        {0x48, true, true},   {0x58, false, true}, {0x61, true, false}, {0x0F, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasSignalLineTables(c.identity), c.tables) << std::hex << int(c.identity);
        EXPECT_EQ(HasNodeCodes(c.identity), c.nodeCodes) << std::hex << int(c.identity);
    }
}

TEST(BlankImage, NodeCodeBlockLeadsWith0x40) {
    const auto block = BlankNodeCodeBlock();
    EXPECT_EQ(block[0], 0x40);
    for (std::size_t k = 1; k < block.size(); ++k) EXPECT_EQ(block[k], 0xFF) << k;
}

}  // namespace
}  // namespace vessari
