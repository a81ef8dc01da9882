// A voice link on a virtual clock, talking to a simulated voice device through a pty.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/virtual_clock.h"
#include "sim/simulated_voice_device.h"
#include "tests/support/scripted_messages.h"
#include "voicelib/voice_link.h"

namespace vessari::test {

class VoiceLinkTest : public ::testing::Test {
protected:
    using Bytes = std::vector<std::uint8_t>;

    void SetUp() override { ASSERT_TRUE(sim.ok()); }

    bool open() { return link.OpenComPort(sim.portPath(), "COM3"); }
    sim::VoiceDeviceSim& device() { return sim.device(); }

    // The frames the device has received so far, once it has answered them.
    std::vector<Bytes> wire() {
        sim.settle();
        return device().requests();
    }

    void makeTovn(int major = 1, int minor = 5) {
        device().withState([&](sim::VoiceDeviceState& s) {
            s.kind = sim::VoiceKind::Tovn;
            s.major = major;
            s.minor = minor;
        });
    }

    Bytes memory(std::uint32_t from, std::size_t count, int bank = 0) {
        return device().withState([&](sim::VoiceDeviceState& s) {
            const auto& m = s.banks[static_cast<std::size_t>(bank)];
            return Bytes(m.begin() + from, m.begin() + from + count);
        });
    }

    VirtualClock clock;
    ScriptedMessages messages;
    sim::SimulatedVoiceDevice sim{clock};
    voice::VoiceLink link{clock, messages};
};

}  // namespace vessari::test
