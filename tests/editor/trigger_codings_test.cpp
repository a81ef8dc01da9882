// The triggering pages' codings: block bytes and time limitations before and after a person's choice.
#include "editor/trigger_codings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vessari {
namespace {

using CodingBlock = std::array<std::uint8_t, 32>;

// Pair p of the block is bytes 2p and 2p+1, with partitions 0-7 in the first byte and 8-15 in the
// second, one bit each. Bytes 6-7 (pair 3) are preset so the checks below show that a non-central
// toggle touches pair 0 only.
TEST(TriggerCodings, PartitionMasks) {
    CodingBlock block{};
    block[6] = 0x5A;
    block[7] = 0xA5;
    // A sounder on expander 3 uses pair 0 only.
    TogglePartition(block, 0, 0);
    // Partition 9 is bit 1 of byte 1, hence 0x02. The column toggle then adds bit 4 to byte 0,
    // which with partition 0 makes 0x11.
    TogglePartition(block, 0, 9);
    TogglePartitionColumn(block, 4, false);
    EXPECT_EQ(block[0], 0x11);
    EXPECT_EQ(block[1], 0x02);
    EXPECT_EQ(block[6], 0x5A);
    EXPECT_EQ(block[7], 0xA5);
    for (std::size_t i = 2; i < 32; ++i)
        if (i != 6 && i != 7) {
            EXPECT_EQ(block[i], 0) << i;
        }
    EXPECT_TRUE(PartitionSet(block, 0, 9));
    EXPECT_FALSE(PartitionSet(block, 0, 16));  // no such partition
    // A pair of 16 or a partition of -1 is out of range, so byte 0 stays 0x11.
    TogglePartition(block, 16, 0);             // no such pair: nothing changes
    TogglePartition(block, 0, -1);
    EXPECT_EQ(block[0], 0x11);

    // On the central node a header click reaches every pair, present expanders or not.
    CodingBlock central{};
    central[4] = 0x10;
    // Pair 2 already holds partition 4, yet the click sets bit 4 in every pair's first byte
    // instead of clearing it there. Once the column is set everywhere, the next click clears it
    // everywhere.
    TogglePartitionColumn(central, 4, true);
    for (int pair = 0; pair < kMaskPairs; ++pair) {
        EXPECT_EQ(central[static_cast<std::size_t>(2 * pair)], 0x10) << pair;
        EXPECT_EQ(central[static_cast<std::size_t>(2 * pair + 1)], 0) << pair;
    }
    TogglePartitionColumn(central, 4, true);
    for (int pair = 0; pair < kMaskPairs; ++pair) EXPECT_EQ(central[static_cast<std::size_t>(2 * pair)], 0);

    CodingBlock rows{};
    rows[2] = 0x01;
    // With rows[2] at 0x01 both bytes are filled with 0xFF. Later, with rows[2] full, both are
    // emptied even though rows[3] holds only 0x0F.
    ToggleExpanderPair(rows, 1);
    EXPECT_EQ(rows[2], 0xFF);
    EXPECT_EQ(rows[3], 0xFF);
    rows[3] = 0x0F;
    ToggleExpanderPair(rows, 1);
    EXPECT_EQ(rows[2], 0);
    EXPECT_EQ(rows[3], 0);
}

// One time-limitation case: the item index to store, R1 and R2 before the store, and the bytes the
// store must leave.
struct Limit {
    const char* what;
    int index;
    std::uint8_t r1, r2;  // before
    std::uint8_t r1After, r2After;
};

// Each case through the store, then (for an item) back through the load.
void checkLimits(std::span<const Limit> cases, void (*store)(int, std::uint8_t&, std::uint8_t&),
                 int (*load)(std::uint8_t, std::uint8_t), int items) {
    // The store works on copies. The load is checked only for indexes from 0 to items - 1, so the
    // "no item" cases (-1 and 8) only prove that the bytes stay.
    for (const Limit& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint8_t r1 = c.r1, r2 = c.r2;
        store(c.index, r1, r2);
        EXPECT_EQ(r1, c.r1After);
        EXPECT_EQ(r2, c.r2After);
        if (c.index >= 0 && c.index < items) {
            EXPECT_EQ(load(r1, r2), c.index);
        }
    }
}

TEST(TriggerCodings, OperationalTimeLimitation) {
    // Index i from 1 to 4 sets R1 bit 5 and puts i - 1 into R2 bits 4-5. "1 min" (4) gives 0x30,
    // and "8 min" (1) turns 0xFF into 0xCF. Index 0 clears R1 bit 5 only.
    const Limit cases[] = {
        {"1 min", 4, 0x00, 0x00, 0x20, 0x30},
        {"8 min", 1, 0x00, 0xFF, 0x20, 0xCF},
        {"No keeps R2 bits 4-5", 0, 0xFF, 0x30, 0xDF, 0x30},
        {"no item", -1, 0x00, 0x00, 0x00, 0x00},
    };
    checkLimits(cases, StoreMaskTimeLimit, MaskTimeLimitIndex, 5);
    // With R1 bit 5 clear the index is 0, whatever R2 bits 4-5 hold.
    EXPECT_EQ(MaskTimeLimitIndex(0x00, 0x30), 0);
}

TEST(TriggerCodings, SoundingTimeLimitation) {
    // Repeats go into R2 bits 2-3 as 8 - index: 5 gives 0x0C, 6 gives 0x08, and 7 turns 0xC3 into
    // 0xC7. R1 bit 5 and R2 bits 4-5 are cleared with them. "1 min" also clears bits 2-3, and "1
    // hour" (0) clears R1 bit 5 and R2 bits 2-3 but keeps bits 4-5.
    const Limit cases[] = {
        {"2 times", 6, 0x20, 0x30, 0x00, 0x08},
        {"4 times", 5, 0x00, 0x00, 0x00, 0x0C},
        {"1 time", 7, 0x00, 0xC3, 0x00, 0xC7},
        {"1 min", 4, 0x00, 0x0C, 0x20, 0x30},
        {"1 hour keeps R2 bits 4-5", 0, 0x20, 0x3C, 0x00, 0x30},
        {"no item", 8, 0x20, 0x3C, 0x20, 0x3C},
    };
    checkLimits(cases, StoreSoundingTimeLimit, SoundingTimeLimitIndex, 8);
    EXPECT_EQ(SoundingTimeLimitItems(0, false),
              (std::vector<std::string>{"1 hour", "8 min", "4 min", "2 min", "1 min", "4 times", "2 times",
                                        "1 time"}));
    // With 4 the true flag puts "No" first in place of "1 hour"; with 3 and true only five items
    // remain.
    EXPECT_EQ(SoundingTimeLimitItems(4, true).front(), "No");
    EXPECT_EQ(SoundingTimeLimitItems(4, false).front(), "1 hour");
    EXPECT_EQ(SoundingTimeLimitItems(3, true).size(), 5u);
}

TEST(TriggerCodings, MessageBytes) {
    // A message byte holds its option in bits 0-1 and its delay in bits 2-4, so 0x15 is option 1
    // with delay 5.
    std::uint8_t byte = 0x15;  // option 1, delay 5
    SetMessageOption(byte, 0, 0);
    EXPECT_EQ(byte, 0x00);  // "-" clears the delay
    // For the Morrit subtype option 2 is written as 3. Setting delay 7 then gives 0x1F.
    SetMessageOption(byte, 2, kMorritSubtypeCode);
    EXPECT_EQ(byte, 0x03);  // "Green" is 3
    SetMessageDelay(byte, 7);
    EXPECT_EQ(byte, 0x1F);
    EXPECT_EQ(MessageDelay(byte), 7);
    EXPECT_EQ(MessageOptionItems(4), (std::vector<std::string>{"-", "Yes"}));
    EXPECT_EQ(MessageOptionItems(6), (std::vector<std::string>{"-"}));

    std::array<std::uint8_t, kMessageBytes> local{};
    local[0] = 0x01;
    local[3] = 0x02;
    // Byte 0 leads: its option steps from 1 to 2 and every byte takes that value, byte 3 included.
    // The bytes hold a plain 2 here, not the 3 that PromoteMorritGreen writes.
    CycleMessageOptions(local, kMorritSubtypeCode);  // 1 -> 2 of three options
    for (std::uint8_t b : local) EXPECT_EQ(MessageOption(b), 2);
    CycleMessageOptions(local, kMorritSubtypeCode);
    for (std::uint8_t b : local) EXPECT_EQ(MessageOption(b), 0);

    local.fill(0);
    // The leader's delay plus one, wrapping 7 to 0, goes to every byte that has an option. Byte 1
    // (0x02) therefore stays 0x02.
    local[0] = 0x1D;  // option 1, delay 7
    local[1] = 0x02;
    CycleMessageDelays(local);  // 7 + 1 wraps to 0
    EXPECT_EQ(local[0], 0x01);
    local[0] = 0x05;
    local[2] = 0x10;  // no option: its delay goes
    CycleMessageDelays(local);
    // Delay 1 becomes 2 in bytes 0 and 1 (0x09 and 0x0A). Byte 2 had delay 4 but no option, so it
    // is cleared to 0.
    EXPECT_EQ(local[0], 0x09);
    EXPECT_EQ(local[1], 0x0A);
    EXPECT_EQ(local[2], 0x00);

    CodingBlock morrit{};
    morrit[0] = 0x0A;
    morrit[20] = 0x02;
    morrit[21] = 0x01;
    // Every byte with option 2 is raised to 3 and keeps its delay: 0x0A becomes 0x0B and byte 20
    // goes from 0x02 to 0x03. Byte 21, with option 1, stays.
    PromoteMorritGreen(morrit);
    EXPECT_EQ(morrit[0], 0x0B);
    EXPECT_EQ(morrit[20], 0x03);
    EXPECT_EQ(morrit[21], 0x01);
}

}  // namespace
}  // namespace vessari
