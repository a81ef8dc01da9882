// A link test fixture: the expander link on a virtual clock, talking to a simulated expander.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/files/program_settings.h"
#include "core/link/ccom_port.h"
#include "core/model/monitor_state.h"
#include "platform/code_page.h"
#include "platform/virtual_clock.h"
#include "sim/simulated_expander.h"
#include "tests/sim/session_frames.h"
#include "tests/support/fake_serial_devices.h"
#include "tests/support/scripted_messages.h"

namespace vessari::test {

using Bytes = std::vector<std::uint8_t>;

class LinkTest : public ::testing::Test {
protected:
    LinkTest() {
        ResetProgramSettings(settings);
        setFieldText(settings.PortPath, sizeof settings.PortPath, sim.portPath());
        setFieldText(settings.PortName, sizeof settings.PortName, "COM3");
    }

    void SetUp() override {
        ASSERT_TRUE(sim.ok());
        ASSERT_EQ(port.Open(), kOpenOk);
    }

    sim::ExpanderSim& device() { return sim.device(); }

    // The frames the expander has received so far, once it has answered them.
    std::vector<Bytes> wire() {
        sim.settle();
        return device().requests();
    }

    void loginDirectly() {
        device().withState([](sim::ExpanderState& s) { s.loggedIn = true; });
    }

    VirtualClock clock;
    ScriptedMessages messages;
    ProgramSettings settings{};
    MonitorState monitor;
    sim::SimulatedExpander sim{clock};
    FakeSerialDevices devices;  // the system's open until a test unplugs the adapter
    CComPort port{clock, messages, settings, monitor, devices};
};

}  // namespace vessari::test
