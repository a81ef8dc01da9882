// Wavrek's polling worker end to end through a pty against the simulated expander, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "platform/virtual_clock.h"
#include "sim/simulated_expander.h"
#include "tests/sim/random_fates.h"
#include "tests/support/fake_serial_devices.h"
#include "tests/support/hang_guard.h"
#include "tests/support/serial_reasons.h"
#include "tests/utilities/analyzer/recording_view.h"
#include "utilities/analyzer/analyzer_strings.h"
#include "utilities/analyzer/tmy_threade.h"

namespace vessari {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kLoginDefault{0xDA, 0x04, 0x07, 0x47, 0x25, 0xA5, 0x5A, 0x44};
const Bytes kReadChannel{0xDA, 0x03, 0x01, 0x60, 0x04, 0x01, 0xBD};
const Bytes kSelect1{0xDA, 0x03, 0x03, 0x60, 0x04, 0x01, 0xBF};
const Bytes kSelect2{0xDA, 0x03, 0x03, 0x60, 0x04, 0x02, 0xBC};
const Bytes kSelect7{0xDA, 0x03, 0x03, 0x60, 0x04, 0x08, 0xB6};
const Bytes kReadRssi{0xDA, 0x03, 0x00, 0x00, 0xC7, 0x01, 0x1F};
const Bytes kRestore33{0xDA, 0x03, 0x03, 0x60, 0x04, 0x33, 0x8D};

struct TakenSample {
    int channel;
    std::uint32_t period;
    AnalyzerSample sample;
};

// Every sample a window took, in order: each of its channel's fixed level, times rising within a period,
// and a period never split by another one.
void expectSamplesTrue(const std::vector<TakenSample>& taken, const std::map<int, int>& levels) {
    std::map<std::uint32_t, int> channelOfPeriod;
    std::uint32_t period = 0;
    int previousTime = -1;
    for (const auto& t : taken) {
        ASSERT_TRUE(levels.count(t.channel)) << t.channel;
        EXPECT_EQ(t.sample.level, levels.at(t.channel)) << "channel " << t.channel;
        if (t.period != period) {
            EXPECT_GT(t.period, period);
            EXPECT_EQ(channelOfPeriod.count(t.period), 0u);
            channelOfPeriod[t.period] = t.channel;
            period = t.period;
            previousTime = -1;
        }
        EXPECT_EQ(channelOfPeriod[t.period], t.channel);
        EXPECT_GT(t.sample.timeMs, previousTime) << "period " << t.period;
        previousTime = t.sample.timeMs;
    }
}

class AnalyzerWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.ok());
        device().withState([](sim::ExpanderState& s) {
            s.memory.setRom(0x6004, 0x33);  // as Talvoro writes channel 3 into both nibbles
            s.rssi.setFixed(1, 20);
            s.rssi.setFixed(8, 45);
        });
        controls.seconds = 2;
        controls.setPortName(sim.portPath());
    }

    void TearDown() override {
        worker.reset();
        stopTaking = true;
        if (taker.joinable()) taker.join();
        if (lateHook) clock.removeSettleHook(lateHook);
    }

    sim::ExpanderSim& device() { return sim.device(); }

    // The window's timer, taking the pending samples as they come.
    void start() {
        taker = std::thread([this] {
            while (!stopTaking) {
                auto taken = samples.take();
                {
                    std::lock_guard lock(takenMutex);
                    for (const auto& s : taken.samples)
                        takenSamples.push_back({taken.channel, taken.period, s});
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        worker = std::make_unique<TMyThreade>(radio, controls, clock);
    }

    std::vector<TakenSample> taken() {
        std::lock_guard lock(takenMutex);
        return takenSamples;
    }

    std::vector<Bytes> wire() {
        sim.settle();
        return device().requests();
    }

    ::testing::AssertionResult waitFor(const std::function<bool()>& condition) {
        return test::waitOnVirtualTime(clock, condition);
    }

    int countOnWire(const Bytes& frame) {
        const auto w = wire();
        return static_cast<int>(std::count(w.begin(), w.end(), frame));
    }

    // An answer held back (a slow one) comes out once `frame` is on the wire, before its answer is read: a
    // late answer that lands after the next request's leftovers were discarded. True once it has landed.
    std::function<bool()> landHeldAnswerBehind(const Bytes& frame) {
        auto landed = std::make_shared<std::once_flag>();
        auto done = std::make_shared<std::atomic<bool>>(false);
        // Run after the simulator's own settling, so its requests include all the port has sent.
        lateHook = clock.addSettleHook([this, frame, landed, done] {
            if (*done) return;
            const auto w = device().requests();
            if (std::find(w.begin(), w.end(), frame) == w.end()) return;
            std::call_once(*landed, [&] {
                sim.drain();
                *done = true;
            });
        });
        return [done] { return done->load(); };
    }

    // The wire without the RSSI reads, which are many.
    std::vector<Bytes> commands() {
        auto w = wire();
        w.erase(std::remove(w.begin(), w.end(), kReadRssi), w.end());
        return w;
    }

    VirtualClock clock;
    sim::SimulatedExpander sim{clock};
    AnalyzerControls controls;
    SampleBuffer samples;
    test::RecordingView view{controls};
    test::FakeSerialDevices devices;  // the system's open until a test unplugs the adapter
    AnalyzerRadio radio{{clock, controls, samples, view, wavrekStrings(), kLanguageEnglish, &devices}};
    std::unique_ptr<TMyThreade> worker;
    std::thread taker;
    std::atomic<bool> stopTaking{false};
    std::mutex takenMutex;
    std::vector<TakenSample> takenSamples;
    int lateHook = 0;
};

TEST_F(AnalyzerWorkerTest, TwoChannelsAreSampledInTurnAndPollingOffGivesTheHomeChannelBack) {
    controls.setChannel(1, true);
    controls.setChannel(7, true);
    controls.defaultCode = true;
    controls.polling = true;
    start();
    // Into the second cycle: the second login.
    ASSERT_TRUE(waitFor([&] { return countOnWire(kLoginDefault) >= 2; }));

    const auto w = wire();
    ASSERT_GE(w.size(), 5u);
    EXPECT_EQ(w[0], kLoginDefault);
    EXPECT_EQ(w[1], kReadChannel);
    EXPECT_EQ(w[2], kSelect1);
    EXPECT_EQ(w[3], kReadRssi);
    const auto cmds = commands();
    ASSERT_GE(cmds.size(), 5u);
    EXPECT_EQ(cmds[3], kSelect7);
    EXPECT_EQ(cmds[4], kLoginDefault);
    // A period of 2 s at the link's pace is hundreds of samples, each of the channel's level.
    EXPECT_GT(std::count(w.begin(), w.end(), kReadRssi), 400);
    ASSERT_TRUE(waitFor([&] { return samples.pending() == 0 && !taken().empty(); }));
    expectSamplesTrue(taken(), {{1, 20}, {7, 45}});
    for (const auto& t : taken()) EXPECT_LE(t.sample.timeMs, 2000 + 10);
    EXPECT_GE(view.count("legend:1:on"), 1);
    EXPECT_GE(view.count("legend:2:off"), 1);

    controls.polling = false;
    ASSERT_TRUE(waitFor([&] { return !radio.portOpen(); }));
    EXPECT_EQ(wire().back(), kRestore33);
    EXPECT_EQ(radio.homeChannel(), AnalyzerRadio::kNoChannel);
}

TEST_F(AnalyzerWorkerTest, TheNextChannelIsSelectedOnlyOnceTheWindowHasTakenTheLastOnesSamples) {
    controls.setChannel(1, true);
    controls.setChannel(7, true);
    controls.defaultCode = true;
    controls.polling = true;
    worker = std::make_unique<TMyThreade>(radio, controls, clock);  // no window taking samples yet
    ASSERT_TRUE(waitFor([&] { return view.count("legend:6:off") == 1; }));
    EXPECT_EQ(countOnWire(kSelect7), 0);
    const auto taken = samples.take();
    EXPECT_EQ(taken.channel, 1);
    ASSERT_FALSE(taken.samples.empty());
    for (const auto& s : taken.samples) ASSERT_EQ(s.level, 20);
    ASSERT_TRUE(waitFor([&] { return countOnWire(kSelect7) == 1; }));
}

TEST_F(AnalyzerWorkerTest, PollingSwitchedOnAgainReopensThePortByName) {
    controls.setChannel(1, true);
    controls.defaultCode = true;
    controls.polling = true;
    start();
    ASSERT_TRUE(waitFor([&] { return countOnWire(kReadRssi) >= 10; }));
    controls.polling = false;
    ASSERT_TRUE(waitFor([&] { return !radio.portOpen(); }));
    device().clearRequests();
    controls.polling = true;
    ASSERT_TRUE(waitFor([&] { return countOnWire(kReadRssi) >= 1; }));
    EXPECT_TRUE(radio.portOpen());
    const auto w = wire();
    EXPECT_EQ(w.at(0), kLoginDefault);
    EXPECT_EQ(w.at(1), kReadChannel);  // the home channel was given back: it is read afresh
}

TEST_F(AnalyzerWorkerTest, ATypedCodeIsSentAsDigitsAndStoredOnceAccepted) {
    device().withState([](sim::ExpanderState& s) { s.accessCode = makeAccessCode(0x1234); });
    controls.setCode("1234");
    controls.setChannel(13, true);
    controls.polling = true;
    start();
    ASSERT_TRUE(waitFor([&] { return countOnWire(Bytes{0xDA, 0x03, 0x03, 0x60, 0x04, 14, 0xB0}) >= 1; }));
    EXPECT_EQ(wire().at(0), (Bytes{0xDA, 0x04, 0x07, 0x12, 0x34, 0xA5, 0x5A, 0x00}));
    EXPECT_EQ(view.count("store:" + std::to_string(0x3412)), 1);
    EXPECT_TRUE(controls.codeStored);
}

TEST_F(AnalyzerWorkerTest, AWrongCodeShowsOneBoxEmptiesTheCodeAndAsksForIt) {
    device().injectFault(sim::Fault::StatusAnswer, 1);
    device().withFaults([](sim::FaultPlan& f) { f.statusAnswer = 0x41; });
    controls.setCode("1234");
    controls.setChannel(1, true);
    controls.polling = true;
    start();
    ASSERT_TRUE(waitFor([&] { return view.count("status:Enter password") >= 1; }));
    // Fifty more rounds (each pauses 1 ms): nothing further goes out without a code.
    const auto sent = wire().size();
    const auto from = clock.now();
    ASSERT_TRUE(waitFor([&] { return clock.now() >= from + 50; }));
    EXPECT_EQ(view.count("message:Wrong password"), 1);
    EXPECT_EQ(view.count("code-emptied"), 1);
    EXPECT_EQ(view.count("store:" + std::to_string(0x3412)), 0);
    EXPECT_EQ(wire().size(), sent);
    EXPECT_EQ(sent, 1u);
}

TEST_F(AnalyzerWorkerTest, ALostSessionLogsInAgainBeforeTheNextSample) {
    device().injectFault(sim::Fault::LostSession, 1, 10);  // after login, channel read, select, 7 samples
    controls.setChannel(1, true);
    controls.setChannel(7, true);
    controls.defaultCode = true;
    controls.polling = true;
    start();
    ASSERT_TRUE(waitFor([&] { return wire().size() > 12; }));
    const auto w = wire();
    EXPECT_EQ(w[10], kReadRssi);
    EXPECT_EQ(w[11], kLoginDefault);
    EXPECT_EQ(w[12], kReadRssi);
    EXPECT_EQ(view.count("status:Device is busy..."), 1);
}

TEST_F(AnalyzerWorkerTest, ALoginAnswerWithABrokenChecksumIsRefusedSilently) {
    device().injectFault(sim::Fault::BrokenChecksum, 1);
    controls.setChannel(1, true);
    controls.defaultCode = true;
    controls.polling = true;
    start();
    ASSERT_TRUE(waitFor([&] { return countOnWire(kLoginDefault) >= 2 && countOnWire(kReadRssi) >= 1; }));
    EXPECT_EQ(wire().at(1), kLoginDefault);  // logged in at the second attempt
    EXPECT_EQ(view.count("status:Link commection..."), 0);
    EXPECT_EQ(view.count("status:No respond"), 0);
}

TEST_F(AnalyzerWorkerTest, ALostSessionAndItsFailedLoginsNeverCarryASampleToAnotherChannelOrPeriod) {
    // Five answers of a lost session, the RSSI read, the logins and the channel switch among them; the
    // lost-session answer is one byte longer than a login answer.
    device().injectFault(sim::Fault::LostSession, 5, 300);
    device().withState([](sim::ExpanderState& s) { s.rssi.setFixed(14, 60); });
    controls.setChannel(1, true);
    controls.setChannel(7, true);
    controls.setChannel(13, true);
    controls.defaultCode = true;
    controls.polling = true;
    start();
    // The second cycle reaches channel 7 again after the session is back.
    ASSERT_TRUE(waitFor([&] { return countOnWire(kSelect7) >= 2; }));
    ASSERT_TRUE(waitFor([&] { return samples.pending() == 0; }));
    const auto t = taken();
    expectSamplesTrue(t, {{1, 20}, {7, 45}, {13, 60}});
    // Channel 1 sampled in two periods: before the lost session and after the new login.
    std::set<std::uint32_t> periodsOf1;
    for (const auto& s : t)
        if (s.channel == 1) periodsOf1.insert(s.period);
    EXPECT_GE(periodsOf1.size(), 2u);
}

// The switch to channel 1 is answered late and its answer lands once the switch to channel 2 is on the
// wire. Whether the expander heard that switch or not, the late answer never proves it: the port counts it
// as the first switch's, and every sample stored for a channel carries that channel's level.
class AnalyzerLateAnswerTest : public AnalyzerWorkerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AnalyzerLateAnswerTest, ALateSwitchAnswerNeverProvesTheNextSwitch) {
    const bool secondLost = GetParam();
    device().withState([](sim::ExpanderState& s) { s.rssi.setFixed(2, 33); });
    // The login and the channel read pass both faults; the switch to 1 is late, the one to 2 unheard.
    device().injectFault(sim::Fault::SlowAnswer, 1, 2);
    if (secondLost) device().injectFault(sim::Fault::Silence, 1, 3);
    const auto landed = landHeldAnswerBehind(kSelect2);
    controls.setChannel(1, true);
    controls.setChannel(2, true);
    controls.defaultCode = true;
    controls.polling = true;
    start();
    // On into a later switch to channel 2, with its samples taken.
    ASSERT_TRUE(waitFor([&] {
        if (!landed() || countOnWire(kSelect2) < 2) return false;
        const auto t = taken();
        return std::any_of(t.begin(), t.end(), [](const TakenSample& s) { return s.channel == 2; });
    }));
    ASSERT_TRUE(waitFor([&] { return samples.pending() == 0; }));
    expectSamplesTrue(taken(), {{1, 20}, {2, 33}});

    // The late answer is counted as the first switch's and never taken for the second. A switch the expander
    // heard answers for itself and is sampled at once; one it did not hear is given up until the next cycle.
    const auto w = wire();
    const auto select2 = std::find(w.begin(), w.end(), kSelect2);
    ASSERT_LT(select2 + 2, w.end());
    if (secondLost) {
        EXPECT_EQ(*(select2 + 1), kLoginDefault);
    } else {
        EXPECT_EQ(*(select2 + 1), kReadRssi);
    }
}

INSTANTIATE_TEST_SUITE_P(SecondSwitch, AnalyzerLateAnswerTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Lost" : "Heard"; });

// Whatever an expander that answers in order does with its answers (late by up to a second, cut at any byte,
// noise behind them, or the request never heard), every sample stored for a channel carries that channel's
// level: no answer is ever taken for a later request's, a switch's answer for another switch, or a read of
// one channel for a sample of the next. And once the answers come as asked again, every channel is sampled.
class AnalyzerRandomFatesTest : public AnalyzerWorkerTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(AnalyzerRandomFatesTest, EverySampleIsOfItsOwnChannel) {
    const unsigned seed = GetParam();
    std::mt19937 rng(seed);
    test::FateOdds odds;
    // Lateness at a read's own wait (50 ms and 5 a byte), at the settling after a switch, and at the bound.
    odds.marks = {54, 55, 56, 60, 70, 100, 101, 250, 251, 500, 999, 1000};
    odds.nearMs = 300;
    odds.longestAnswer = 5;  // a read's answer; a switch's and a login's are one byte shorter
    odds.cutMarks = {1, 2, 3, 4};
    odds.noise = true;
    odds.noiseBeforePercent = 10;
    const auto script = test::randomScript(rng, odds, 120);
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", script " << test::describeScript(script));
    device().withState([](sim::ExpanderState& s) {
        s.rssi.setFixed(2, 33);
        s.rssi.setFixed(14, 60);
    });
    // A period is many reads: the fates go to every switch, read-back and login, and to one read in twelve
    // (now and then a period's last), so that the script runs over many periods.
    device().withFaults([&](sim::FaultPlan& f) {
        f.script = script;
        f.scriptTakes = [pick = std::mt19937(seed)](std::span<const std::uint8_t> request) mutable {
            return !std::equal(request.begin(), request.end(), kReadRssi.begin(), kReadRssi.end()) ||
                   test::randomBelow(pick, 12) == 0;
        };
    });
    const std::map<int, int> levels{{1, 20}, {2, 33}, {7, 45}, {13, 60}};
    for (const auto& [channel, level] : levels) controls.setChannel(channel, true);
    controls.seconds = 1;
    controls.defaultCode = true;
    controls.polling = true;
    start();

    // On until the script has run out and every channel has been sampled since.
    std::optional<std::size_t> sinceScript;
    ASSERT_TRUE(test::waitOnVirtualTime(
        clock,
        [&] {
            const auto t = taken();
            if (!sinceScript) {
                if (device().withFaults([](sim::FaultPlan& f) { return f.script.empty(); }))
                    sinceScript = t.size();
                return false;
            }
            std::set<int> sampled;
            for (std::size_t i = *sinceScript; i < t.size(); ++i) sampled.insert(t[i].channel);
            return sampled.size() == levels.size();
        },
        600'000));
    worker.reset();
    stopTaking = true;
    taker.join();
    const auto rest = samples.take();
    auto t = taken();
    for (const auto& s : rest.samples) t.push_back({rest.channel, rest.period, s});
    expectSamplesTrue(t, levels);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AnalyzerRandomFatesTest, ::testing::Range(1u, 31u));

// An expander that takes one request at a time and answers each 100-800 ms after it gets to it (well past
// the 55 ms the reading waits for an answer to begin) is polled all the same: the login gets in, both
// ticked channels are selected and sampled, each sample of its own channel, and no message box comes up.
class AnalyzerQueuedExpanderTest : public AnalyzerWorkerTest, public ::testing::WithParamInterface<int> {};

TEST_P(AnalyzerQueuedExpanderTest, EveryTickedChannelIsSampled) {
    const auto answerMs = static_cast<std::uint32_t>(GetParam());
    device().withFaults([&](sim::FaultPlan& f) {
        f.queuedAnswerMs = answerMs;
        f.inject(sim::Fault::Queued);
    });
    controls.setChannel(1, true);
    controls.setChannel(7, true);
    controls.defaultCode = true;
    controls.polling = true;
    const auto startedAt = clock.now();
    start();
    const auto sampled = [&](int channel) {
        const auto t = taken();
        return std::any_of(t.begin(), t.end(), [&](const TakenSample& s) { return s.channel == channel; });
    };
    ASSERT_TRUE(waitFor([&] { return sampled(1) && sampled(7); }));
    const auto took = clock.now() - startedAt;
    worker.reset();
    expectSamplesTrue(taken(), {{1, 20}, {7, 45}});
    for (const auto& e : view.events()) EXPECT_NE(e.rfind("message:", 0), 0u) << e;
    // A sample per answer, not a burst of stale ones: no more samples than the device could answer.
    EXPECT_LE(taken().size(), took / answerMs + 1);
}

// The login's tries to an expander that takes 800 ms over each leave it seconds of answers to work through,
// which the next request waits for: switching polling off ends that wait at once, and the port is closed.
TEST_F(AnalyzerWorkerTest, PollingSwitchedOffEndsTheWaitForASlowExpandersQueue) {
    device().withFaults([&](sim::FaultPlan& f) {
        f.queuedAnswerMs = 800;
        f.inject(sim::Fault::Queued);
    });
    controls.setChannel(1, true);
    controls.defaultCode = true;
    controls.polling = true;
    start();
    ASSERT_TRUE(waitFor([&] { return controls.codeStored.load(); }));  // the login got in
    ASSERT_GE(countOnWire(kLoginDefault), 5);
    const auto switchedOff = clock.now();
    controls.polling = false;
    ASSERT_TRUE(waitFor([&] { return !radio.portOpen(); }));
    EXPECT_LT(clock.now() - switchedOff, 1000u);  // not the queue's 10 s
    EXPECT_EQ(countOnWire(kReadChannel), 0);
    // Nothing failed but what the user switched off: no message.
    for (const auto& e : view.events()) EXPECT_NE(e.rfind("message:", 0), 0u) << e;
}

INSTANTIATE_TEST_SUITE_P(AnswerTimes, AnalyzerQueuedExpanderTest,
                         ::testing::Values(100, 150, 200, 350, 500, 800));

TEST_F(AnalyzerWorkerTest, EightFailuresInARowEndAPeriodEarly) {
    device().injectFault(sim::Fault::BrokenChecksum, 8, 3);
    controls.setChannel(1, true);
    controls.setChannel(7, true);
    // A broken answer leaves the line out of step: the next read waits until no answer owed can come
    // (about a second), so eight of them fit only the longest period.
    controls.seconds = 10;
    controls.defaultCode = true;
    controls.polling = true;
    start();
    ASSERT_TRUE(waitFor([&] { return countOnWire(kSelect7) >= 1; }));
    const auto w = wire();
    ASSERT_GE(w.size(), 12u);
    for (int i = 3; i < 11; ++i) EXPECT_EQ(w[static_cast<std::size_t>(i)], kReadRssi) << i;
    EXPECT_EQ(w[11], kSelect7);
    EXPECT_GE(view.count("status:Error in reading RSSI..."), 1);
}

TEST_F(AnalyzerWorkerTest, OneChannelIsSelectedOnceAndEachPeriodStartsAFreshTrace) {
    controls.setChannel(7, true);
    controls.defaultCode = true;
    controls.polling = true;
    start();
    ASSERT_TRUE(waitFor([&] { return countOnWire(kLoginDefault) >= 3; }));
    EXPECT_EQ(countOnWire(kSelect7), 1);
    EXPECT_GE(view.count("restart"), 1);
}

TEST_F(AnalyzerWorkerTest, NoTickedChannelSaysSo) {
    controls.defaultCode = true;
    controls.polling = true;
    start();
    ASSERT_TRUE(waitFor([&] { return view.count("status:Channels are not selected") >= 1; }));
    EXPECT_EQ(commands().at(0), kLoginDefault);
    EXPECT_EQ(countOnWire(kReadChannel), 0);
}

TEST_F(AnalyzerWorkerTest, APortThatDoesNotOpenIsReportedAndForgotten) {
    controls.setPortName("/nonexistent/port");
    controls.polling = true;
    start();
    ASSERT_TRUE(waitFor([&] { return view.count("port-cleared") == 1; }));
    EXPECT_EQ(view.count(std::string("message:The port /nonexistent/port is busy\n") + test::kReasonMissing),
              1);
    EXPECT_EQ(controls.portName(), "");
}

// The adapter is pulled out while a channel is sampled: the samples stop, the worker lets the dead port go,
// and its next open says the device is gone and forgets the port, as for any port that does not open.
TEST_F(AnalyzerWorkerTest, AnAdapterUnpluggedWhilePollingIsReportedOnceAndForgotten) {
    controls.setChannel(1, true);
    controls.defaultCode = true;
    controls.polling = true;
    start();
    ASSERT_TRUE(waitFor([&] { return countOnWire(kReadRssi) >= 10; }));
    devices.failWith(ENOENT);  // the device node goes with the adapter
    sim.unplug();
    ASSERT_TRUE(waitFor([&] { return view.count("port-cleared") == 1; })) << "hang guard: 30 s";
    const std::string message = "message:The port " + sim.portPath() + " is busy\n" + test::kReasonMissing;
    EXPECT_EQ(view.count(message), 1);
    EXPECT_EQ(controls.portName(), "");
    EXPECT_EQ(devices.opens(), 2);  // the first open, and the one that found the device gone
    // The window's timer stops here and takes what was sampled before the unplug, so whatever the buffer
    // holds afterwards was sampled later.
    stopTaking = true;
    taker.join();
    samples.take();
    const auto now = clock.now();
    ASSERT_TRUE(waitFor([&] { return clock.now() > now + 100; }));  // the worker idles on
    EXPECT_TRUE(samples.take().samples.empty());
    EXPECT_EQ(devices.opens(), 2);
}

// Wavrek's port message in both languages, with the system's reason below it.
TEST(AnalyzerPortMessage, TheSystemsReasonFollowsThePortText) {
    const struct {
        int language;
        int error;
        std::string text;
    } cases[] = {
        {kLanguageEnglish, EACCES, std::string("The port ttyUSB0 is busy\n") + test::kReasonDialout},
        {kLanguageEnglish, EBUSY, std::string("The port ttyUSB0 is busy\n") + test::kReasonBusy},
        {kLanguageEnglish, ENOENT, std::string("The port ttyUSB0 is busy\n") + test::kReasonMissing},
        {kLanguageRussian, EACCES, std::string("Занят порт ttyUSB0\n") + test::kReasonDialoutRu},
        {kLanguageRussian, EBUSY, std::string("Занят порт ttyUSB0\n") + test::kReasonBusyRu},
        {kLanguageRussian, ENOENT, std::string("Занят порт ttyUSB0\n") + test::kReasonMissingRu},
    };
    for (const auto& c : cases) {
        VirtualClock clock;
        AnalyzerControls controls;
        SampleBuffer samples;
        test::RecordingView view{controls};
        test::FakeSerialDevices devices(c.error, "dialout");
        AnalyzerRadio radio{{clock, controls, samples, view, wavrekStrings(), c.language, &devices}};
        EXPECT_FALSE(radio.OpenRadioPort("ttyUSB0"));
        EXPECT_FALSE(radio.portOpen());
        EXPECT_EQ(view.events(), std::vector<std::string>{"message:" + c.text});
    }
}

TEST_F(AnalyzerWorkerTest, APausedWorkerSendsNothingUntilResumed) {
    controls.setChannel(1, true);
    controls.defaultCode = true;
    controls.polling = true;
    start();
    ASSERT_TRUE(waitFor([&] { return countOnWire(kReadRssi) >= 10; }));
    worker->pause();
    // The exchange under way ends first.
    ASSERT_TRUE(waitFor([&] { return worker->held(); }));
    const auto sent = wire().size();
    clock.sleep(100);
    EXPECT_EQ(wire().size(), sent);
    worker->resume();
    ASSERT_TRUE(waitFor([&] { return wire().size() > sent; }));
}

TEST_F(AnalyzerWorkerTest, EndingDuringAPeriodGivesTheHomeChannelBack) {
    controls.setChannel(1, true);
    controls.defaultCode = true;
    controls.polling = true;
    start();
    ASSERT_TRUE(waitFor([&] { return countOnWire(kReadRssi) >= 10; }));
    worker.reset();
    EXPECT_EQ(wire().back(), kRestore33);
}

// The worker is held before the next channel until the window takes its samples, and a window that
// closes meanwhile ends the wait with the worker, who gives the expander its channel back.
TEST_F(AnalyzerWorkerTest, EndingWhileTheWindowHasNotTakenTheSamplesGivesTheHomeChannelBack) {
    controls.setChannel(1, true);
    controls.setChannel(7, true);
    controls.defaultCode = true;
    controls.polling = true;
    worker = std::make_unique<TMyThreade>(radio, controls, clock);  // no window taking samples
    ASSERT_TRUE(waitFor([&] { return view.count("legend:7:on") == 1; }));
    worker.reset();
    EXPECT_EQ(countOnWire(kSelect7), 0);
    EXPECT_EQ(wire().back(), kRestore33);
    EXPECT_GT(samples.pending(), 0u);
}

TEST(AnalyzerSamples, TheWaitForTheWindowEndsWhenItTakesTheSamplesOrWhenTheWorkerIsToEnd) {
    SampleBuffer buffer;
    std::stop_source stop;
    EXPECT_TRUE(buffer.waitUntilTaken(stop.get_token()));  // nothing pending
    for (const bool taken : {true, false}) {
        ASSERT_TRUE(buffer.append(1, taken ? 1 : 2, {20, 0}));
        std::atomic<int> result{-1};
        std::thread worker([&] { result = buffer.waitUntilTaken(stop.get_token()) ? 1 : 0; });
        if (taken) {
            buffer.take();
        } else {
            stop.request_stop();
        }
        worker.join();  // a wait that never ends hangs here
        EXPECT_EQ(result, taken ? 1 : 0);
    }
    EXPECT_EQ(buffer.pending(), 1u);  // a stop takes nothing
    EXPECT_FALSE(buffer.waitUntilTaken(stop.get_token()));
}

TEST(AnalyzerChannels, CodesSkipSevenAndReadBackTheWholeByte) {
    const std::vector<std::pair<int, int>> cases = {{1, 1}, {6, 6}, {7, 8}, {13, 14}, {50, 51}};
    for (const auto& [channel, code] : cases) {
        EXPECT_EQ(channelCode(channel), code);
        EXPECT_EQ(channelOfCode(code), channel);
    }
}

TEST(AnalyzerSamples, AFullBufferDropsTheSample) {
    SampleBuffer buffer;
    for (std::size_t i = 0; i < SampleBuffer::kCapacity; ++i) ASSERT_TRUE(buffer.append(3, 1, {1, 2}));
    EXPECT_FALSE(buffer.append(3, 1, {9, 9}));
    const auto taken = buffer.take();
    EXPECT_EQ(taken.channel, 3);
    EXPECT_EQ(taken.samples.size(), SampleBuffer::kCapacity);
    EXPECT_EQ(taken.samples.back().level, 1);
    EXPECT_EQ(buffer.pending(), 0u);
}

TEST(AnalyzerSamples, PendingSamplesAreNeverRelabelledByAnotherChannelOrPeriod) {
    SampleBuffer buffer;
    ASSERT_TRUE(buffer.append(1, 4, {20, 10}));
    EXPECT_FALSE(buffer.append(7, 4, {45, 11}));
    EXPECT_FALSE(buffer.append(1, 5, {20, 0}));
    auto taken = buffer.take();
    EXPECT_EQ(taken.channel, 1);
    EXPECT_EQ(taken.period, 4u);
    ASSERT_EQ(taken.samples.size(), 1u);
    // Once taken, the next channel's samples come in.
    ASSERT_TRUE(buffer.append(7, 5, {45, 0}));
    taken = buffer.take();
    EXPECT_EQ(taken.channel, 7);
    EXPECT_EQ(taken.period, 5u);
}

}  // namespace
}  // namespace vessari
