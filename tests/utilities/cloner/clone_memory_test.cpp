// What the identity byte decides for cloning: how much memory moves and how long a block write waits.
#include <gtest/gtest.h>

#include "utilities/cloner/clone_memory.h"

namespace vessari {
namespace {

TEST(CloneMemory, TopAndWriteWaitFollowTheKind) {
    struct Case {
        std::uint8_t identity;
        std::uint32_t top;
        std::uint32_t writeWait;
    };
    const Case cases[] = {
        {0x12, 0x78C0, 100}, {0x18, 0x78C0, 100}, {0x2A, 0x7AC0, 100}, {0x31, 0x7AC0, 100},
        {0x41, 0x8000, 40},  {0x55, 0x8000, 40},  {0x60, 0x8000, 40},  {0x75, 0x78C0, 40},
        {0x05, 0x78C0, 100}, {0xF0, 0x78C0, 40},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cloneMemoryTop(c.identity), c.top) << std::hex << int(c.identity);
        EXPECT_EQ(cloneWriteWaitMs(c.identity), c.writeWait) << std::hex << int(c.identity);
    }
}

TEST(CloneMemory, TheEventLogUpToTheGlobalPartitionMasksIsNotCopied) {
    EXPECT_FALSE(isSkippedCloneBlock(0x67C0));
    EXPECT_TRUE(isSkippedCloneBlock(0x6800));
    EXPECT_TRUE(isSkippedCloneBlock(0x75C0));
    EXPECT_FALSE(isSkippedCloneBlock(0x7600));
}

}  // namespace
}  // namespace vessari
