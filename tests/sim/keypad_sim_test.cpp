// The simulated KM-R keypad on an expander's line, byte for byte, without a pty.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/virtual_clock.h"
#include "sim/expander_sim.h"
#include "sim/sim_options.h"

namespace vessari::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes frame(std::initializer_list<std::uint8_t> data) {
    Bytes f{0xE5, static_cast<std::uint8_t>(data.size() - 1)};
    for (std::uint8_t b : data) f.push_back(b);
    std::uint8_t x = 0;
    for (std::uint8_t b : f) x ^= b;
    f.push_back(x);
    return f;
}

class KeypadSimTest : public ::testing::Test {
protected:
    KeypadSimTest() { line.attachKeypad(keypad); }

    Bytes answer(const Bytes& request) {
        const auto out = line.receive(request);
        return out.size() == 1 ? out[0].bytes : Bytes{};
    }

    VirtualClock clock;
    ExpanderSim line{clock};
    std::shared_ptr<KeypadSim> keypad = std::make_shared<KeypadSim>();
};

TEST_F(KeypadSimTest, AnswersOnlyWhileItsWindowIsOpenUntilTheClosingWrite) {
    const Bytes identity = frame({0x01, 0x81, 0x00, 0x08});
    keypad->withState([](KeypadState& s) { s.setIdentity({1, 2, 3, 4, 5, 6, 7, 8}); });
    EXPECT_EQ(answer(identity), Bytes{});
    keypad->openWindow();
    EXPECT_EQ(answer(identity), (Bytes{0x5E, 0x08, 0x80, 1, 2, 3, 4, 5, 6, 7, 8, 0x5E ^ 0x08 ^ 0x80 ^ 8}));
    // No login: writes are taken at once, in memory and RAM.
    EXPECT_EQ(answer(frame({0x03, 0x8E, 0xFF, 0xAA})), (Bytes{0x5E, 0x00, 0x80, 0xDE}));
    EXPECT_EQ(answer(frame({0x02, 0x00, 0x32, 0x0C, 0x0B})), (Bytes{0x5E, 0x00, 0x80, 0xDE}));
    keypad->withState([](const KeypadState& s) {
        EXPECT_EQ(s.memory[0x8EFF], 0xAA);
        EXPECT_EQ(s.ram[0x33], 0x0B);
    });
    // Outside its memory: refused.
    EXPECT_EQ(answer(frame({0x01, 0x8E, 0xC1, 0x40})), (Bytes{0x5E, 0x00, 0x40, 0x1E}));
    EXPECT_EQ(answer(frame({0x02, 0x00, 0x1A, 0x7F})), (Bytes{0x5E, 0x00, 0x80, 0xDE}));
    EXPECT_EQ(answer(identity), Bytes{});
    keypad->withState([](const KeypadState& s) { EXPECT_EQ(s.closings, 1); });
    // The expander on the line does not answer the keypad's frames, nor the keypad the expander's.
    EXPECT_EQ(answer(Bytes{0xDA, 0x03, 0x00, 0x00, 0x00, 0x01, 0xD8}), (Bytes{0xAD, 0x00, 0x40, 0xED}));
}

TEST_F(KeypadSimTest, ShortAnswersAndSilenceOnRequest) {
    keypad->openWindow();
    keypad->injectFault(Fault::StatusAnswer, 1);
    EXPECT_EQ(answer(frame({0x01, 0x81, 0x00, 0x08})).size(), 4u);
    keypad->injectFault(Fault::Silence, FaultPlan::kAlways, 1);
    EXPECT_EQ(answer(frame({0x01, 0x81, 0x00, 0x08})).size(), 12u);
    EXPECT_EQ(answer(frame({0x01, 0x81, 0x00, 0x08})), Bytes{});
}

// The keypad's own cut: its answer frame keeps its first cutBytes (header, N and status unless told
// otherwise), and the line goes down after them when asked.
TEST_F(KeypadSimTest, CutAnswersKeepTheirStart) {
    keypad->openWindow();
    keypad->withState([](KeypadState& s) { s.setIdentity({1, 2, 3, 4, 5, 6, 7, 8}); });
    const Bytes identity = frame({0x01, 0x81, 0x00, 0x08});
    keypad->injectFault(Fault::Cut, 1);
    auto out = line.receive(identity);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, (Bytes{0x5E, 0x08, 0x80}));
    EXPECT_FALSE(out[0].hangUpAfter);

    keypad->withFaults([](FaultPlan& f) {
        f.cutBytes = 7;
        f.cutHangsUp = true;
        f.inject(Fault::Cut, 1, 1);
    });
    EXPECT_EQ(answer(identity).size(), 12u);
    out = line.receive(identity);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, (Bytes{0x5E, 0x08, 0x80, 1, 2, 3, 4}));
    EXPECT_TRUE(out[0].hangUpAfter);
    EXPECT_EQ(answer(identity).size(), 12u);
}

TEST(SimOptions, KeypadOnTheLine) {
    const std::vector<std::string> args{"--keypad", "--system-code", "12AB"};
    const auto o = parseSimOptions(args);
    ASSERT_TRUE(o.has_value());
    EXPECT_TRUE(o->keypad);
    EXPECT_NE(SimUsage().find("--keypad"), std::string::npos);
}

}  // namespace
}  // namespace vessari::sim
