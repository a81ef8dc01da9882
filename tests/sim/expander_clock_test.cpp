// The simulated expander's clock, its stamped log records and the demonstration steps.
#include <gtest/gtest.h>

#include "platform/program_dir.h"
#include "platform/virtual_clock.h"
#include "sim/clock_handler.h"
#include "sim/demo_activity.h"
#include "sim/expander_sim.h"
#include "sim/sim_options.h"

namespace vessari::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies `count` bytes of the device's RAM, starting at `address`, from inside `withState`, so the
// test compares plain values rather than holding the state.
Bytes ramBytes(ExpanderSim& device, std::uint16_t address, int count) {
    return device.withState([&](ExpanderState& s) {
        Bytes out;
        for (int i = 0; i < count; ++i) out.push_back(s.memory.ram(address + i));
        return out;
    });
}

// RAM from 0x0020 holds year minus 2000, month counted from 0, day counted from 0, then hours,
// minutes and seconds: 31 Dec 2026 23:59:58 reads as {26, 11, 30, 23, 59, 58}, and 3 s later as
// {27, 0, 0, 0, 0, 1}.
TEST(ExpanderClock, RunsWithTheClockAndTakesWrites) {
    VirtualClock clock;
    clock.setLocalTime({2026, 12, 31, 23, 59, 58});
    ExpanderSim device(clock);
    EXPECT_EQ(ramBytes(device, 0x0020, 6), (Bytes{26, 11, 30, 23, 59, 58}));
    clock.advance(3000);
    device.runClock();
    EXPECT_EQ(ramBytes(device, 0x0020, 6), (Bytes{27, 0, 0, 0, 0, 1}));
    device.withState([](ExpanderState& s) { s.memory.writeRam(0x0020, Bytes{24, 1, 28, 23, 59, 30}); });
    // Runs the clock once before the advance, so that the 61 s count from the time just written.
    device.runClock();
    clock.advance(61'000);
    device.runClock();
    EXPECT_EQ(ramBytes(device, 0x0020, 6), (Bytes{24, 2, 0, 0, 0, 31}));  // 29 Feb 2024 23:59:30 + 61 s
}

// An index of 255 puts the record in the last 8-byte slot, at ROM 0x6800 + 8 × 255, and the index
// then wraps to 0.
TEST(ExpanderClock, LoggedRecordsAreStampedAtTheNextIndex) {
    VirtualClock clock;
    clock.setLocalTime({2026, 1, 2, 14, 10, 7});
    ExpanderSim device(clock);
    device.withState([](ExpanderState& s) { s.memory.setRam(0x0050, 255); });
    device.logEvent(Bytes{0x10, 0x85, 0x05, 0x01});
    device.withState([](ExpanderState& s) {
        Bytes record;
        for (int i = 0; i < 8; ++i) record.push_back(s.memory.rom(0x6800 + 8 * 255 + i));
        EXPECT_EQ(record, (Bytes{0x10, 0x85, 0x05, 0x01, 0x00, 0x0B, 0x8A, 0x07}));
        EXPECT_EQ(s.memory.ram(0x0050), 0);
    });
}

TEST(ExpanderClock, DemoStepsLogEventsAndMoveValues) {
    VirtualClock clock;
    ExpanderSim device(clock);
    RunDemoStep(device, 0);
    EXPECT_EQ(ramBytes(device, 0x0380, 1), Bytes{0x02});
    // Partition 1 keeps what a command set; partition 2 moves.
    device.withState([](ExpanderState& s) { s.memory.setRam(0x0380, 0x03); });
    RunDemoStep(device, 5);
    // Steps 0 and 5 each logged one record, so the index went from 0 to 2.
    EXPECT_EQ(ramBytes(device, 0x0050, 1), Bytes{2});
    EXPECT_EQ(ramBytes(device, 0x0380, 1), Bytes{0x01});
    EXPECT_EQ(ramBytes(device, 0x00C7, 1), Bytes{35});
    // Options parsed from the command line, as the simulator gets them.
    const std::string args[] = {"--demo", "--system-file",
                                (executableDirectory() / "DemoSystem.sts").string()};
    const auto options = parseSimOptions(args);
    ASSERT_TRUE(options.has_value());
    EXPECT_TRUE(options->demo);
    EXPECT_EQ(options->systemCode, kDemoSystemCode);
}

}  // namespace
}  // namespace vessari::sim
