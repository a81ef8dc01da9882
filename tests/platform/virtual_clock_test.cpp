// The virtual clock: sleeps settle peers first, and line time adds up without losing remainders.
#include <gtest/gtest.h>

#include "platform/virtual_clock.h"

namespace vessari {
namespace {

TEST(VirtualClock, SleepRunsSettleHooksThenAdvances) {
    VirtualClock clock(500);
    std::uint64_t seenAt = 0;
    const int id = clock.addSettleHook([&] { seenAt = clock.now(); });
    clock.sleep(120);
    EXPECT_EQ(seenAt, 500u);
    EXPECT_EQ(clock.now(), 620u);
    clock.removeSettleHook(id);
    clock.sleep(10);
    EXPECT_EQ(seenAt, 500u);
    EXPECT_EQ(clock.tickCount(), 630u);
}

TEST(VirtualClock, LineTimeAtBaudRateAccumulates) {
    VirtualClock clock(0);
    // 7 bytes at 57600 baud are 1.215 ms; 100 such frames are 121.5 ms.
    for (int i = 0; i < 100; ++i) clock.addLineTime(7, 57600);
    EXPECT_EQ(clock.now(), 121u);
    clock.addLineTime(576, 57600);  // exactly 100 ms
    EXPECT_EQ(clock.now(), 221u);
}

TEST(VirtualClock, LineLedgerCountsPerLineAndDirection) {
    VirtualClock clock;
    using Dir = VirtualClock::LineDirection;
    clock.addLineBytes("/dev/pts/1", Dir::ToDevice, 7);
    clock.addLineBytes("/dev/pts/1", Dir::ToDevice, 4);
    clock.addLineBytes("/dev/pts/1", Dir::ToPort, 5);
    clock.addLineBytes("/dev/pts/2", Dir::ToDevice, 1);
    EXPECT_EQ(clock.lineBytes("/dev/pts/1", Dir::ToDevice), 11u);
    EXPECT_EQ(clock.lineBytes("/dev/pts/1", Dir::ToPort), 5u);
    EXPECT_EQ(clock.lineBytes("/dev/pts/2", Dir::ToDevice), 1u);
    EXPECT_EQ(clock.lineBytes("/dev/pts/3", Dir::ToPort), 0u);
    const auto before = clock.now();
    clock.settle();  // no hooks: nothing happens, time stays
    EXPECT_EQ(clock.now(), before);
}

// A read waiting on the clock stops at the first moment a peer named within its time-out, never at one
// already reached or past the time-out.
TEST(VirtualClock, WakeUpsComeInOrderWithinTheirLimit) {
    VirtualClock clock(1000);
    clock.addWakeUp(1100);
    clock.addWakeUp(1050);
    clock.addWakeUp(900);  // already passed
    EXPECT_EQ(clock.nextWakeUp(1049), std::nullopt);
    EXPECT_EQ(clock.nextWakeUp(1050), 1050u);
    clock.advance(50);  // now at 1050: that moment is reached
    EXPECT_EQ(clock.nextWakeUp(5000), 1100u);
    clock.advance(50);
    EXPECT_EQ(clock.nextWakeUp(5000), std::nullopt);
}

}  // namespace
}  // namespace vessari
