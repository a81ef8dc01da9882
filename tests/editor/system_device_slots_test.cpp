// System device slots: allocation cases, the free mask, default contents per kind, and the digit codec.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "editor/phone_digits.h"
#include "editor/system_device_slots.h"
#include "tests/editor/test_models.h"

namespace vessari {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies count bytes starting at offset from of block first. The range may run past that block
// into the blocks after it, and the default-contents test relies on this to read a device's whole
// run of 64-byte blocks in one call.
Bytes blockBytes(const SystemModel& m, int first, int from, int count) {
    const std::uint8_t* data = m.SystemDeviceBlocks[first];
    return Bytes(data + from, data + from + count);
}

// Each step first checks which slot FreeSystemDeviceSlot offers, then places the type byte there
// and checks the block byte that the placement wrote. The block byte keeps the first block in its
// low five bits and the block count in its top three bits. So 0x20 is one block at 0, 0x21 is one
// block at 1, and 0x68 is three blocks from 8. The keypad's 0x00 claims no block, which is why the
// PSTN placed after it still gets block 1, its own slot's block.
TEST(SystemDeviceSlots, DevicesAddedOneAfterAnotherGetTheirBlocks) {
    struct Step {
        std::uint8_t slotByte;
        int slot;
        std::uint8_t blockByte;  // expected
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"PSTN, Belmet, GSM", {{0x0C, 0, 0x20}, {0x2C, 1, 0x21}, {0x4C, 2, 0x68}}},
        {"keypad, then PSTN in slot 1", {{0x08, 0, 0x00}, {0x0C, 1, 0x21}}},
        {"QV-10 and DZT", {{0x8C, 0, 0x20}, {0x6C, 1, 0x21}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = test::emptyModel();
        for (const Step& step : c.steps) {
            // ASSERT rather than EXPECT, so that a wrong slot ends the case before later steps
            // build on it.
            ASSERT_EQ(FreeSystemDeviceSlot(*m), step.slot);
            ASSERT_TRUE(PlaceSystemDevice(*m, step.slot, step.slotByte));
            EXPECT_EQ(m->SystemDevices[step.slot].TypeByte, step.slotByte);
            EXPECT_EQ(m->SystemDevices[step.slot].BlockByte, step.blockByte);
        }
    }
}

// Each case gives a block count, the mask of free blocks, the slot, and the first block expected,
// or -1 for a refusal. Read together, the cases pin these rules: a run of two or more blocks
// starts at block 8 or above and ends no later than block 20. A single block goes to the slot's
// own block when that block is free and below 8, and otherwise to the lowest free block. Block 21
// is only ever taken alone. Counts of 0, 23 or below zero are refused.
TEST(SystemDeviceSlots, AllocationRules) {
    // Bit b set means block b is free; blocks 0 to 21 give 22 bits.
    const std::uint32_t all = (1u << 22) - 1;
    const auto without = [&](int from, int to) {
        std::uint32_t mask = all;
        // Clears bits from to to inclusive, so without(8, 20) leaves only blocks 0-7 and 21 free.
        for (int b = from; b <= to; ++b) mask &= ~(1u << b);
        return mask;
    };
    struct Case {
        int n;
        std::uint32_t mask;
        int slot;
        int expected;
    };
    const Case cases[] = {
        {3, all, 0, 8},
        {3, without(8, 20), 0, -1},  // block 21 and blocks 0-7 free, still no run
        {2, without(8, 18), 0, 19},  // 19-20: a run may end at 20
        {2, without(8, 19), 0, -1},  // 20-21 would end at 21
        {1, without(0, 20), 0, 21},  // a single block may be block 21
        {1, all, 3, 3},              // the slot's own block while it is free and below 8
        {1, all, 0, 0},
        {1, without(0, 0), 3, 3},  // lowest free 1 < 3 and block 3 free: the slot's own
        {1, without(0, 0) & ~(1u << 3), 3, 1},
        {0, 0, 0, -1},
        {23, all, 0, -1},
        {-1, all, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << std::hex << c.mask << " " << c.slot);
        EXPECT_EQ(AllocateSystemDeviceBlocks(c.n, c.mask, c.slot), c.expected);
    }
}

// Slot 2's block byte 0x74 decodes to three blocks from 20, of which only 20 and 21 exist. So the
// mask loses bits 20 and 21, and the slot is reported out of range. Slot 0's 0x68 clears bits
// 8-10, the 0x700 in the expectation.
TEST(SystemDeviceSlots, FreeMaskIgnoresFreeSlotsAndBlocksThatDoNotExist) {
    auto m = test::emptyModel();
    m->SystemDevices[0] = {0x4C, 0x68};  // blocks 8-10
    m->SystemDevices[1] = {0xFF, 0x21};  // free for adding: claims nothing
    m->SystemDevices[2] = {0x4C, 0x74};  // blocks 20-22: only 20 and 21 exist
    EXPECT_EQ(SystemDeviceFreeMask(*m), ((1u << 22) - 1) & ~0x700u & ~(3u << 20));
    // A 0xFF type byte counts as a free slot, so the lowest such slot, 1, is offered.
    EXPECT_EQ(FreeSystemDeviceSlot(*m), 1);
    EXPECT_TRUE(SystemDeviceBlocksOutOfRange(m->SystemDevices[2]));
    EXPECT_FALSE(SystemDeviceBlocksOutOfRange(m->SystemDevices[0]));
    EXPECT_FALSE(SystemDeviceBlocksOutOfRange({0x0C, 0x60}));  // first block 0 uses block 0 alone
}

// The four block bytes decode to blocks 0-6, 7-13, 14-20 and 21, which fills all 22 blocks. Even a
// keypad, whose placement elsewhere claims no block, is refused here, and the refused slot keeps
// type byte 0.
TEST(SystemDeviceSlots, NoMemoryRefusesEvenAKeypadAndLeavesTheSlotFree) {
    auto m = test::emptyModel();
    m->SystemDevices[0] = {0x0C, 0xE0 | 0};   // blocks 0-6
    m->SystemDevices[1] = {0x2C, 0xE0 | 7};   // 7-13
    m->SystemDevices[2] = {0x6C, 0xE0 | 14};  // 14-20
    m->SystemDevices[3] = {0x8C, 0x20 | 21};  // 21
    ASSERT_EQ(SystemDeviceFreeMask(*m), 0u);
    EXPECT_EQ(FreeSystemDeviceSlot(*m), 4);
    EXPECT_FALSE(PlaceSystemDevice(*m, 4, 0x08));
    EXPECT_EQ(m->SystemDevices[4].TypeByte, 0);
    // SystemDeviceKindPresent matches on the type byte: 0x2C sits in slot 1, while no slot holds
    // 0x4C.
    EXPECT_TRUE(SystemDeviceKindPresent(*m, 0x2C));
    EXPECT_FALSE(SystemDeviceKindPresent(*m, 0x4C));
}

// Each case places one kind in slot 0 of a model whose blocks all hold 0x5A. It then compares the
// device's whole run of blocks with zeros overlaid by the listed offsets and values.
TEST(SystemDeviceSlots, DefaultContentsPerKind) {
    struct Case {
        std::uint8_t slotByte;
        std::vector<std::pair<int, std::uint8_t>> set;  // every other byte of the blocks is 0
    };
    std::vector<std::pair<int, std::uint8_t>> gsm = {
        {30, 0xD6}, {31, 0x03}, {32, 0xFF}, {36, 0x52}, {37, 0x0C}};
    // The GSM default holds eight 16-byte records from offset 64, identical except for the fifth
    // byte of the first record. Only their non-zero bytes are listed, since every other byte is
    // expected to be 0.
    for (int r = 0; r < 8; ++r) {
        const int at = 64 + 16 * r;
        const std::uint8_t record[] = {
            0x00, 0x01, 0xF0, 0x8F, r == 0 ? std::uint8_t{0x27} : std::uint8_t{0x26}, 0x01, 0x05};
        for (int k = 0; k < 7; ++k)
            if (record[k]) gsm.push_back({at + k, record[k]});
    }
    std::vector<std::pair<int, std::uint8_t>> belmet = {{0, 0x02}, {1, 0x2B}, {2, 0x40},
                                                        {3, 0x01}, {4, 0x0A}, {6, 0x11}};
    for (int k = 7; k <= 15; ++k) belmet.push_back({k, 0x12});
    const Case cases[] = {
        {0x0C, {{32, 0x6B}, {33, 0x6C}, {36, 0xFF}}},
        {0x2C, belmet},
        {0x4C, gsm},
        {0x8C, {{4, 0xFF}, {5, 0xFF}, {6, 0xFF}, {7, 0xFF}, {12, 0x13}, {13, 0x89}, {15, 0x01}, {48, 0x09}}},
        {0x6C, {{0, 0x01}, {2, 0xFF}}},
        {0xAC, {{0, 0x01}, {2, 0xFF}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.slotByte));
        auto m = test::emptyModel();
        // Old bytes in the blocks are cleared first.
        for (auto& block : m->SystemDeviceBlocks) std::fill(std::begin(block), std::end(block), 0x5A);
        ASSERT_TRUE(PlaceSystemDevice(*m, 0, c.slotByte));
        // Decodes the placed block byte back into first block and count, so the expected bytes
        // follow the run that the allocator chose.
        const int first = m->SystemDevices[0].BlockByte & 0x1F;
        const int count = m->SystemDevices[0].BlockByte >> 5;
        Bytes expected(static_cast<std::size_t>(64 * count), 0);
        for (const auto& [offset, value] : c.set) expected[static_cast<std::size_t>(offset)] = value;
        EXPECT_EQ(blockBytes(*m, first, 0, 64 * count), expected);
    }
}

// Each case packs the typed text into a buffer one byte longer than the packed form, then unpacks
// the expected bytes. The traces show two digits per byte, with the first digit in the low nibble.
// For example, "+79T1w" gives 0x7D (+ as 0xD, then 7), 0xB9 (9, then T as 0xB) and 0xC1 (1, then w
// as 0xC). Digit 0 is stored as 0xA, so a 0 nibble can pad the end. Mode 0 fills eight bytes;
// modes 1 and 14 fill seven.
TEST(PhoneDigits, PackAndUnpack) {
    struct Case {
        int mode;
        std::string typed;
        Bytes packed;
        std::string back;
    };
    // Separators such as '-', ' ' and brackets are dropped. Every letter packed as nibble 0xB
    // reads back as t, and every letter packed as 0xC reads back as p; this includes the two-byte
    // UTF-8 sequences in the seventh case.
    const Case cases[] = {
        {14, "+79T1w", {0x7D, 0xB9, 0xC1, 0, 0, 0, 0}, "+79t1p"},
        {0, "1234567890123456", {0x21, 0x43, 0x65, 0x87, 0xA9, 0x21, 0x43, 0x65}, "1234567890123456"},
        {1, "12345678901234", {0x21, 0x43, 0x65, 0x87, 0xA9, 0x21, 0x43}, "12345678901234"},
        {1, "8-017-222", {0xA8, 0x71, 0x22, 0x02, 0, 0, 0}, "8017222"},
        {1, "8 (017) 222", {0xA8, 0x71, 0x22, 0x02, 0, 0, 0}, "8017222"},
        {1, "g*#P", {0xEB, 0xCF, 0, 0, 0, 0, 0}, "t*#p"},
        {1,
         "\xD0\xA2"
         "5\xD0\xBF",
         {0x5B, 0x0C, 0, 0, 0, 0, 0},
         "t5p"},
        {1, "", {0, 0, 0, 0, 0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string text = c.typed;
        Bytes out(c.packed.size() + 1, 0xEE);  // the byte behind the number stays
        PackPhoneDigits(c.mode, text, out);
        EXPECT_EQ(Bytes(out.begin(), out.end() - 1), c.packed);
        EXPECT_EQ(out.back(), 0xEE);
        EXPECT_EQ(UnpackPhoneDigits(c.packed, c.mode), c.back);
    }
}

// PackPhoneDigits rewrites the caller's text as well as the bytes: the dashes are removed and the
// letters come back in lower case. A fixed seven-byte array also serves as the output.
TEST(PhoneDigits, PackingNormalisesTheText) {
    std::string text = "8-017-ABC";
    std::array<std::uint8_t, 7> out{};
    PackPhoneDigits(1, text, out);
    EXPECT_EQ(text, "8017abc");
}

}  // namespace
}  // namespace vessari
