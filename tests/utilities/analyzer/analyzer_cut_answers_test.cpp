// Wavrek's link against answers cut mid-way, and its pace with a silent and a slow expander, end to end
// through a pty against the simulated expander.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/link/link_protocol.h"
#include "platform/virtual_clock.h"
#include "sim/simulated_expander.h"
#include "tests/support/fake_serial_devices.h"
#include "tests/utilities/analyzer/recording_view.h"
#include "utilities/analyzer/analyzer_radio.h"
#include "utilities/analyzer/analyzer_strings.h"

namespace vessari {
namespace {

// The link of one worker run, driven from the test's thread, its expander on channel code 1 with level 20.
struct CutLine {
    CutLine() {
        sim.device().withState([](sim::ExpanderState& s) {
            s.memory.setRom(AnalyzerRadio::kChannelAddress, 1);
            s.rssi.setFixed(1, 20);
        });
        controls.polling = true;
        controls.defaultCode = true;
    }

    VirtualClock clock;
    sim::SimulatedExpander sim{clock};
    AnalyzerControls controls;
    SampleBuffer samples;
    test::RecordingView view{controls};
    test::FakeSerialDevices devices;
    AnalyzerRadio radio{{clock, controls, samples, view, wavrekStrings(), kLanguageEnglish, &devices}};
};

// An answer cut at any byte, then met by silence or by the line going down, is never taken: the login is
// not made (its status label says the answer was short), the channel is not read, no sample is kept and
// no RSSI text is shown. After silence the next answer is whole and is its own request's; a line lost
// mid-answer leaves the port closed, as an unplugged adapter does.
TEST(AnalyzerCutAnswers, AnAnswerCutAtAnyByteIsNeverTaken) {
    struct Operation {
        const char* name;
        std::size_t length;  // of its answer: AD, N, status, the data and the checksum
        bool loggedIn;
        std::function<bool(CutLine&)> run;
        std::function<void(CutLine&)> takeWhole;  // checks what the next, whole answer gave
    };
    const Operation operations[] = {
        {"login", 4, false, [](CutLine& l) { return l.radio.ExpanderLogin(); }, [](CutLine&) {}},
        {"channel read", 5, true, [](CutLine& l) { return l.radio.ReadChannel(); },
         [](CutLine& l) { EXPECT_EQ(l.radio.currentChannel(), 1); }},
        {"RSSI read", 5, true, [](CutLine& l) { return l.radio.ReadRSSI(1); },
         [](CutLine& l) {
             const auto taken = l.samples.take();
             ASSERT_EQ(taken.samples.size(), 1u);
             EXPECT_EQ(taken.samples[0].level, 20);
         }},
    };
    for (const Operation& op : operations) {
        for (const bool hangUp : {false, true}) {
            for (std::size_t kept = 1; kept < op.length; ++kept) {
                SCOPED_TRACE(testing::Message() << op.name << ", kept " << kept
                                                << (hangUp ? ", then hang-up" : ", then silence"));
                CutLine line;
                ASSERT_TRUE(line.sim.ok());
                ASSERT_TRUE(line.radio.OpenRadioPort(line.sim.portPath()));
                line.sim.device().withState([&](sim::ExpanderState& s) { s.loggedIn = op.loggedIn; });
                line.sim.device().withFaults([&](sim::FaultPlan& f) {
                    f.cutBytes = kept;
                    f.cutHangsUp = hangUp;
                    f.inject(sim::Fault::Cut, 1);
                });

                EXPECT_FALSE(op.run(line));
                const std::vector<std::string> shown =
                    op.loggedIn ? std::vector<std::string>{}
                                : std::vector<std::string>{"status:Link commection..."};
                EXPECT_EQ(line.view.events(), shown);
                EXPECT_EQ(line.radio.currentChannel(), AnalyzerRadio::kNoChannel);
                EXPECT_EQ(line.samples.pending(), 0u);
                EXPECT_FALSE(line.radio.reloginPending());
                EXPECT_EQ(line.radio.portOpen(), !hangUp);
                if (hangUp) continue;

                EXPECT_TRUE(op.run(line));
                op.takeWhole(line);
            }
        }
    }
}

// A read answered by the OK status alone (AD 00 st cs) with one stray byte behind it is as long as a whole
// answer, and with a stray 00 its checksum holds: it is still not a reading. No channel is read and no sample
// kept; the next, whole answer is taken.
TEST(AnalyzerCutAnswers, AStatusAloneWithAStrayByteBehindItIsNoReading) {
    struct Operation {
        const char* name;
        std::function<bool(CutLine&)> run;
        std::function<void(CutLine&)> takeWhole;
    };
    const Operation operations[] = {
        {"channel read", [](CutLine& l) { return l.radio.ReadChannel(); },
         [](CutLine& l) { EXPECT_EQ(l.radio.currentChannel(), 1); }},
        {"RSSI read", [](CutLine& l) { return l.radio.ReadRSSI(1); },
         [](CutLine& l) {
             const auto taken = l.samples.take();
             ASSERT_EQ(taken.samples.size(), 1u);
             EXPECT_EQ(taken.samples[0].level, 20);
         }},
    };
    for (const Operation& op : operations) {
        for (const std::uint8_t stray : {0x00, 0x2D}) {
            SCOPED_TRACE(testing::Message() << op.name << ", stray byte " << int(stray));
            CutLine line;
            ASSERT_TRUE(line.sim.ok());
            ASSERT_TRUE(line.radio.OpenRadioPort(line.sim.portPath()));
            line.sim.device().withState([](sim::ExpanderState& s) { s.loggedIn = true; });
            line.sim.device().withFaults([&](sim::FaultPlan& f) {
                f.statusAnswer = EXP_ST_OK;
                f.inject(sim::Fault::StatusAnswer, 1);
                sim::AnswerFate fate;
                fate.noise = {stray};
                f.script = {fate};
            });
            EXPECT_FALSE(op.run(line));
            EXPECT_EQ(line.radio.currentChannel(), AnalyzerRadio::kNoChannel);
            EXPECT_EQ(line.samples.pending(), 0u);
            EXPECT_TRUE(op.run(line));
            op.takeWhole(line);
        }
    }
}

// How long each try waits for its answer. A silent expander gets the reading's own time-out (55 ms) on every
// try, as it always did. One that has answered late gets its answers waited for up to the answers' limit,
// until it falls silent (one such wait, then the reading's time-out again) or answers in time again.
TEST(AnalyzerPace, ASilentExpanderKeepsTheReadingsTimeOutAndASlowOneIsWaitedFor) {
    constexpr std::uint64_t kReadingMs = 55;
    constexpr std::uint64_t kSlack = 5;  // the frames' line time
    CutLine line;
    ASSERT_TRUE(line.sim.ok());
    ASSERT_TRUE(line.radio.OpenRadioPort(line.sim.portPath()));
    const auto timed = [&](const std::function<bool()>& run) {
        const auto start = line.clock.now();
        const bool ok = run();
        return std::pair{ok, line.clock.now() - start};
    };
    const auto login = [&] { return line.radio.ExpanderLogin(); };
    const auto rssi = [&] { return line.radio.ReadRSSI(1); };

    line.sim.device().injectFault(sim::Fault::Silence);
    for (int k = 0; k < 20; ++k) {
        const auto [ok, took] = timed(login);
        EXPECT_FALSE(ok);
        EXPECT_GE(took, kReadingMs);
        EXPECT_LE(took, kReadingMs + kSlack) << k;
    }
    EXPECT_EQ(line.view.count("status:No respond"), 1);  // shown once, kept while it holds

    // The login's tries, resent as the worker does, are one exchange: an earlier try's late answer gets in.
    line.sim.device().withFaults([](sim::FaultPlan& f) {
        f.clear();
        f.queuedAnswerMs = 300;
        f.inject(sim::Fault::Queued);
    });
    line.clock.sleep(kExpanderLateLimitMs + SerialPort::kQuietLimitMs);  // the silent tries are past
    int tries = 1;
    while (!login()) ++tries;
    EXPECT_LE(tries, 300 / static_cast<int>(kReadingMs) + 2);
    // From here on each request is answered, however late.
    for (int k = 0; k < 5; ++k) {
        const auto [ok, took] = timed(rssi);
        EXPECT_TRUE(ok) << k;
        EXPECT_GE(took, 300u) << k;
    }
    EXPECT_EQ(line.samples.take().samples.size(), 5u);

    // Silent again: one try waits out the limit, the next ones the reading's time-out.
    line.sim.device().withFaults([](sim::FaultPlan& f) {
        f.clear();
        f.inject(sim::Fault::Silence);
    });
    const auto [first, firstTook] = timed(rssi);
    EXPECT_FALSE(first);
    EXPECT_GE(firstTook, kExpanderLateLimitMs);
    EXPECT_LE(firstTook, kExpanderLateLimitMs + kSlack);
    for (int k = 0; k < 5; ++k) {
        const auto [ok, took] = timed(rssi);
        EXPECT_FALSE(ok);
        EXPECT_LE(took, kReadingMs + kSlack) << k;
    }

    // Answering in time again: every request is its own try and answered at once.
    line.sim.device().withFaults([](sim::FaultPlan& f) { f.clear(); });
    line.clock.sleep(kExpanderLateLimitMs + SerialPort::kQuietLimitMs);
    for (int k = 0; k < 5; ++k) {
        const auto [ok, took] = timed(rssi);
        EXPECT_TRUE(ok) << k;
        EXPECT_LE(took, kSlack) << k;
    }
}

}  // namespace
}  // namespace vessari
