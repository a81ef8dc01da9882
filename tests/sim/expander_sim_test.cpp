// The simulated expander's answers and injected faults, byte for byte, without a line.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/virtual_clock.h"
#include "sim/expander_sim.h"
#include "tests/sim/session_frames.h"

namespace vessari::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

using test::kLoginFrame4725;
using test::kPollFrame;

class ExpanderSimTest : public ::testing::Test {
protected:
    std::vector<PtyPeer::Output> send(const Bytes& bytes) { return device.receive(bytes); }
    // Takes the bytes of the one output there is; zero outputs or more than one give an empty
    // vector, so cases with two outputs (noise before an answer) call send instead.
    Bytes answer(const Bytes& bytes) {
        const auto out = send(bytes);
        return out.size() == 1 ? out[0].bytes : Bytes{};
    }

    AccessCode codeOf() {
        return device.withState([](ExpanderState& s) { return s.accessCode; });
    }

    VirtualClock clock;
    // Declared after clock because the device is built with a reference to it, and members are
    // built in order of declaration.
    ExpanderSim device{clock};
};

TEST_F(ExpanderSimTest, PollIsRefusedBeforeTheLoginAndAnsweredAfter) {
    // Every frame ends in the XOR of the bytes before it: 0xAD ^ 0x00 ^ 0x40 = 0xED, so the
    // refusal with status 0x40 carries a valid check byte.
    EXPECT_EQ(answer(kPollFrame), (Bytes{0xAD, 0x00, 0x40, 0xED}));
    EXPECT_EQ(answer(kLoginFrame4725), (Bytes{0xAD, 0x00, 0x80, 0x2D}));
    device.withState([](ExpanderState& s) { s.memory.setRam(0, 0x18); });
    // Once logged in, the poll answers one data byte, RAM byte 0 (0x18): 0xAD ^ 0x01 ^ 0x80 ^ 0x18
    // = 0x34.
    EXPECT_EQ(answer(kPollFrame), (Bytes{0xAD, 0x01, 0x80, 0x18, 0x34}));
}

TEST_F(ExpanderSimTest, StatusCarriesTheDeviceMode) {
    device.withState([](ExpanderState& s) { s.mode = 3; });
    // Mode 3 shows as 0x06 in the refusal status 0x40 (0x46), and the check byte follows it: 0xAD
    // ^ 0x46 = 0xEB.
    EXPECT_EQ(answer(kPollFrame), (Bytes{0xAD, 0x00, 0x46, 0xEB}));
}

TEST_F(ExpanderSimTest, InjectedFaultsShapeTheAnswer) {
    // The faults below are checked against a logged-in poll, whose clean answer is 5 bytes with
    // status 0x80.
    ASSERT_EQ(answer(kLoginFrame4725).at(2), 0x80);
    // Each fault here is given a count of 1, so it shapes only the next request's answer.
    device.injectFault(Fault::Silence, 1);
    EXPECT_TRUE(send(kPollFrame).empty());

    device.injectFault(Fault::Busy, 1);
    EXPECT_EQ(answer(kPollFrame), (Bytes{0xAD, 0x00, 0x60, 0xCD}));

    device.injectFault(Fault::BrokenChecksum, 1);
    const Bytes broken = answer(kPollFrame);
    ASSERT_EQ(broken.size(), 5u);
    // The check byte is compared with the XOR of the first four bytes, which a good answer would
    // carry.
    EXPECT_NE(broken[4], 0xAD ^ 0x01 ^ 0x80 ^ broken[3]);

    device.injectFault(Fault::WrongHeader, 1);
    EXPECT_NE(answer(kPollFrame).at(0), 0xAD);

    device.injectFault(Fault::TooLongN, 1);
    const Bytes tooLong = answer(kPollFrame);
    // The count byte 0x41 is one past the 0x40 of a whole block read, and the frame really holds N
    // + 4 bytes.
    ASSERT_EQ(tooLong.size(), 0x41u + 4u);
    EXPECT_EQ(tooLong[1], 0x41);

    device.injectFault(Fault::SlowAnswer, 1);
    const auto slow = send(kPollFrame);
    ASSERT_EQ(slow.size(), 1u);
    // A slow answer is held by delayMs and a late one by lateMs; each fault sets only its own
    // field.
    EXPECT_GT(slow[0].delayMs, 80u);
    EXPECT_EQ(slow[0].lateMs, 0u);

    // A late answer waits on the line's clock, past the PC's 83 ms answer time-out.
    device.injectFault(Fault::Late, 1);
    const auto late = send(kPollFrame);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_GT(late[0].lateMs, 83u);
    EXPECT_EQ(late[0].delayMs, 0u);

    // Noise that frames as a whole answer with a wrong checksum goes out first, the answer 40 ms after it.
    device.injectFault(Fault::NoiseBefore, 1);
    const auto noisy = send(kPollFrame);
    ASSERT_EQ(noisy.size(), 2u);
    // The noise frames as a whole answer, but its check byte 0x00 is not 0xAD ^ 0x00 ^ 0x37.
    EXPECT_EQ(noisy[0].bytes, (Bytes{0xAD, 0x00, 0x37, 0x00}));
    EXPECT_EQ(noisy[0].lateMs, 0u);
    EXPECT_EQ(noisy[1].bytes.at(0), 0xAD);
    EXPECT_EQ(noisy[1].lateMs, 40u);

    // Every counted fault is used up: a clean answer again.
    const auto clean = send(kPollFrame);
    ASSERT_EQ(clean.size(), 1u);
    EXPECT_EQ(clean[0].delayMs, 0u);
    EXPECT_EQ(clean[0].bytes.size(), 5u);
    EXPECT_EQ(clean[0].bytes[4], 0xAD ^ 0x01 ^ 0x80 ^ clean[0].bytes[3]);
}

TEST_F(ExpanderSimTest, PacedLineHoldsEachAnswerForTheBitsOfRequestAndAnswer) {
    // Without pacing, lineUs is 0 and adds nothing to pacedLineMicros.
    EXPECT_EQ(send(kPollFrame).at(0).lineUs, 0u);
    device.setLinePacing(57600);
    // 7 bytes of poll and 4 of refusal: 110 bits at 57600 baud.
    EXPECT_EQ(send(kPollFrame).at(0).lineUs, 1909u);
    // The login's 8 bytes and its 4: 120 bits.
    const auto login = send(kLoginFrame4725);
    // 120 bits / 57600 baud = 2083.3 µs, kept as 2083; likewise 110 bits give 1909.7 µs, kept as
    // 1909.
    EXPECT_EQ(login.at(0).lineUs, 2083u);
    EXPECT_EQ(login.at(0).delayMs, 0u);
    EXPECT_EQ(device.pacedLineMicros(), 1909u + 2083u);
}

TEST_F(ExpanderSimTest, KeypadFramesAreNotAnswered) {
    EXPECT_TRUE(send(Bytes{0xE5, 0x00, 0x01, 0xE4}).empty());
    // The keypad frame still goes on the record of requests even though nothing answers it.
    EXPECT_EQ(device.requests().size(), 1u);
}

TEST_F(ExpanderSimTest, WrongLoginStartsThePauseOnTheClock) {
    device.withState([](ExpanderState& s) { s.accessCode = makeAccessCode(0x1111); });
    // 0x40 refuses a wrong code; 0x20 answers a login made during the 8000 ms pause.
    EXPECT_EQ(answer(kLoginFrame4725).at(2), 0x40);
    clock.advance(7999);
    // 1 ms before the pause ends the device still answers 0x20 and never checks the code.
    EXPECT_EQ(answer(kLoginFrame4725).at(2), 0x20);
    clock.advance(1);
    // Once the pause is over the code is checked again, and it is still wrong, so 0x40.
    EXPECT_EQ(answer(kLoginFrame4725).at(2), 0x40);
}

// A code change that took holds: the expander refuses the change again with the old code (its login pause
// starts) and from then on takes only the new code.
TEST_F(ExpanderSimTest, ACodeChangeHoldsAndRefusesTheOldCodeAfterwards) {
    // Builds a change frame: header 0xDA, count 8, command 0x07, the old code then the new one,
    // each followed by 0xA5 0x5A, and an XOR check byte that makes the whole frame XOR to 0.
    const auto change = [](std::uint16_t from, std::uint16_t to) {
        Bytes f{0xDA,
                0x08,
                0x07,
                static_cast<std::uint8_t>(from >> 8),
                static_cast<std::uint8_t>(from),
                0xA5,
                0x5A,
                static_cast<std::uint8_t>(to >> 8),
                static_cast<std::uint8_t>(to),
                0xA5,
                0x5A};
        std::uint8_t x = 0;
        for (const auto b : f) x ^= b;
        f.push_back(x);
        return f;
    };
    // Its check byte is 0x00 because the bytes before it already XOR to 0.
    const Bytes loginWith1234{0xDA, 0x04, 0x07, 0x12, 0x34, 0xA5, 0x5A, 0x00};
    EXPECT_EQ(answer(change(0x4725, 0x1234)), (Bytes{0xAD, 0x00, 0x80, 0x2D}));
    EXPECT_EQ(codeOf(), makeAccessCode(0x1234));
    // The same change again names the old code, which no longer matches, so it is refused and the
    // stored code stays 0x1234.
    EXPECT_EQ(answer(change(0x4725, 0x1234)), (Bytes{0xAD, 0x00, 0x40, 0xED}));
    EXPECT_EQ(codeOf(), makeAccessCode(0x1234));
    // That refusal started the pause, so even the right code gets 0x20.
    EXPECT_EQ(answer(loginWith1234).at(2), 0x20);
    clock.advance(8000);
    // The old code is refused (0x40) and starts a new pause, hence the second 8000 ms wait.
    EXPECT_EQ(answer(kLoginFrame4725).at(2), 0x40);
    clock.advance(8000);
    EXPECT_EQ(answer(loginWith1234).at(2), 0x80);
}

TEST_F(ExpanderSimTest, AWholeBlockReadOfTheSettingsMemoryAnswersWithStatus81) {
    ASSERT_EQ(answer(kLoginFrame4725).at(2), 0x80);
    // Reads 0x40 bytes from address 0x6000; the answer is 0x40 + 4 = 68 bytes.
    const Bytes block = answer(Bytes{0xDA, 0x03, 0x01, 0x60, 0x00, 0x40, 0xF8});
    ASSERT_EQ(block.size(), 68u);
    EXPECT_EQ(block[1], 0x40);
    EXPECT_EQ(block[2], 0x81);
    std::uint8_t x = 0;
    for (const auto b : block) x ^= b;
    EXPECT_EQ(x, 0);
    // A read of fewer bytes (2) gets the plain status 0x80, not 0x81.
    EXPECT_EQ(answer(Bytes{0xDA, 0x03, 0x01, 0x60, 0x00, 0x02, 0xBA}).at(2), 0x80);
}

}  // namespace
}  // namespace vessari::sim

namespace vessari::sim {
namespace {

const Bytes kReadRssi{0xDA, 0x03, 0x00, 0x00, 0xC7, 0x01, 0x1F};

// Appends the XOR check byte to a write frame whose last data byte is the channel.
Bytes writeChannel(std::uint8_t code) {
    Bytes frame{0xDA, 0x03, 0x03, 0x60, 0x04, code};
    std::uint8_t x = 0;
    for (auto b : frame) x ^= b;
    frame.push_back(x);
    return frame;
}

TEST_F(ExpanderSimTest, TheRssiRegisterReadsTheLevelOfTheChannelInTheSettings) {
    device.withState([](ExpanderState& s) {
        s.rssi.setFixed(1, 20);
        s.rssi.setFixed(8, 45);
    });
    ASSERT_EQ(answer(kLoginFrame4725).at(2), 0x80);
    ASSERT_EQ(answer(writeChannel(8)).at(2), 0x80);
    // Channel 8 selects the fixed level 45, the byte after the status.
    EXPECT_EQ(answer(kReadRssi),
              (Bytes{0xAD, 0x01, 0x80, 45, static_cast<std::uint8_t>(0xAD ^ 0x01 ^ 0x80 ^ 45)}));
    ASSERT_EQ(answer(writeChannel(1)).at(2), 0x80);
    EXPECT_EQ(answer(kReadRssi).at(3), 20);
}

TEST_F(ExpanderSimTest, VaryingLevelsFollowTheSeedAndStayWithinSixBits) {
    auto readings = [](std::uint32_t seed) {
        VirtualClock clock;
        ExpanderSim sim(clock);
        sim.withState([seed](ExpanderState& s) {
            s.rssi.seed(seed);
            // Sets loggedIn directly so the reads are answered without a login frame.
            s.loggedIn = true;
        });
        Bytes levels;
        for (int i = 0; i < 50; ++i) levels.push_back(sim.receive(kReadRssi).at(0).bytes.at(3));
        return levels;
    };
    const Bytes first = readings(7);
    EXPECT_EQ(first, readings(7));
    EXPECT_NE(first, readings(8));
    // Every level is below 64, so it fits in six bits.
    for (auto level : first) EXPECT_LT(level, 64);
    // More than one distinct value shows the levels really vary.
    EXPECT_GT(std::set<std::uint8_t>(first.begin(), first.end()).size(), 1u);
}

TEST_F(ExpanderSimTest, ALostSessionAnswers28AndRefusesUntilTheNextLogin) {
    ASSERT_EQ(answer(kLoginFrame4725).at(2), 0x80);
    device.injectFault(Fault::LostSession, 1);
    const Bytes lost = answer(kReadRssi);
    ASSERT_EQ(lost.size(), 5u);
    EXPECT_EQ(lost[2], 0x28);
    // After the 0x28 the session is gone: the next read is refused until a new login.
    EXPECT_EQ(answer(kReadRssi).at(2), 0x40);
    ASSERT_EQ(answer(kLoginFrame4725).at(2), 0x80);
    EXPECT_EQ(answer(kReadRssi).at(2), 0x80);
}

}  // namespace
}  // namespace vessari::sim
