// The wait before a request while answers are owed to another, on a real pty against the simulated expander
// (or a far end that never falls quiet), on the virtual clock: how long it lasts, that the window's hook runs
// through it and can end it, and that what it waits for is never read as the new request's answer.
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "core/link/link_protocol.h"
#include "platform/serial_port.h"
#include "platform/virtual_clock.h"
#include "sim/simulated_expander.h"
#include "tests/sim/answer_fates.h"
#include "tests/support/framing_checks.h"
#include "tests/support/hang_guard.h"

namespace vessari {
namespace {

using Bytes = std::vector<std::uint8_t>;
using SteadyClock = std::chrono::steady_clock;

Bytes frame(Bytes data) {
    Bytes f{LINK_HDR_EXPANDER, static_cast<std::uint8_t>(data.size() - 1)};
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(XorChecksum(f.data(), f.size()));
    return f;
}

Bytes answerOf(Bytes data) {
    Bytes a{0xAD, static_cast<std::uint8_t>(data.size() - 1)};
    a.insert(a.end(), data.begin(), data.end());
    a.push_back(XorChecksum(a.data(), a.size()));
    return a;
}

const Bytes kReadA = frame({EXP_CMD_READ_RAM, 0x07, 0x10, 0x04});
const Bytes kReadB = frame({EXP_CMD_READ_RAM, 0x07, 0x20, 0x04});
const Bytes kAnswerA = answerOf({0x80, 0x11, 0x12, 0x13, 0x14});
const Bytes kAnswerB = answerOf({0x80, 0x21, 0x22, 0x23, 0x24});

class AnswerOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.ok());
        sim.device().withState([](sim::ExpanderState& s) {
            s.loggedIn = true;
            s.memory.writeRam(0x0710, Bytes{0x11, 0x12, 0x13, 0x14});
            s.memory.writeRam(0x0720, Bytes{0x21, 0x22, 0x23, 0x24});
        });
        port.setAnswerFraming(ExpanderAnswerFraming());
        ASSERT_EQ(port.open(sim.portPath(), {}), SerialPort::OpenResult::Ok);
    }
    // One request and its answer as CComPort sends and reads them (8 bytes for a 4-byte read).
    Bytes ask(const Bytes& request, SerialPort::Try attempt = SerialPort::Try::First) {
        port.discardLeftovers();
        if (port.write(request, attempt) != request.size()) return {};
        Bytes answer(8);
        answer.resize(port.read(answer));
        return answer;
    }

    VirtualClock clock;
    sim::SimulatedExpander sim{clock};
    SerialPort port{clock};
};

// After an answer cut the line is out of step: a try of the same request goes out at once and takes its
// answer; a request of another exchange waits until no answer owed can begin, a second after the last byte
// of the line (the retry's answer), then reads its own answer. A whole answer with a wrong checksum may have
// been noise before the answer, which may still come: it pays no debt, and the request of another exchange
// waits likewise. A whole answer with a busy status pays its debt and leaves the line in step: nothing waits.
TEST_F(AnswerOrderTest, ALineOutOfStepOrAGarbledAnswerMakesARequestOfAnotherExchangeWaitForTheLimit) {
    const struct {
        const char* what;
        std::function<void(sim::FaultPlan&)> fault;
        bool firstTaken;  // the first try's answer is good
        std::uint64_t wait;
    } cases[] = {
        {"cut after 3 bytes", [](sim::FaultPlan& f) { f.script = {test::cutAfter(3)}; }, false, 1000},
        {"a wrong checksum", [](sim::FaultPlan& f) { f.inject(sim::Fault::BrokenChecksum, 1); }, false, 1000},
        {"a wrong status", [](sim::FaultPlan& f) { f.inject(sim::Fault::Busy, 1); }, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim.device().withFaults(c.fault);
        const std::uint64_t sent = clock.now();
        EXPECT_NE(ask(kReadA), kAnswerA);
        EXPECT_EQ(ask(kReadA, SerialPort::Try::Again), kAnswerA);
        const std::uint64_t retried = clock.now();
        EXPECT_LT(retried - sent, 300u);  // no wait for the try

        EXPECT_EQ(ask(kReadB), kAnswerB);
        const std::uint64_t waited = clock.now() - retried;
        EXPECT_GE(waited + 100u, c.wait);  // the limit runs from the retry's answer, a little before
        EXPECT_LE(waited, c.wait + 100u);
        // Once in step again nothing waits.
        const std::uint64_t before = clock.now();
        EXPECT_EQ(ask(kReadA), kAnswerA);
        EXPECT_LT(clock.now() - before, 20u);
    }
}

// A device that works on one request at a time, each answer some time after it gets to the request: the
// answers to the tries of one exchange queue up, each later than a second after its own request when the
// queue is long. Three tries get nothing; the next exchange, let out after a pause, never reads one of them
// as its own, and gets its own answer.
TEST_F(AnswerOrderTest, AnswersQueuedBehindEachOtherAreNeverTakenForTheNextExchanges) {
    const struct {
        const char* what;
        std::uint32_t turnMs;  // from the device getting to a request to its answer
        std::uint32_t pauseMs;
    } cases[] = {
        {"500 ms a request, the next exchange after the first answer came", 500, 320},
        {"500 ms a request, the next exchange after the second answer came", 500, 830},
        {"630 ms a request: the third try's answer 1,200-1,260 ms after it", 630, 320},
        {"1000 ms a request, the limit itself", 1000, 900},
        {"90 ms a request: each try's answer meets the next try", 90, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim.device().withFaults([&](sim::FaultPlan& f) {
            f.script = {test::queuedBy(c.turnMs), test::queuedBy(c.turnMs), test::queuedBy(c.turnMs),
                        test::queuedBy(c.turnMs), test::queuedBy(c.turnMs), test::queuedBy(c.turnMs)};
        });
        Bytes got = ask(kReadA);
        for (int i = 0; i < 2 && got.empty(); ++i) got = ask(kReadA, SerialPort::Try::Again);
        EXPECT_TRUE(got.empty() || got == kAnswerA);
        clock.sleep(c.pauseMs);
        const std::uint64_t before = clock.now();
        got = ask(kReadB);
        for (int i = 0; i < 9 && got.empty(); ++i) got = ask(kReadB, SerialPort::Try::Again);
        // Its own answer, or none when its tries were over before the device got to them.
        if (c.turnMs < 1000) {
            EXPECT_EQ(got, kAnswerB);
        }
        EXPECT_TRUE(got.empty() || got == kAnswerB);
        // The wait lasts no longer than the queue: each answer owed adds at most its time.
        EXPECT_LE(clock.now() - before, 6u * c.turnMs + 400u);
        // What is left of the queue is waited for (or, on a line silent since it went out, counted first),
        // and the next exchange gets its own answer.
        sim.device().withFaults([](sim::FaultPlan& f) { f.script.clear(); });
        got = ask(kReadA);
        for (int i = 0; i < 9 && got.empty(); ++i) got = ask(kReadA, SerialPort::Try::Again);
        EXPECT_EQ(got, kAnswerA);
        EXPECT_EQ(ask(kReadB), kAnswerB);
    }
}

// A lost request: the answer to the next exchange's request is counted as the lost one's, late, and never
// read; that exchange's next try takes its own answer, and a third exchange then waits out the limit.
TEST_F(AnswerOrderTest, ALostRequestCostsTheNextExchangeOneTry) {
    sim.device().withFaults([](sim::FaultPlan& f) { f.script = {{true, 0, std::nullopt, {}}}; });
    EXPECT_EQ(ask(kReadA), Bytes{});
    EXPECT_EQ(ask(kReadB), Bytes{});  // its answer came, and went to the debt of the lost request
    EXPECT_EQ(ask(kReadB, SerialPort::Try::Again), kAnswerB);
    EXPECT_EQ(ask(kReadA), kAnswerA);
}

// A far end that never falls quiet (a byte every 10 ms of noise): the wait ends a second after the limit,
// and the request goes out.
TEST(AnswerOrderBabble, ALineThatNeverFallsQuietIsGivenUpAfterTheQuietLimit) {
    VirtualClock clock;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    std::array<char, 128> name{};
    ASSERT_EQ(::ptsname_r(master, name.data(), name.size()), 0);
    const std::string path = name.data();
    termios t{};
    ::tcgetattr(master, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(master, TCSANOW, &t);
    std::uint64_t next = clock.now();
    const int hook = clock.addSettleHook([&] {
        std::array<std::uint8_t, 256> heard{};
        while (::read(master, heard.data(), heard.size()) > 0) {
        }
        while (next <= clock.now()) {
            const std::uint8_t noise = 0x55;
            if (::write(master, &noise, 1) == 1)
                clock.addLineBytes(path, VirtualClock::LineDirection::ToPort, 1);
            next += 10;
        }
        clock.addWakeUp(next);
    });
    {
        SerialPort port(clock);
        port.setAnswerFraming(ExpanderAnswerFraming());
        ASSERT_EQ(port.open(path, {}), SerialPort::OpenResult::Ok);
        const auto realStart = SteadyClock::now();
        ASSERT_EQ(port.write(kReadA), kReadA.size());
        const std::uint64_t sent = clock.now();
        Bytes answer(8);
        EXPECT_EQ(port.read(answer), 8u);  // noise, which puts the line out of step
        ASSERT_EQ(port.write(kReadB), kReadB.size());
        const std::uint64_t out = clock.now() - sent;
        EXPECT_GE(out, 1000u + SerialPort::kQuietLimitMs);
        EXPECT_LE(out, 1000u + SerialPort::kQuietLimitMs + SerialPort::kWaitSliceMs + 10u);
        EXPECT_LT(SteadyClock::now() - realStart, test::kHangGuard);
    }
    clock.removeSettleHook(hook);
    ::close(master);
}

// The hook runs at least every slice of the wait, with the port let go; false ends the wait and nothing
// goes out.
TEST_F(AnswerOrderTest, TheWaitAsksTheHookEverySliceAndEndsWhenItSaysSo) {
    sim.device().withFaults([](sim::FaultPlan& f) { f.script = {{false, 0, 3, {}}}; });
    ask(kReadA);
    std::vector<std::uint64_t> asked;
    const std::uint64_t sent = clock.now();
    const auto keepWaiting = [&] {
        asked.push_back(clock.now());
        EXPECT_TRUE(port.isOpen());  // the port is not held meanwhile
        return clock.now() - sent < 400;
    };
    sim.device().clearRequests();
    EXPECT_EQ(port.write(kReadB, SerialPort::Try::First, keepWaiting), 0u);
    ASSERT_FALSE(asked.empty());
    std::uint64_t last = sent;
    for (std::uint64_t at : asked) {
        EXPECT_LE(at - last, SerialPort::kWaitSliceMs + 10u);
        last = at;
    }
    EXPECT_GE(last - sent, 400u);
    sim.settle();
    EXPECT_TRUE(sim.device().requests().empty());
}

// An expander's answers and a keypad's through it, of every count up to the largest and past it: a start is
// More only while every shorter start is.
TEST(ExpanderAnswerFraming, FindsAStartMoreOnlyWhileEveryShorterOneIs) {
    const AnswerFraming framing = ExpanderAnswerFraming();
    for (std::uint8_t header : {LINK_HDR_EXPANDER, LINK_HDR_KEYPAD}) {
        for (int n : {0, 1, 4, kMaxAnswerN - 1, int{kMaxAnswerN}, kMaxAnswerN + 1}) {
            SCOPED_TRACE(testing::Message() << "header " << int(header) << ", N " << n);
            Bytes request{header, 0x03, EXP_CMD_READ_RAM, 0x07, 0x10, static_cast<std::uint8_t>(n)};
            request.push_back(XorChecksum(request.data(), request.size()));
            Bytes answer{SwapNibbles(header), static_cast<std::uint8_t>(n), EXP_ST_OK};
            for (int i = 0; i < n; ++i) answer.push_back(static_cast<std::uint8_t>(i * 37));
            answer.push_back(XorChecksum(answer.data(), answer.size()));
            EXPECT_TRUE(test::MoreOnlyAfterMore(framing, request, answer));
        }
    }
}

}  // namespace
}  // namespace vessari
