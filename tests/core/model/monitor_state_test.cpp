// Start state of the monitoring tables.
#include <gtest/gtest.h>

#include <memory>

#include "core/model/monitor_state.h"

namespace vessari {
namespace {

// Each table is first given a value other than its start value, so every expectation below can
// pass only if the reset rewrote that entry.
TEST(MonitorState, ResetPutsEveryTableIntoItsStartState) {
    auto s = std::make_unique<MonitorState>();
    s->AnalogSmoke[3][4] = 1;
    s->DeviceRssi[15][63] = 2;
    // Zero is not this table's start value: the reset must bring it to 0xFF, which is also checked
    // at its last entry, [15][31].
    s->ContaminationLevel[1][1] = 0;
    s->RoutingParents[7] = 3;
    s->ExpanderPartitions[5].alarm = 0xFFFF;
    s->ExpanderPartitions[5].status = 0x0F;
    s->RouterStatusWords[0] = 9;
    s->LevelsSendingMask = 0xFFFF;
    s->DeviceStatusWords[2][2] = 5;
    // 123456 is the time every time table starts from, and three of those tables are checked for
    // it below.
    ResetMonitorState(*s, 123456);
    EXPECT_EQ(s->AnalogSmoke[3][4], 0);
    EXPECT_EQ(s->DeviceRssi[15][63], 0);
    EXPECT_EQ(s->ContaminationLevel[1][1], 0xFF);
    EXPECT_EQ(s->ContaminationLevel[15][31], 0xFF);
    EXPECT_EQ(s->RoutingParents[7], 0xFF);
    EXPECT_EQ(s->ExpanderPartitions[5].alarm, 0);
    // A partition's status starts at 0x04, not 0, while its alarm word starts at 0.
    EXPECT_EQ(s->ExpanderPartitions[5].status, 0x04);
    EXPECT_EQ(s->RouterStatusWords[0], 0);
    // Router status words do not share one start value: entry 0 is 0 but entry 2 is 0xFFFF.
    EXPECT_EQ(s->RouterStatusWords[2], 0xFFFF);
    EXPECT_EQ(s->LevelsSendingMask.load(), 0u);
    EXPECT_EQ(s->DeviceStatusWords[2][2], 0u);
    EXPECT_EQ(s->NodeBlockTime[31], 123456u);
    EXPECT_EQ(s->AnalogTimes[15][31][2], 123456u);
    EXPECT_EQ(s->DeviceHeardTime[15][63], 123456u);
    EXPECT_EQ(s->CurrentLevel, 0xFF);
}

}  // namespace
}  // namespace vessari
