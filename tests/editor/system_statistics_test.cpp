// The statistics text and the predicted radio traffic.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/system_statistics.h"
#include "tests/editor/test_models.h"

namespace vessari {
namespace {

using test::addDevice;
using test::addExpander;
using test::addRouter;
using test::emptyModel;
using test::setDynamic;
using test::setSystemDevice;

// Keeps the text after the last CRLF, which in every case here is the traffic line.
std::string trafficLine(const SystemModel& m) {
    const std::string text = StatisticsText(m);
    return text.substr(text.rfind("\r\n") + 2);
}

// Sets a device's control-signal period index (radio setting byte 0 bits 2-3).
void setPeriod(ChildDeviceRecord& d, int index) {
    // Writes the whole byte, so the other bits of byte 0 are cleared; index 3 gives 0x0C.
    d.RadioSettings[0] = static_cast<std::uint8_t>(index << 2);
}

TEST(SystemStatistics, EmptyModel) {
    auto m = emptyModel();
    // Zero traffic prints as 0.00, while the non-zero values in the other tests show three
    // significant digits, such as 0.548 and 0.0131. With static routing, no Routers line appears.
    EXPECT_EQ(StatisticsText(*m),
              "Devices quantity: 0 \r\nExpanders: 0 \r\nSecurity detectors: 0 \r\nFire detectors: 0 \r\n"
              "________________\r\nPredict. traffic: 0.00 %");
}

// The CN, its expander and the keypad make 3 devices. The keypad goes into a system device slot,
// not an expander slot.
TEST(SystemStatistics, CnWithOneExpanderAndAKeypad) {
    auto m = emptyModel();
    addExpander(*m, 0, 0);
    addExpander(*m, 1, 0x100);  // period index 0: 12.5 s
    setSystemDevice(*m, 1, 0x08);
    EXPECT_EQ(StatisticsText(*m),
              "Devices quantity: 3 \r\nExpanders: 2 \r\nSecurity detectors: 0 \r\nFire detectors: 0 \r\n"
              "________________\r\nPredict. traffic: 0.548 %");
}

// Under dynamic routing the text gains a Routers line, and the router counts in the devices
// quantity along with the CN.
TEST(SystemStatistics, DynamicSystemNamesItsRouters) {
    auto m = emptyModel();
    setDynamic(*m, true);
    addExpander(*m, 0, dynamicAddress(0));
    addRouter(*m, 3);
    m->Routers[3].RouterFlags |= RouterFlagsBits::ControlPeriod::set(0, 3);  // 122.5 s
    EXPECT_EQ(
        StatisticsText(*m),
        "Devices quantity: 2 \r\nExpanders: 1 \r\nRouters: 1 \r\nSecurity detectors: 0 \r\nFire detectors: 0 "
        "\r\n________________\r\nPredict. traffic: 0.0131 %");
}

// Each case adds to a model holding only the CN. It then checks the counts from CollectStatistics
// and the traffic line from the text, and the CN alone counts as one device.
TEST(SystemStatistics, CountsAndTrafficByDeviceKind) {
    struct Case {
        const char* name;
        std::function<void(SystemModel&)> build;
        int devices, security, fire;
        const char* traffic;
    };
    // Period index 3 silences a keyfob, but the seven devices of other kinds at that index still
    // give 0.0914. Slot 48 counts on the CN but not on an expander, where slot 47 still counts.
    // Long range doubles 0.128 to 0.256.
    const Case cases[] = {
        {"the CN's own period is not counted", [](SystemModel&) {}, 1, 0, 0, "Predict. traffic: 0.00 %"},
        {"an expander with the 32 s period",
         [](SystemModel& m) {
             addExpander(m, 2, 0x200);
             m.Expanders[2].ExpanderHeader |= ExpanderHeaderBits::ControlPeriod::set(0, 1);
         },
         2, 0, 0, "Predict. traffic: 0.0492 %"},
        {"a keyfob with period index 3 adds nothing but counts",
         [](SystemModel& m) { setPeriod(addDevice(m, 0, 5, 4), 3); }, 2, 0, 0, "Predict. traffic: 0.00 %"},
        {"a keyfob with period index 0 on the CN", [](SystemModel& m) { addDevice(m, 0, 5, 4); }, 2, 0, 0,
         "Predict. traffic: 0.128 %"},
        {"a global keyfob mirrored on an expander adds only the expander",
         [](SystemModel& m) {
             addExpander(m, 1, 0x100);
             addDevice(m, 1, 20, 4).DeviceOptions = 1;
         },
         3, 0, 0, "Predict. traffic: 0.128 %"},
        {"security and fire kinds, type 3 by its option bit",
         [](SystemModel& m) {
             setPeriod(addDevice(m, 0, 1, 1), 3);
             setPeriod(addDevice(m, 0, 2, 7), 3);
             setPeriod(addDevice(m, 0, 3, 3), 3);
             setPeriod(addDevice(m, 0, 4, 3), 3);
             // The option bit on the second kind-3 device lets the two kind-3 devices fall into
             // different classes, giving 3 security and 3 fire.
             m.Expanders[0].Devices[4].DeviceOptions = 1;
             setPeriod(addDevice(m, 0, 5, 2), 3);
             setPeriod(addDevice(m, 0, 6, 5), 3);
             setPeriod(addDevice(m, 0, 7, 6), 3);
         },
         8, 3, 3, "Predict. traffic: 0.0914 %"},
        {"slots 48-63 count only on the CN",
         [](SystemModel& m) {
             addExpander(m, 1, 0x100);
             m.Expanders[1].ExpanderHeader |= ExpanderHeaderBits::ControlPeriod::set(0, 3);
             setPeriod(addDevice(m, 0, 48, 6), 3);
             setPeriod(addDevice(m, 1, 48, 6), 3);
             setPeriod(addDevice(m, 1, 47, 6), 3);
         },
         4, 0, 0, "Predict. traffic: 0.0392 %"},
        {"long-range mode doubles the traffic",
         [](SystemModel& m) {
             addDevice(m, 0, 5, 1);
             SystemOptionsBits::LongRange::assign(m.SystemOptions, 1);
         },
         2, 1, 0, "Predict. traffic: 0.256 %"},
        {"communication devices neither count nor load", [](SystemModel& m) { setSystemDevice(m, 4, 0x4C); },
         1, 0, 0, "Predict. traffic: 0.00 %"},
    };
    for (const auto& c : cases) {
        auto m = emptyModel();
        addExpander(*m, 0, 0);
        c.build(*m);
        // The counts come straight from CollectStatistics, while the traffic is read from the
        // formatted text, so both paths are checked.
        const SystemStatistics s = CollectStatistics(*m);
        EXPECT_EQ(s.devices, c.devices) << c.name;
        EXPECT_EQ(s.security, c.security) << c.name;
        EXPECT_EQ(s.fire, c.fire) << c.name;
        EXPECT_EQ(trafficLine(*m), c.traffic) << c.name;
    }
}

}  // namespace
}  // namespace vessari
