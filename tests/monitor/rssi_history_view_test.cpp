// The history plot from a log file: each series' values on both scales, newest at x = 0.
#include <gtest/gtest.h>

#include "monitor/rssi_history_view.h"
#include "monitor/rssi_log.h"
#include "platform/virtual_clock.h"
#include "tests/editor/test_models.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

class RssiHistory : public ::testing::Test {
protected:
    RssiHistory() {
        CreateRssiLog(file, clock);
        RssiLogHandle f(std::fopen(file.c_str(), "r+b"));
        // Noise of expander 2: 0 (oldest), 10, 20 (newest); device 2.9: 0x85 then 12; mean traffic 50.
        for (int v : {0, 10, 20}) RssiLogPut(f.get(), RssiNoiseSlot(2), static_cast<std::uint8_t>(v));
        for (int v : {0x85, 12}) RssiLogPut(f.get(), RssiDeviceSlot(2, 9), static_cast<std::uint8_t>(v));
        RssiLogPut(f.get(), kRssiSlotMeanTraffic, 50);
    }
    test::TempDir dir;
    std::filesystem::path file = dir.dir() / "RSSI_LOG.dat";
    VirtualClock clock;
};

TEST_F(RssiHistory, SeriesOnTheDbScale) {
    const RssiLogHandle log = OpenRssiLog(file);
    const HistoryPlot p = PlotRssiHistory(log.get(), 2, 2, 9, true);
    EXPECT_EQ(p.series[0].x, (std::vector<float>{0, -1, -2}));
    EXPECT_EQ(p.series[0].y, (std::vector<float>{-110, -125, -140}));  // a noise sample of 0 at -140
    // Samples of a device added later line up with the newest noise at x = 0; bit 7 goes to series 3.
    EXPECT_EQ(p.series[1].x, (std::vector<float>{0}));
    EXPECT_EQ(p.series[1].y, (std::vector<float>{18}));
    EXPECT_EQ(p.series[3].x, (std::vector<float>{-1}));
    EXPECT_EQ(p.series[3].y, (std::vector<float>{7.5f}));
    EXPECT_EQ(p.series[2].y, (std::vector<float>{10}));
    EXPECT_STREQ(HistoryAxisTitle(true), "Noise,dBm,    S/N,dB");
    EXPECT_STREQ(HistoryScaleLabel(true), "dB");
    EXPECT_EQ(HistoryBands(true)[3].start, 30);
}

TEST_F(RssiHistory, SeriesOnTheRawScaleAddTheNoiseOfTheSameSample) {
    const RssiLogHandle log = OpenRssiLog(file);
    const HistoryPlot p = PlotRssiHistory(log.get(), 2, 2, 9, false);
    EXPECT_EQ(p.series[0].y, (std::vector<float>{20, 10, 0}));
    EXPECT_EQ(p.series[1].y, (std::vector<float>{32}));
    EXPECT_EQ(p.series[3].y, (std::vector<float>{15}));
    EXPECT_STREQ(HistoryAxisTitle(false), "Noise,Signal (un. RSSI)");
    EXPECT_STREQ(HistoryScaleLabel(false), "RSSI");
    EXPECT_DOUBLE_EQ(HistoryBands(false)[0].end, 10 / 1.5);
    EXPECT_EQ(HistoryAxisMin(false), 0);
    EXPECT_EQ(HistoryAxisMin(true), -130);
}

TEST(RssiHistoryHeader, DeviceAndChildExpander) {
    auto m = test::emptyModel();
    test::addDevice(*m, 5, 3, 2);
    EXPECT_EQ(HistoryHeader(*m, 5, 3).rfind("Ostra 5, address 3 - ", 0), 0u);
    EXPECT_EQ(HistoryHeader(*m, 5, 3).back(), ' ');  // no comment: an empty string after the name
    test::setComment(*m, 5, 3, "Hall");
    EXPECT_EQ(HistoryHeader(*m, 5, 3).substr(HistoryHeader(*m, 5, 3).size() - 7), " (Hall)");
    test::setComment(*m, 5, 0, "Roof");
    EXPECT_EQ(HistoryHeader(*m, 5, 0), "Ostra 5 (Roof)");
}

}  // namespace
}  // namespace vessari
