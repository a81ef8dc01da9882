// The Link quality tab's rules: list rows, measured columns, text block, expiry of the levels-sending bits,
// the menu commands and their requests, and the temperature curve.
#include <gtest/gtest.h>

#include "core/programming/program_operation.h"
#include "monitor/net_view.h"
#include "tests/editor/test_models.h"

namespace vessari {
namespace {

// Each value is compared with EXPECT_FLOAT_EQ. Raw 2 and 231 lie just outside the curve and give
// 0, while 3 and 230 give its ends, −35 and 100. From 100 to 101 the curve rises by a third of a
// degree.
TEST(NetView, TemperatureFromRawFollowsTheCurveAndIsZeroOutsideIt) {
    const struct {
        int raw;
        float celsius;
    } cases[] = {{0, 0},     {2, 0},   {3, -35}, {29, 0}, {100, 30}, {101, 30.333334f},
                 {230, 100}, {231, 0}, {255, 0}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TemperatureFromRaw(static_cast<std::uint8_t>(c.raw)), c.celsius) << c.raw;
}

// The model has the CN, expander 4 under it, expander 6 under 4 and expander 9 with no parent,
// plus devices on the CN and on 4. The link copy starts at level 20 and noise 50.
class NetRows : public ::testing::Test {
protected:
    NetRows() {
        test::setDynamic(*m, false);
        test::addExpander(*m, 0, 0);
        test::addExpander(*m, 4, 0x100, 1);  // 1.0.0.0.0, the CN's child on branch 1
        test::addExpander(*m, 6, 0x180, 3);  // 1.2.0.0.0, expander 4's child on branch 2
        test::addExpander(*m, 9, 0x2C0);     // 2.3.0.0.0, no parent in the model
        test::addDevice(*m, 0, 3, 2);
        test::addDevice(*m, 0, 50, 2);
        test::addDevice(*m, 4, 7, 2);
        test::setComment(*m, 4, 0, "Hall");
        c.CurrentLevel = 20;
        c.CurrentNoise = 50;
    }
    // A device row's key is its address plus 256 times its expander: device 7 of expander 4 is
    // 1031.
    NetDeviceColumns device(int e, int a, std::uint32_t now = 0) const {
        return NetDeviceRowColumns(*m, c, static_cast<std::uint32_t>(a + 256 * e), now);
    }
    // Child expander rows add kChildExpanderRow to 256 times the expander number, which keeps them
    // apart from device keys.
    NetDeviceColumns child(int e) const {
        return NetDeviceRowColumns(*m, c, kChildExpanderRow + 256u * static_cast<std::uint32_t>(e), 0);
    }
    std::unique_ptr<SystemModel> m = test::emptyModel();
    MonitorLinkCopy c;
};

TEST_F(NetRows, ListsNameTheNodesAndTheirChildren) {
    const auto expanders = NetExpanderRows(*m);
    ASSERT_EQ(expanders.size(), 4u);
    EXPECT_EQ(expanders[0].name, "CN(TMEK 0)");
    EXPECT_EQ(expanders[1].name, "TMEF 4");
    EXPECT_EQ(expanders[1].param, 4u);

    // The CN lists its child expander 4 first, then devices 3 and 50; device 50 carries the " -
    // GLOB" ending.
    auto devices = NetDeviceRows(*m, 0);
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].name, "TMEF 4");
    EXPECT_EQ(devices[0].param, 0x10400u);
    EXPECT_EQ(devices[2].name.substr(devices[2].name.size() - 7), " - GLOB");
    EXPECT_EQ(devices[2].param, 50u);
    devices = NetDeviceRows(*m, 4);
    EXPECT_EQ(devices[0].name, "Ostra 6");
    EXPECT_EQ(devices[1].param, 7u + 256 * 4);

    test::setDynamic(*m, true);
    test::addRouter(*m, 2);
    // In dynamic routing, router 2 is listed with key 18 and has no children. The CN then lists
    // only its two devices.
    EXPECT_EQ(NetExpanderRows(*m).back().name, "Ostra-M 2");
    EXPECT_EQ(NetExpanderRows(*m).back().param, 18u);
    EXPECT_TRUE(NetDeviceRows(*m, 18).empty());
    EXPECT_EQ(NetDeviceRows(*m, 0).size(), 2u);  // no child expanders in dynamic routing
}

TEST_F(NetRows, LevelColumns) {
    const struct {
        std::uint8_t average;
        std::uint8_t level;
        const char* rssi;
        const char* db;
        const char* mark;
    } cases[] = {
        {20, 0x85, "0/5", "  8 dB", "2"}, {20, 0, "0/0", "-", "-"},        {20, 6, "6/0", "  9 dB", "2"},
        {20, 7, "7/0", " 10 dB", "3"},    {20, 20, "20/0", " 30 dB", "5"}, {51, 8, "8/0", "> 12 dB", "3"},
        {50, 8, "8/0", " 12 dB", "3"},    {50, 9, "9/0", "> 14 dB", "3"},  {0, 0x80, "0/0", "-", "-"},
    };
    // The cases mark the noise boundaries. At average 50, level 8 reads " 12 dB" but at 51 it
    // reads "> 12 dB". Level 9 at 50 already reads "> 14 dB". Level 0 gives "-" in both the dB and
    // evaluation columns.
    for (const auto& k : cases) {
        c.CurrentNoise = k.average;
        c.DeviceRssi[0][3] = k.level;
        const NetDeviceColumns col = device(0, 3);
        EXPECT_EQ(col.rssi, k.rssi) << int(k.level);
        EXPECT_EQ(col.db, k.db) << int(k.level);
        EXPECT_EQ(col.evaluation, k.mark) << int(k.level);
        EXPECT_EQ(col.address, "3");
    }
}

TEST_F(NetRows, LinkColumnOfDevices) {
    c.DeviceHeardTime[0][3] = 1000;
    // 126500 − 1000 = 125500 ms, shown as 2 minutes 5 seconds.
    EXPECT_EQ(device(0, 3, 126500).link, "2'5''");
    c.DeviceHeardTime[0][3] = 0xFFFFF000u;  // across the tick counter's wrap
    // The age is computed modulo 2^32: 0x800 − 0xFFFFF000 = 0x1800, which is 6144 ms and shows as
    // 6 seconds.
    EXPECT_EQ(device(0, 3, 0x00000800u).link, "6''");
    c.RoamingTable[25] = 0x30;  // entry 51 in the high nibble of byte 25
    EXPECT_EQ(device(0, 51).link, "Ostra 3 (roaming)");
    c.RoamingTable[25] = 0x04;  // entry 50: heard through expander 4
    EXPECT_EQ(device(0, 50).link, "Ostra 4 (roaming)");
    // Device 50 under expander 4 has heard time 0, so at 5000 ms it shows "5''". Under expander 6
    // the link column stays empty.
    EXPECT_EQ(device(4, 50, 5000).link, "5''");
    EXPECT_EQ(device(6, 50, 5000).link, "");
    c.CurrentLevel = 0xFF;
    EXPECT_EQ(device(0, 3).link, "?");
}

TEST_F(NetRows, ChildExpanderRows) {
    c.ExpanderLevels[0][0] = 0x10;
    c.ChildLinkAges[0][0] = 12;
    c.ChildLinkAges[4][1] = 16;
    NetDeviceColumns col = child(4);
    EXPECT_EQ(col.address, "1.0.0.0.0");
    EXPECT_EQ(col.rssi, "16/0");
    EXPECT_EQ(col.comment, "Hall");
    // An age of 12 reads as 48 seconds and expander 6's 16 as 64 seconds, four seconds per unit.
    // With LongRange set, 12 becomes 192 seconds, sixteen per unit.
    EXPECT_EQ(col.link, "48''");
    EXPECT_EQ(child(6).link, "1'4''");
    SystemOptionsBits::LongRange::assign(m->SystemOptions, 1);
    EXPECT_EQ(child(4).link, "3'12''");
    // Without a parent in the model nothing is read.
    col = child(9);
    EXPECT_EQ(col.address, "2.3.0.0.0");
    // Expander 9 has no parent in the model, so each of the four measured columns is a single "-".
    EXPECT_EQ(col.rssi + col.db + col.evaluation + col.link, "----");
    c.CurrentLevel = 0xFF;
    EXPECT_EQ(child(4).link, "?");
}

TEST_F(NetRows, LevelsSendingColumn) {
    c.LevelsSendingMask = 1u << 4;
    EXPECT_EQ(LevelsSendingText(c, 4), "+");
    EXPECT_EQ(LevelsSendingText(c, 6), "-");
    c.CurrentLevel = 0xFF;
    EXPECT_EQ(LevelsSendingText(c, 4), "?");
}

TEST_F(NetRows, TextBlockAndMeanTraffic) {
    c.CurrentTraffic = 25;
    // A traffic value of 25 gives 10 percent. The average traffic 7.25 is printed as "7.2".
    EXPECT_DOUBLE_EQ(TrafficPercent(c), 10.0);
    EXPECT_EQ(LevelTextBlock(c, 10.0, 7.25),
              "Current - 20\nAverage - 50\nTraffic - 10%\nAv. traf. - 7.2%\n\nPower control: +\n");
    c.PowerControlBit = 1;
    EXPECT_NE(LevelTextBlock(c, 10.0, 7.25).find("Power control: -"), std::string::npos);
    c.CurrentLevel = 0xFF;
    EXPECT_EQ(LevelTextBlock(c, 10.0, 7.25),
              "Current - ?\nAverage - ?\nTraffic - ?\nAv. traf. - ?\n\nPower control. - ?\n");

    // From a mean of 0, the new value is taken as it is. After that, each call moves the mean
    // towards the new value by 0.5/60, 0.5/600 or 0.5/120, chosen by the third argument. For
    // example, 4 and 10 with 0 give 4.05.
    EXPECT_DOUBLE_EQ(UpdateMeanTraffic(0, 4, 0), 4);
    EXPECT_DOUBLE_EQ(UpdateMeanTraffic(4, 10, 0), (1 - 0.5 / 60) * 4 + 0.5 / 60 * 10);
    EXPECT_DOUBLE_EQ(UpdateMeanTraffic(4, 10, 1), (1 - 0.5 / 600) * 4 + 0.5 / 600 * 10);
    EXPECT_DOUBLE_EQ(UpdateMeanTraffic(4, 10, 2), (1 - 0.5 / 120) * 4 + 0.5 / 120 * 10);
}

TEST_F(NetRows, QuietNodesLoseTheirLevelsSendingBit) {
    const std::uint32_t now = 10000000;
    // An age exactly at 600000 ms already counts as quiet. Expander 9 has no device to hear, and
    // the CN is never reported.
    c.DeviceHeardTime[4][7] = now - 600000;             // exactly the limit: no longer recent
    EXPECT_EQ(ExpiredLevelsBits(*m, c, now), 1u << 4);  // expander 9 has no device, the CN never expires
    c.DeviceHeardTime[4][7] = now - 599999;
    EXPECT_EQ(ExpiredLevelsBits(*m, c, now), 0u);
    c.DeviceHeardTime[4][7] = now - 3599999;
    // With DeviceMode 1 the limit grows to 3600000 ms, again reached at exactly the limit.
    c.DeviceMode = 1;
    EXPECT_EQ(ExpiredLevelsBits(*m, c, now), 0u);
    c.DeviceHeardTime[4][7] = now - 3600000;
    EXPECT_EQ(ExpiredLevelsBits(*m, c, now), 1u << 4);

    // Dynamic routing: an expander also needs an old link block; a router only that.
    test::setDynamic(*m, true);
    test::addRouter(*m, 2);
    // In dynamic routing, expander 4 also needs its link block older than 180000 ms, and 180000
    // itself is not old enough. Router 18 only needs that block age.
    c.NodeBlockTime[4] = now - 180000;
    c.NodeBlockTime[18] = now - 180001;
    EXPECT_EQ(ExpiredLevelsBits(*m, c, now), 1u << 18);
    c.NodeBlockTime[4] = now - 180001;
    EXPECT_EQ(ExpiredLevelsBits(*m, c, now), (1u << 18) | (1u << 4));
}

TEST(NetView, CommandsAndTheirRequests) {
    // 0x0C01 + 4 * 17 decodes to node 17 with state 1: the node steps by 4 above the base, and the
    // low bits carry the state.
    NetCommand cmd = DecodeNetCommand(0x0C01 + 4 * 17);
    EXPECT_EQ(cmd.action, NetAction::LevelsSending);
    EXPECT_EQ(cmd.node, 17);
    EXPECT_EQ(cmd.state, 1);
    EXPECT_EQ(LevelsSubmenuTitle(17), "Sending signal levels from Ostra-M 1");
    EXPECT_EQ(LevelsSubmenuTitle(5), "Sending signal levels from Ostra 5");
    NetModeRequest r = ModeRequestOf(cmd, 0, 1);
    EXPECT_EQ(r.operation, PROG_OP_LEVELS_MODE);
    EXPECT_EQ(r.param, 3);
    EXPECT_EQ(r.caption, "Mode activation is in progress");

    cmd = DecodeNetCommand(0x0B01);
    EXPECT_EQ(cmd.action, NetAction::PowerControl);
    r = ModeRequestOf(cmd, 1, 0);
    EXPECT_EQ(r.operation, PROG_OP_POWER_CONTROL);
    EXPECT_EQ(r.node, 0);
    EXPECT_EQ(r.param, 3);  // bit 1 keeps the CN's levels sending
    EXPECT_EQ(r.caption, "Power control activation is in progress");
    EXPECT_EQ(ModeRequestOf(DecodeNetCommand(0x0B00), 0, 0).caption,
              "Power control deactivation is in progress");

    EXPECT_EQ(DecodeNetCommand(0x1400).action, NetAction::ShowHistory);
    EXPECT_EQ(DecodeNetCommand(0x1500).action, NetAction::ClearHistory);
    EXPECT_EQ(DecodeNetCommand(0x1600).action, NetAction::ClearAllHistories);
    EXPECT_EQ(DecodeNetCommand(0x0D00).action, NetAction::None);

    // Off for the whole system clears the expanders' bits only; on for a node waits for its levels.
    const auto change = LevelsCommandMaskChange(DecodeNetCommand(0x0C00));
    EXPECT_EQ(change.clear, 0x0000FFFFu);
    EXPECT_EQ(LevelsCommandMaskChange(DecodeNetCommand(0x0C01)).set, 1u);
    EXPECT_EQ(LevelsCommandMaskChange(DecodeNetCommand(0x0C00 + 4 * 5)).clear, 1u << 5);
    const auto none = LevelsCommandMaskChange(DecodeNetCommand(0x0C01 + 4 * 5));
    EXPECT_EQ(none.set | none.clear, 0u);
}

TEST(NetView, LogSlotOfTheHour) {
    // The three cases fit seconds since the start of the hour divided by the period; 59:59 with
    // period 1 gives 3599.
    EXPECT_EQ(RssiPeriodIndex(0, 4, 5), 0);
    EXPECT_EQ(RssiPeriodIndex(0, 5, 5), 1);
    EXPECT_EQ(RssiPeriodIndex(59, 59, 1), 3599);
}

}  // namespace
}  // namespace vessari
