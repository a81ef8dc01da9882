// Whatever a far end that answers in order does with its answers (late by up to a second, cut at any byte,
// followed by noise, or its request never heard), Talvoro's link never takes one for another request's:
// a read reported as a success holds its own block's bytes, a write reported as confirmed is in the
// device's memory. End to end through a pty against the simulated expander, on the virtual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "core/files/program_settings.h"
#include "core/link/ccom_port.h"
#include "core/link/link_protocol.h"
#include "core/model/monitor_state.h"
#include "platform/code_page.h"
#include "platform/virtual_clock.h"
#include "sim/simulated_expander.h"
#include "tests/sim/random_fates.h"
#include "tests/support/fake_serial_devices.h"
#include "tests/support/scripted_messages.h"

namespace vessari::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kBlockBytes = 64;
constexpr int kAnswerBytes = kBlockBytes + 1;  // the status first
constexpr char kNoResponse[] = "No response from device!";

// Blocks of one length in RAM and in settings memory; each holds contents of its own at any time, so an
// answer taken for the wrong request shows.
struct MemoryBlock {
    std::uint8_t read;
    std::uint8_t write;
    std::uint16_t address;
};
constexpr MemoryBlock kBlocks[] = {
    {EXP_CMD_READ_RAM, EXP_CMD_WRITE_RAM, 0x0600},
    {EXP_CMD_READ_RAM, EXP_CMD_WRITE_RAM, 0x0640},
    {EXP_CMD_READ_ROM, EXP_CMD_WRITE_ROM, 0x6100},
    {EXP_CMD_READ_ROM, EXP_CMD_WRITE_ROM, 0x6140},
};
constexpr std::size_t kBlockCount = std::size(kBlocks);

// What the link is asked to do, as Talvoro's callers do it: the engine's and the tools' exchanges (tries
// of one request), and the monitoring worker's single transactions, each a request of its own.
enum class Operation { ExchangeRead, ExchangeWrite, TransactRead };

struct Step {
    Operation operation;
    std::size_t block;
};

const char* nameOf(Operation operation) {
    switch (operation) {
        case Operation::ExchangeRead:
            return "Exchange read";
        case Operation::ExchangeWrite:
            return "Exchange write";
        default:
            return "Transact read";
    }
}

// One link and one expander on a clock of their own, the expander logged in, with every block's contents
// set apart.
class FarEnd {
public:
    FarEnd() {
        ResetProgramSettings(m_settings);
        setFieldText(m_settings.PortPath, sizeof m_settings.PortPath, m_sim.portPath());
        setFieldText(m_settings.PortName, sizeof m_settings.PortName, "COM3");
    }

    bool open() { return m_sim.ok() && m_port.Open() == kOpenOk; }

    void setUp(std::mt19937& rng, std::deque<sim::AnswerFate> script) {
        for (std::size_t b = 0; b < kBlockCount; ++b) store(b, contents(b, rng));
        m_sim.device().withState([](sim::ExpanderState& s) { s.loggedIn = true; });
        m_sim.device().withFaults([&](sim::FaultPlan& f) { f.script = std::move(script); });
    }

    // Runs one step and checks what the link reported against what the device holds.
    void run(const Step& step, std::mt19937& rng, LinkTally& tally) {
        SCOPED_TRACE(testing::Message() << nameOf(step.operation) << " of block " << step.block);
        const MemoryBlock& block = kBlocks[step.block];
        const Bytes read{block.read, static_cast<std::uint8_t>(block.address >> 8),
                         static_cast<std::uint8_t>(block.address), kBlockBytes};
        switch (step.operation) {
            case Operation::ExchangeRead: {
                Bytes out(kAnswerBytes, 0xEE);
                const int result =
                    m_port.ExchangeDefault(kExchangeTries, read, out, kAnswerBytes, kExchangeDelayMs);
                ++tally.reads;
                if (result == kLinkOk) {
                    ++tally.readsTaken;
                    EXPECT_EQ(StatusNibble(out[0]), EXP_ST_OK);
                    EXPECT_EQ(Bytes(out.begin() + 1, out.end()), held(step.block))
                        << "a read took another request's answer";
                } else {
                    EXPECT_EQ(result, kLinkNoResponse);
                }
                expectMessages(result == kLinkOk ? 0 : 1);
                break;
            }
            case Operation::ExchangeWrite: {
                Bytes request{block.write, static_cast<std::uint8_t>(block.address >> 8),
                              static_cast<std::uint8_t>(block.address)};
                const Bytes data = contents(step.block, rng);
                request.insert(request.end(), data.begin(), data.end());
                Bytes out(1, 0xEE);
                const int result = m_port.ExchangeDefault(kExchangeTries, request, out, 1, kExchangeDelayMs);
                ++tally.writes;
                if (result == kLinkOk) {
                    ++tally.writesConfirmed;
                    EXPECT_EQ(held(step.block), data) << "a write the device never heard was confirmed";
                } else {
                    EXPECT_EQ(result, kLinkNoResponse);
                }
                expectMessages(result == kLinkOk ? 0 : 1);
                break;
            }
            case Operation::TransactRead: {
                Bytes out(kAnswerBytes, 0xEE);
                int received = 0;
                const int result = m_port.TransactDefault(read, out, kAnswerBytes, received);
                ++tally.reads;
                if (result == kTransactOk) {
                    // An answer taken is the read's own: as long as it, and with the block's bytes.
                    ++tally.readsTaken;
                    EXPECT_EQ(received, kAnswerBytes) << "a read took another request's answer";
                    EXPECT_EQ(StatusNibble(out[0]), EXP_ST_OK);
                    EXPECT_EQ(Bytes(out.begin() + 1, out.end()), held(step.block))
                        << "a read took another request's answer";
                }
                expectMessages(0);
                break;
            }
        }
    }

private:
    // Contents no block has held before: the block's number, a count of the contents made, random bytes.
    Bytes contents(std::size_t block, std::mt19937& rng) {
        Bytes bytes(kBlockBytes);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(randomBelow(rng, 256));
        bytes[0] = static_cast<std::uint8_t>(block);
        bytes[1] = static_cast<std::uint8_t>(++m_made);
        return bytes;
    }

    void store(std::size_t block, const Bytes& bytes) {
        const MemoryBlock& b = kBlocks[block];
        m_sim.device().withState([&](sim::ExpanderState& s) {
            if (b.write == EXP_CMD_WRITE_RAM)
                s.memory.writeRam(b.address, bytes);
            else
                s.memory.writeRom(b.address, bytes);
        });
    }

    // The block as the device holds it, once it has answered everything it heard.
    Bytes held(std::size_t block) {
        m_sim.settle();
        const MemoryBlock& b = kBlocks[block];
        return m_sim.device().withState([&](sim::ExpanderState& s) {
            Bytes bytes;
            const bool inside = b.write == EXP_CMD_WRITE_RAM
                                    ? s.memory.readRam(b.address, kBlockBytes, bytes)
                                    : s.memory.readRom(b.address, kBlockBytes, bytes);
            EXPECT_TRUE(inside);
            return bytes;
        });
    }

    // A failed exchange says so once, with the link's own message; nothing else is shown.
    void expectMessages(std::size_t failures) {
        EXPECT_EQ(m_messages.texts(), std::vector<std::string>(failures, kNoResponse));
        m_messages.clear();
    }

    VirtualClock m_clock;
    ScriptedMessages m_messages;
    ProgramSettings m_settings{};
    MonitorState m_monitor;
    sim::SimulatedExpander m_sim{m_clock};
    FakeSerialDevices m_devices;
    CComPort m_port{m_clock, m_messages, m_settings, m_monitor, m_devices};
    int m_made = 0;
};

// Lateness at the header's read time-out (3 x 1 + 80 ms), the next try (+ 20 ms), a few tries on, and at
// the bound itself.
FateOdds expanderOdds() {
    FateOdds odds;
    odds.lateLimitMs = kExpanderLateLimitMs;
    odds.marks = {82, 83, 84, 100, 103, 104, 120, 166, 200, 295, 500, 999, 1000};
    odds.cutMarks = {1, 2, 3, 34, 67};
    odds.noise = true;
    return odds;
}

TEST(TalvoroLinkLateAnswers, AreNeverTakenForAnotherRequestsAnswer) {
    constexpr unsigned kCases = 150;
    constexpr int kSteps = 8;
    const FateOdds odds = expanderOdds();
    LinkTally tally;
    const auto failed = failingSeeds(kCases, [&](unsigned seed) {
        std::mt19937 rng(seed);
        const auto script = randomScript(rng, odds, 3 * kSteps);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", script " << describeScript(script));
        FarEnd end;
        ASSERT_TRUE(end.open());
        end.setUp(rng, script);
        runSteps(kSteps, [&](int) {
            end.run({static_cast<Operation>(randomBelow(rng, 3)), randomBelow(rng, kBlockCount)}, rng, tally);
        });
    });
    EXPECT_EQ(failed, std::vector<unsigned>{}) << "cases with another request's answer taken";
    tally.expectMostGotThrough();
}

// The shortest cases that took another request's answer when a failed try was followed by a fixed quiet
// spell, each as the script of the far end.
TEST(TalvoroLinkLateAnswers, TheShortestCasesTakeOnlyTheirOwnAnswers) {
    const auto late = [](std::uint32_t ms) { return sim::AnswerFate{false, ms, std::nullopt, {}}; };
    const sim::AnswerFate lost{true, 0, std::nullopt, {}};
    const struct {
        const char* what;
        std::deque<sim::AnswerFate> script;
        std::vector<Step> steps;
    } cases[] = {
        {"block A's first try 120 ms late, its retry 200 ms late, block B 60 ms late",
         {late(120), late(200), late(60)},
         {{Operation::ExchangeRead, 2}, {Operation::ExchangeRead, 3}}},
        {"the same with RAM blocks",
         {late(120), late(200), late(60)},
         {{Operation::ExchangeRead, 0}, {Operation::ExchangeRead, 1}}},
        {"write A's first try 120 ms late, its retry 200 ms late, write B's first two tries never heard",
         {late(120), late(200), lost, lost},
         {{Operation::ExchangeWrite, 2}, {Operation::ExchangeWrite, 3}}},
        {"a monitoring read 120 ms late, the next one at once",
         {late(120), {}},
         {{Operation::TransactRead, 0}, {Operation::TransactRead, 1}}},
        {"a monitoring read 120 ms late, the next one never heard, the one after at once",
         {late(120), lost, {}},
         {{Operation::TransactRead, 0}, {Operation::TransactRead, 1}, {Operation::TransactRead, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 rng(7);
        FarEnd end;
        ASSERT_TRUE(end.open());
        end.setUp(rng, c.script);
        LinkTally tally;
        for (const auto& step : c.steps) end.run(step, rng, tally);
    }
}

// An answer cut in its middle and followed at once by the whole answer to a retry of the same request: the
// halves XOR to the same value, so the frame check holds for the first 68 bytes. Neither try's bytes alone
// are a whole answer; taking them is taking another answer's bytes.
TEST(TalvoroLinkLateAnswers, AnAnswerCutInItsMiddleAndFollowedByItsRetrysIsNeverTaken) {
    const struct {
        const char* what;
        std::deque<sim::AnswerFate> script;
        Step step;
    } cases[] = {
        {"a block read's first try 120 ms late and cut after 34 bytes, the retry at once",
         {sim::AnswerFate{false, 120, 34, {}}, {}},
         {Operation::ExchangeRead, 2}},
        {"the same for a RAM block", {sim::AnswerFate{false, 120, 34, {}}, {}}, {Operation::ExchangeRead, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 rng(11);
        FarEnd end;
        ASSERT_TRUE(end.open());
        end.setUp(rng, c.script);
        LinkTally tally;
        end.run(c.step, rng, tally);
    }
}

}  // namespace
}  // namespace vessari::test
