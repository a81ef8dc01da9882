// The simulated voice device's cut answers, byte for byte, without a pty.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/virtual_clock.h"
#include "sim/sim_options.h"
#include "sim/voice_device_sim.h"

namespace vessari::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kReadEntry{0xD7, 0x04, 0x03, 0x00, 0x00, 0x00, 0x08, 0xD8};
const Bytes kVersion{0x7D, 0x00, 0x12, 0x6F};
const Bytes kPlayFirst{0xE5, 0x01, 0xE4};

class VoiceDeviceCut : public ::testing::Test {
protected:
    VoiceDeviceCut() {
        device.withState([](VoiceDeviceState& s) { s.kind = VoiceKind::Tovn; });
    }

    std::vector<PtyPeer::Output> send(const Bytes& request) { return device.receive(request); }

    VirtualClock clock;
    VoiceDeviceSim device{clock};
};

// By default a cut answer keeps its first byte, count and status; it is never whole, so the one-byte
// answer of a short frame goes out as nothing. The line goes down after it only when asked.
TEST_F(VoiceDeviceCut, ACutAnswerKeepsItsStartAndNeverItsLastByte) {
    const Bytes entry{0x7D, 0x08, 0x80, 0x00, 0x04, 0x00, 0x00, 0x04, 0x00, 0x00, 0x80, 0x75};
    ASSERT_EQ(send(kReadEntry).at(0).bytes, entry);

    device.injectFault(Fault::Cut, 3);
    const std::pair<Bytes, Bytes> cuts[] = {
        {kReadEntry, {0x7D, 0x08, 0x80}}, {kVersion, {0x7D, 0x07, 0x12}}, {kPlayFirst, {}}};
    for (const auto& [request, kept] : cuts) {
        const auto out = send(request);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].bytes, kept);
        EXPECT_FALSE(out[0].hangUpAfter);
    }
    EXPECT_EQ(send(kReadEntry).at(0).bytes, entry);  // the three cuts are used up

    // Any cut position, and the line lost after it; a position past the answer still cuts its last byte.
    for (std::size_t keep : {std::size_t{0}, std::size_t{11}, std::size_t{40}}) {
        device.withFaults([&](FaultPlan& f) {
            f.cutBytes = keep;
            f.cutHangsUp = true;
            f.inject(Fault::Cut, 1);
        });
        const auto out = send(kReadEntry);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].bytes, Bytes(entry.begin(), entry.begin() + std::min<std::size_t>(keep, 11)));
        EXPECT_TRUE(out[0].hangUpAfter);
    }
}

TEST(SimOptions, AVoiceDeviceTakesTheCutFault) {
    const auto o = parseSimOptions(std::vector<std::string>{"--voice", "tovn", "--fault", "cut:1:1"});
    ASSERT_TRUE(o.has_value());
    VirtualClock clock;
    VoiceDeviceSim device{clock};
    device.withState([&](VoiceDeviceState& s) { applyVoiceOptions(*o, s); });
    applyFaultOptions(*o, device);
    EXPECT_EQ(device.receive(kVersion).at(0).bytes.size(), 9u);
    EXPECT_EQ(device.receive(kVersion).at(0).bytes, (Bytes{0x7D, 0x07, 0x12}));
    EXPECT_EQ(device.receive(kVersion).at(0).bytes.size(), 9u);
    EXPECT_NE(SimUsage().find("broken-checksum and cut"), std::string::npos);
}

}  // namespace
}  // namespace vessari::sim
