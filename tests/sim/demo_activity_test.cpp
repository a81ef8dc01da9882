// The demonstration's events belong to the demonstration system the build writes: decoded as the Events
// tab decodes them, they name its central node's detectors and read as they are meant to.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/files/sts_archive.h"
#include "core/model/device_names.h"
#include "core/model/system_model.h"
#include "monitor/event_records.h"
#include "platform/program_dir.h"
#include "platform/virtual_clock.h"
#include "sim/demo_activity.h"
#include "sim/expander_sim.h"
#include "tests/support/file_contents.h"

namespace vessari::sim {
namespace {

// The log record the expander wrote last: the one before its next index (RAM 0x0050).
LogEvent lastRecord(ExpanderSim& device) {
    return device.withState([](ExpanderState& s) {
        const int index = (s.memory.ram(0x0050) + 255) % 256;
        LogEvent record{};
        for (int i = 0; i < 8; ++i)
            record[static_cast<std::size_t>(i)] = s.memory.rom(0x6800 + 8 * index + i);
        return record;
    });
}

TEST(DemoActivity, EventsNameTheDemonstrationSystemsDetectors) {
    const auto image = test::readFileBytes(executableDirectory() / "DemoSystem.sts");
    const StsLoadResult loaded = StsArchive::Load(image, BuildStsKey());
    ASSERT_EQ(loaded.error, StsError::None);
    ASSERT_EQ(loaded.payload.size(), sizeof(SystemModel));
    auto model = std::make_unique<SystemModel>();
    std::memcpy(model.get(), loaded.payload.data(), sizeof(SystemModel));

    VirtualClock clock;
    ExpanderSim device(clock);
    constexpr int kSteps = 8;  // one round of the demonstration
    std::vector<std::string> texts;
    std::set<int> detectors;
    for (int step = 0; step < kSteps; ++step) {
        RunDemoStep(device, step);
        const LogEvent record = lastRecord(device);
        const auto lines = EventLines(record);
        ASSERT_EQ(lines.size(), 1u) << "step " << step;
        const LogEvent& line = lines[0];
        const EventCells cells = EventLineCells(line, *model);
        texts.push_back(cells.event);
        EXPECT_EQ(cells.expander, "0") << "step " << step;
        if ((line[3] & 0x1F) == 0) {  // the expander's own record: a user arms or disarms
            EXPECT_EQ(cells.detector, "User: 1") << "step " << step;
            EXPECT_EQ(cells.partition, "1") << "step " << step;
            continue;
        }
        // A detector's record: a device of the central node at that address, of that kind, in that partition.
        const int address = line[1] & 0x3F;
        detectors.insert(address);
        const ChildDeviceRecord& d = model->Expanders[0].Devices[address];
        ASSERT_TRUE(isDevicePresent(d)) << "step " << step << ", address " << address;
        EXPECT_EQ(deviceType(d), line[3] & 0x1F) << "step " << step;
        EXPECT_EQ(model->DeviceSubtypes[0][address], line[3] >> 5) << "step " << step;
        EXPECT_EQ(static_cast<int>(DeviceWordBits::Partition::get(d.DeviceWord)) + 1, line[2])
            << "step " << step;
        EXPECT_EQ(cells.detector, std::to_string(address)) << "step " << step;
        EXPECT_EQ(cells.type, DeviceShortName(line[3] & 0x1F, line[3] >> 5)) << "step " << step;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Arming", "Security alarm",
                                               "Reset security alarm to its normal functioning",
                                               "Primary battery discharge", "Tamper alarm", "Fire alarm",
                                               "Reset fire alarm to its normal functioning", "Disarming"}));
    EXPECT_EQ(detectors, (std::set<int>{1, 2, 3, 4}));  // every detector of the system has its turn
}

}  // namespace
}  // namespace vessari::sim
