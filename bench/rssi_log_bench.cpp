// Times one sampling period of the radio level log for a full system, and one history plot of full rings,
// each against the shortest sampling period (1 s).
#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "bench/bench_directory.h"
#include "monitor/rssi_history_view.h"
#include "monitor/rssi_log.h"
#include "monitor/ui/crssi_history.h"
#include "platform/clock.h"
#include "platform/message_service.h"
#include "platform/program_dir.h"
#include "platform/qt/chart_loader.h"
#include "tests/editor/test_models.h"

namespace {

using namespace vessari;

// The median is divided by this value, so a ratio below 1 means one run fits within the shortest
// sampling period.
constexpr double kPeriodMs = 1000;

// AppState needs a message service; this one answers every box with Ok and shows nothing.
class NoMessages final : public MessageService {
public:
    MsgAnswer show(const std::string&, const std::string&, MsgIcon, MsgButtons, std::optional<MsgAnswer>) override {
        return MsgAnswer::Ok;
    }
};

// Runs work `runs` times and sorts the times in milliseconds; the median is the element at size/2
// (index 100 of 200), and the max is the last element. runs must be at least 1, or the vector is
// empty.
void report(const char* name, int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("%-40s median %8.3f ms  max %8.3f ms  ratio to 1 s %.4f\n", name, median, times.back(),
                median / kPeriodMs);
}

// Static routing: the CN, three children on its branches and their children, every slot filled.
std::unique_ptr<SystemModel> fullStaticSystem() {
    auto m = test::emptyModel();
    test::setDynamic(*m, false);
    // Indexed by expander number, so kExpanderCount must not exceed these 16 entries.
    const std::uint32_t addresses[16] = {0,     0x100, 0x200, 0x300, 0x140, 0x180, 0x1C0, 0x240,
                                         0x280, 0x2C0, 0x340, 0x380, 0x3C0, 0x110, 0x120, 0x130};
    for (int i = 0; i < kExpanderCount; ++i) {
        test::addExpander(*m, i, addresses[i]);
        // Slots start at 1, so slot 0 of each expander gets no device.
        for (int a = 1; a < kDeviceSlots; ++a) test::addDevice(*m, i, a, 2);
    }
    // Together these two bytes match the 0x1234 that the sample's link copy reports as connected.
    m->SystemCode = 0x12;
    m->SystemCodeLow = 0x34;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::filesystem::path dir = bench::makeBenchDirectory("rssi_log_bench");
    const std::filesystem::path file = dir / "RSSI_LOG.dat";
    CreateRssiLog(file, systemClock());

    const auto m = fullStaticSystem();
    MonitorLinkCopy t;
    t.ConnectedSystemCode = 0x1234;
    t.CurrentLevel = 30;
    t.CurrentNoise = 10;
    t.CurrentTraffic = 20;
    for (int i = 0; i < kExpanderCount; ++i) {
        t.ExpanderNoise[i] = 9;
        // Each slot gets its own value, so every device writes a different level.
        for (int a = 0; a < kDeviceSlots; ++a) t.DeviceRssi[i][a] = static_cast<std::uint8_t>(a);
        for (int b = 0; b < 3; ++b) t.ExpanderLevels[i][b] = 20;
    }
    // The flag word here is the same one later set in state.settings.Flags.
    const RssiLogSample sample{*m, 1u << 5, t, 4.5};
    // All 200 appends go to the same file.
    report("AppendRssiLog, 16 x 63 devices", 200, [&] { AppendRssiLog(dir / "", sample, systemClock()); });

    // Full rings: levels that drift (as a real log does), or that jump at every sample (the worst to draw).
    const auto fill = [&](bool jumping) {
        // Opened for update, so the ring created by CreateRssiLog is overwritten in place.
        RssiLogHandle f(std::fopen(file.c_str(), "r+b"));
        for (int k = 0; k < kRssiRingSize; ++k) {
            // << binds tighter than |, so bit 7 is ORed onto the level. Drifting at k = 1234 gives
            // 30 | 128 = 158; jumping at k = 5 gives 35 | 128 = 163.
            const int level = jumping ? (k * 7) % 50 | (k & 1) << 7 : (k / 40) % 50 | (k / 400 % 2) << 7;
            // Only expander 3, device 17, mean traffic and level are filled; these are the same
            // indices the plot and the window read.
            RssiLogPut(f.get(), RssiNoiseSlot(3),
                       static_cast<std::uint8_t>(20 + (jumping ? k % 30 : k / 300 % 10)));
            RssiLogPut(f.get(), RssiDeviceSlot(3, 17), static_cast<std::uint8_t>(level));
            RssiLogPut(f.get(), kRssiSlotMeanTraffic,
                       static_cast<std::uint8_t>(jumping ? k * 3 % 100 : k / 100 % 100));
            RssiLogPut(f.get(), kRssiSlotLevel, static_cast<std::uint8_t>(k % 64));
        }
    };
    fill(false);
    report("History plot of full rings", 50, [&] {
        const RssiLogHandle log = OpenRssiLog(file);
        const HistoryPlot plot = PlotRssiHistory(log.get(), 3, 3, 17, true);
        // A mismatch is only printed; the run is still timed.
        if (plot.series[0].x.size() != kRssiRingSize - 1) std::puts("unexpected ring");
    });
    // The window's whole refresh: the file read, the four series replaced and the chart painted.
    NoMessages messages;
    AppState state(systemClock(), messages);
    std::memcpy(&state.model(), m.get(), sizeof(SystemModel));
    state.programDir = dir / "";
    // Same flag word as the appended sample.
    state.settings.Flags = 1u << 5;
    ChartLoader charts(executableDirectory(), [](const std::string& text) { std::puts(text.c_str()); });
    CRSSIHistory window(state, charts, 3, 3, 17);
    window.resize(1000, 600);
    // Rendering into an image puts the painting into the timing without the window ever being
    // shown.
    QImage image(window.size(), QImage::Format_ARGB32);
    const auto refresh = [&] {
        window.OnTimer();
        window.render(&image);
    };
    report("History window refresh with painting", 10, refresh);
    // Refills the same file, so the next timing measures the jumping values through the same
    // window.
    fill(true);
    report("... levels jumping at every sample", 10, refresh);
    std::filesystem::remove_all(dir);
    return 0;
}
