// The monitoring worker end to end: the worker's steps on the test thread against a simulated expander.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/monitor/monitor_fixture.h"
#include "tests/support/serial_reasons.h"

namespace vessari::test {
namespace {

const CalendarTime kTestCalendar{2026, 1, 2, 14, 10, 7};
constexpr const char* kNorm = "Norm.  Connected to Ostra 0, device: ''TMEK'', ver.8 ";
constexpr const char* kNoLink = "No link with expander !";

// A poll step's reads after the two session reads (ROM 0x6000 and RAM 0x004C), in their order, for a CN of
// static routing with firmware 8.
struct StatusRead {
    std::uint16_t address;
    int count;
};
constexpr StatusRead kStepStatusReads[] = {
    {0x01E0, 2}, {0x02A0, 2},  {0x02C0, 2}, {0x02E0, 2},  {0x0380, 2}, {0x03A0, 2}, {0x04D0, 2},
    {0x0840, 2}, {0x0086, 2},  {0x00B8, 8}, {0x00C7, 1},  {0x0890, 2}, {0x0671, 3}, {0x0008, 1},
    {0x00EE, 2}, {0x05C0, 64}, {0x03C5, 3}, {0x06D0, 32}, {0x0897, 1}, {0x0550, 16}};

TEST_F(MonitorTest, LoginWritesTheClockThenStepsReadInOrder) {
    clock.setLocalTime(kTestCalendar);
    setRam(0x0050, {37});
    worker.PollStep();
    const std::vector<Bytes> login{
        requestFrame({0x07, 0x47, 0x25, 0xA5, 0x5A}),
        {0xDA, 0x03, 0x01, 0x60, 0x00, 0x08, 0xB0},
        ramRead(0x004C, 1),
        requestFrame({0x02, 0x00, 0x20, 26, 0, 1, 14, 10, 7}),
    };
    EXPECT_EQ(takeWire(), login);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ram(0x0020 + i), (Bytes{26, 0, 1, 14, 10, 7}[i]));
    EXPECT_EQ(page.switchShown, (std::vector<bool>{false, true}));

    worker.PollStep();
    std::vector<Bytes> step{romRead(0x6000, 7), ramRead(0x004C, 5)};
    for (const StatusRead& r : kStepStatusReads) step.push_back(ramRead(r.address, r.count));
    EXPECT_EQ(takeWire(), step);
    EXPECT_EQ(monitor.LastReadIndex, 37);  // records written before the session are not read
    EXPECT_TRUE(page.lines.empty());
    EXPECT_EQ(page.indexTexts.back(), "37: 65535");
    EXPECT_TRUE(monitor.LinkOk.load());
    EXPECT_EQ(page.statuses.back(), "Norm.  Connected to Ostra 0, device: ''TMEK'', ver.8 ");
    EXPECT_EQ(counter(), 0);
}

TEST_F(MonitorTest, NewRecordGivesItsLinesAndTheAlarmSound) {
    setRam(0x0050, {37});
    worker.PollStep();
    worker.PollStep();
    device().withState([](sim::ExpanderState& s) {
        s.memory.writeRom(0x6928, Bytes{0x10, 0x85, 0x05, 0x01, 0x00, 0x0B, 0x8A, 0x07});
        s.memory.setRam(0x0050, 38);
    });
    takeWire();
    worker.PollStep();
    const auto frames = takeWire();
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[2], (Bytes{0xDA, 0x03, 0x01, 0x69, 0x28, 0x08, 0x91}));
    ASSERT_EQ(page.lines.size(), 2u);
    EXPECT_EQ(page.lines[0].record, (LogEvent{0x10, 0x85, 0x01, 0x01, 0x00, 0x0B, 0x8A, 0x07}));
    EXPECT_EQ(page.lines[1].record[2], 3);
    EXPECT_EQ(page.lines[0].readIndex, 37);
    EXPECT_EQ(page.lines[0].systemCodeByte, 0x12);
    EXPECT_EQ(page.sounds, std::vector<int>{kSoundAlarm});
    EXPECT_EQ(monitor.LastReadIndex, 38);

    // An empty record moves on without a line or a sound; a restoration plays nothing.
    device().withState([](sim::ExpanderState& s) {
        s.memory.writeRom(0x6930, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        s.memory.writeRom(0x6938, Bytes{0x20, 0x05, 0x00, 0x01, 0x00, 0x0B, 0x8A, 0x07});
        s.memory.setRam(0x0050, 40);
    });
    worker.PollStep();
    worker.PollStep();
    EXPECT_EQ(monitor.LastReadIndex, 40);
    EXPECT_EQ(page.lines.size(), 3u);
    EXPECT_EQ(page.sounds.size(), 1u);
}

TEST_F(MonitorTest, IndexWrapsAfter255) {
    setRam(0x0050, {255});
    worker.PollStep();
    worker.PollStep();
    device().withState([](sim::ExpanderState& s) {
        s.memory.writeRom(0x6800 + 8 * 255, Bytes{0x21, 0x85, 0x00, 0x01, 0x00, 0, 0, 0});
        s.memory.setRam(0x0050, 0);
    });
    worker.PollStep();
    EXPECT_EQ(monitor.LastReadIndex, 0);
    EXPECT_EQ(page.sounds, std::vector<int>{kSoundFault});
}

TEST_F(MonitorTest, BrokenFramesShowNoLinkAtThe35thStep) {
    device().injectFault(sim::Fault::BrokenChecksum);
    for (int step = 1; step <= 34; ++step) worker.PollStep();
    EXPECT_GT(counter(), 100);
    for (const auto& s : page.statuses) EXPECT_NE(s, "No link with expander !");
    worker.PollStep();
    EXPECT_EQ(page.statuses.back(), "No link with expander !");
    EXPECT_FALSE(monitor.LinkOk.load());
    EXPECT_EQ(monitor.CurrentLevel, 0xFF);
}

// An expander that cuts every answer after its status shows "No link with expander !" at the 35th step, as a
// silent one does, and in at most twice its time: after a cut the line is out of step for a second, and a
// read waits for it no longer than for an answer, then counts as unanswered, unsent. Once the fault ends, a
// good step brings "Norm." back.
TEST_F(MonitorTest, ACuttingExpanderShowsNoLinkAtThe35thStepInAtMostTwiceTheSilentTime) {
    worker.PollStep();
    worker.PollStep();
    ASSERT_EQ(page.statuses.back(), kNorm);
    const auto untilNoLink = [&](sim::Fault fault) {
        device().injectFault(fault);
        int steps = 0;
        const std::uint64_t start = clock.now();
        while (page.statuses.back() != kNoLink && steps < 100) {
            worker.PollStep();
            ++steps;
        }
        const std::uint64_t took = clock.now() - start;
        device().withFaults([](sim::FaultPlan& f) { f.clear(); });
        for (int step = 0; step < 30 && page.statuses.back() != kNorm; ++step) worker.PollStep();
        EXPECT_EQ(page.statuses.back(), kNorm);
        EXPECT_EQ(counter(), 0);
        return std::pair{steps, took};
    };
    const auto [silentSteps, silent] = untilNoLink(sim::Fault::Silence);
    const auto [cutSteps, cut] = untilNoLink(sim::Fault::Cut);
    EXPECT_EQ(silentSteps, 35);
    EXPECT_EQ(cutSteps, 35);
    EXPECT_LE(cut, 2 * silent) << "silent " << silent;
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(MonitorTest, WhileTheLinkIsBusyTheCounterStaysBelowTheLimitAndThePortIsLeftAlone) {
    busy.set(true);
    for (int step = 0; step < 200; ++step) {
        worker.PollStep();
        if (step >= 70) {
            EXPECT_GE(counter(), 41);
            EXPECT_LE(counter(), 70);
        }
    }
    EXPECT_TRUE(wire().empty());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(page.statuses.empty());
}

TEST_F(MonitorTest, SwitchingOffEndsTheSessionOnceAndClosesThePort) {
    worker.PollStep();
    worker.PollStep();
    takeWire();
    worker.setExchangeOn(false);
    worker.PollStep();
    EXPECT_EQ(takeWire(), (std::vector<Bytes>{{0xDA, 0x00, 0x06, 0xDC}}));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(page.statuses.back(), " Log-file is not being read ");
    EXPECT_FALSE(monitor.LinkOk.load());
    EXPECT_EQ(monitor.CurrentLevel, 0xFF);
    worker.PollStep();
    EXPECT_TRUE(takeWire().empty());
}

// The adapter is pulled out while monitoring: the step gets no answer and the dead port is let go; the next
// step's open says the device is gone and the exchange switches off, so nothing runs on without a line.
TEST_F(MonitorTest, AnUnpluggedAdapterIsLetGoAndTheExchangeSwitchesOff) {
    worker.PollStep();
    worker.PollStep();
    ASSERT_TRUE(port.IsOpen());
    messages.clear();
    devices.failWith(ENOENT);
    sim.unplug();
    worker.PollStep();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(worker.exchangeOn());
    worker.PollStep();
    EXPECT_FALSE(worker.exchangeOn());
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{
                  std::string("Can't find COM3!\nThe resource might be used by another program.\n") +
                  kReasonMissing});
    EXPECT_EQ(devices.opens(), 2);
}

TEST_F(MonitorTest, ClockIsComparedOnceAMinuteAndWrittenOnlyWhenItDiffers) {
    worker.PollStep();
    worker.PollStep();
    clock.advance(61'000);
    takeWire();
    worker.PollStep();
    auto frames = takeWire();
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[1], ramRead(0x0020, 6));
    EXPECT_EQ(frames[2], ramRead(0x004C, 5));  // equal clocks are not written

    setRam(0x0020, {20, 5, 5, 5, 5, 5});
    worker.PollStep();
    EXPECT_EQ(takeWire()[1], ramRead(0x004C, 5));  // within the minute: no comparison
    clock.advance(61'000);
    worker.PollStep();
    frames = takeWire();
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[2][2], EXP_CMD_WRITE_RAM);
    EXPECT_EQ(ram(0x0020), clock.localTime().year - 2000);
}

TEST_F(MonitorTest, WrongAccessCodeShowsItsTextAndPauses) {
    device().withState([](sim::ExpanderState& s) { s.accessCode = makeAccessCode(0x1111); });
    const auto before = clock.now();
    worker.PollStep();
    EXPECT_EQ(page.statuses.back(), "Expander's wrong access password !");
    EXPECT_GE(clock.now() - before, 2000u);
    EXPECT_EQ(counter(), 0);
}

TEST_F(MonitorTest, AnotherExpanderReportsOnlyItsOwnWords) {
    device().withState([](sim::ExpanderState& s) { s.setNumber(5); });
    auto in = inputs;
    in.ExpanderPresent = 0x0021;
    setInputs(in);
    setRam(0x0380, {0x03, 0x00, 0xFF, 0xFF});
    setRam(0x00B8, {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00});
    worker.PollStep();
    worker.PollStep();
    std::lock_guard lock(monitor.mutex);
    EXPECT_EQ(monitor.ConnectedNumber, 5);
    EXPECT_EQ(monitor.PartitionStateArrays[4][5], 0x0003);
    EXPECT_EQ(monitor.PartitionStateArrays[4][0], 0);
    EXPECT_EQ(monitor.PartitionStateArrays[4][1], 0);
    EXPECT_EQ(monitor.ExpanderStatusWords[0], 1u << 5);
    EXPECT_EQ(monitor.ExpanderStatusWords[1], 0);
    EXPECT_EQ(monitor.ExpanderPartitions[5].status, 0x0D);
    EXPECT_EQ(monitor.ExpanderPartitions[5].armed, 0x0003);
}

TEST_F(MonitorTest, RepeatedRadioAnswerIsIgnoredUntilTheSequenceChanges) {
    auto in = inputs;
    in.DynamicRouting = true;
    setInputs(in);
    const Bytes answer{0x0A, 0x20, 0x03, 0x00, 0xF5, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
    setRam(0x0550, answer);
    worker.PollStep();
    worker.PollStep();
    EXPECT_EQ(monitor.DeviceRssi[3][0], 11);
    EXPECT_EQ(monitor.DeviceRssi[3][7], 18);
    EXPECT_EQ(monitor.LevelsSendingMask.load(), 1u << 3);
    monitor.LevelsSendingMask.fetch_and(~(1u << 3));
    worker.PollStep();
    EXPECT_EQ(monitor.LevelsSendingMask.load(), 0u);
    setRam(0x0897, {1});
    worker.PollStep();
    EXPECT_EQ(monitor.LevelsSendingMask.load(), 1u << 3);
}

TEST_F(MonitorTest, GlobalPartitionsMergeFromTheirMembers) {
    auto in = inputs;
    in.ExpanderPresent = 0x0003;
    in.GlobalPartition[0][0] = 1;  // global 1: partition 1 of expanders 0 and 1
    in.GlobalPartition[1][0] = 1;
    in.GlobalPartition[0][1] = 2;  // global 2: partition 2 of expander 0
    setInputs(in);
    {
        std::lock_guard lock(monitor.mutex);
        monitor.ExpanderPartitions[0].withDevices = 0x0003;
        monitor.PartitionStateArrays[4][0] = 0x0003;  // armed
        monitor.PartitionStateArrays[4][1] = 0x0001;
        monitor.PartitionStateArrays[6][1] = 0x0001;  // alarm
        monitor.GlobalActiveWord = 0x0004;
    }
    worker.MergePartitionStates();
    {
        std::lock_guard lock(monitor.mutex);
        const auto& g = monitor.GlobalPartitions;
        EXPECT_EQ(g.armed, 0xFFFF);
        EXPECT_EQ(g.withDevices, 0x0003);
        EXPECT_EQ(g.alarm, 0x0001);
        EXPECT_EQ(g.active, 0x0004);
        EXPECT_EQ(monitor.ExpanderPartitions[0].withDevices, 0x0003);
        monitor.PartitionStateArrays[4][1] = 0x0000;  // one member disarmed
    }
    worker.MergePartitionStates();
    std::lock_guard lock(monitor.mutex);
    EXPECT_EQ(monitor.GlobalPartitions.armed, 0xFFFE);
}

// An answer that comes after its read gave up is dropped before the next request goes out: the next poll
// reads the expander as it is now, never the late answer (which still names the old system).
TEST_F(MonitorTest, ALateAnswerIsNeverTakenAsTheNextPollsOwn) {
    worker.PollStep();
    worker.PollStep();
    ASSERT_EQ(page.statuses.back(), "Norm.  Connected to Ostra 0, device: ''TMEK'', ver.8 ");
    takeWire();
    // The session read's answer comes 150 ms after its request: past the step's 83 ms, and once the next
    // step's same read is on the wire. Meanwhile the expander's system code changes.
    device().withFaults([](sim::FaultPlan& f) {
        f.script = {sim::AnswerFate{false, 150, std::nullopt, {}}};
    });
    worker.PollStep();
    EXPECT_EQ(takeWire(), std::vector<Bytes>{romRead(0x6000, 7)});  // no reply: the step ends there
    device().withState([](sim::ExpanderState& s) { s.setSystemCode(0x5678); });

    worker.PollStep();
    EXPECT_EQ(takeWire().at(0), romRead(0x6000, 7));
    {
        std::lock_guard lock(monitor.mutex);
        EXPECT_EQ(monitor.ConnectedSystemCode, 0x5678);
    }
    EXPECT_FALSE(monitor.LinkOk.load());
    EXPECT_EQ(page.statuses.back(),
              "Wrong system code!  It's connected to Ostra 0 of system 56 instead of system 12");
}

// The expander's state in two generations, each read whole by a good step: a failed read leaves its tables
// with the first generation's bytes, and none may ever hold another read's.
class MonitorGenerations : public MonitorTest {
protected:
    static constexpr std::uint8_t kLevel[3] = {0, 0x11, 0x2A};

    // Distinct memory for each generation of the expander's state.
    static Bytes contents(const StatusRead& r, int generation) {
        if (r.address == 0x0008) return {static_cast<std::uint8_t>(generation == 1 ? 0x00 : 0x20)};
        Bytes bytes(static_cast<std::size_t>(r.count));
        for (int j = 0; j < r.count; ++j)
            bytes[static_cast<std::size_t>(j)] =
                static_cast<std::uint8_t>(r.address * 7 + j * 13 + generation * 101);
        return bytes;
    }
    void fill(int generation) {
        for (const StatusRead& r : kStepStatusReads) {
            if (r.address == 0x0550 || r.address == 0x00C7) continue;  // radio answer; level comes below
            setRam(r.address, contents(r, generation));
        }
        device().withState([&](sim::ExpanderState& s) {
            s.memory.setRom(0x6004, 1);
            s.rssi.setFixed(1, kLevel[generation]);
        });
    }
    // What the tables should hold for a read of the given generation.
    static Bytes expected(const StatusRead& r, int generation) {
        if (r.address == 0x0550) return {};  // a radio answer is taken only as news; nothing to compare
        if (r.address == 0x00C7) return {static_cast<std::uint8_t>(kLevel[generation] & 0x3F)};
        if (r.address == 0x0008) return {static_cast<std::uint8_t>(generation == 1 ? 0 : 1)};
        return contents(r, generation);
    }
    // Steps, at most `limit` of them, until a good one leaves every table with the second generation's bytes;
    // none may ever hold anything but the first's or the second's.
    bool stepsUntilAllNew(int limit) {
        for (int step = 0; step < limit; ++step) {
            worker.PollStep();
            bool allNew = true;
            for (const StatusRead& r : kStepStatusReads) {
                const Bytes now = held(r);
                EXPECT_TRUE(now == expected(r, 1) || now == expected(r, 2)) << std::hex << r.address;
                allNew = allNew && now == expected(r, 2);
            }
            if (allNew && counter() == 0) return true;
        }
        return false;
    }
    // The first generation, read by the login and a good step.
    void startWithFirst() {
        inputs.SyncTime = false;
        setInputs(inputs);
        fill(1);
        worker.PollStep();
        worker.PollStep();
        for (const StatusRead& r : kStepStatusReads)
            ASSERT_EQ(held(r), expected(r, 1)) << std::hex << r.address;
    }
    // What the tables hold for a read.
    Bytes held(const StatusRead& r) {
        std::lock_guard lock(monitor.mutex);
        const auto word = [](std::uint16_t w) {
            return Bytes{static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)};
        };
        const auto bytes = [](const std::uint8_t* p, int n) { return Bytes(p, p + n); };
        for (int k = 0; k < 8; ++k) {
            if (r.address == kStepStatusReads[k].address) return word(monitor.PartitionStateArrays[k][0]);
        }
        switch (r.address) {
            case 0x0086:
                return word(monitor.GlobalActiveWord);
            case 0x00B8: {
                Bytes all;
                for (std::uint16_t w : monitor.ExpanderStatusWords) {
                    const Bytes b = word(w);
                    all.insert(all.end(), b.begin(), b.end());
                }
                return all;
            }
            case 0x00C7:
                return {static_cast<std::uint8_t>(monitor.CurrentLevel)};
            case 0x0890:
                return word(monitor.AddressBypassWord);
            case 0x0671:
                return bytes(monitor.ExpanderLevels[0], 3);
            case 0x0008:
                return {static_cast<std::uint8_t>(monitor.PowerControlBit)};
            case 0x00EE:
                return {static_cast<std::uint8_t>(monitor.CurrentNoise),
                        static_cast<std::uint8_t>(monitor.CurrentTraffic)};
            case 0x05C0: {
                Bytes all = bytes(monitor.AnalogSmoke[0], 32);
                const Bytes t = bytes(monitor.AnalogTemperature[0], 32);
                all.insert(all.end(), t.begin(), t.end());
                return all;
            }
            case 0x03C5:
                return bytes(monitor.ChildLinkAges[0], 3);
            case 0x06D0:
                return bytes(monitor.RoamingTable, 32);
            case 0x0897:
                return {static_cast<std::uint8_t>(monitor.RadioAnswerSequence)};
            default:
                return {};
        }
    }
};

// An answer that comes after its read gave up, at any read of a step and late by anything up to a second,
// is never taken for a later read's answer (many of them have answers of the same length): every table
// holds what it held or its own new bytes. Up to a second answer time-out late, every other read of the step
// takes its own new bytes; later still, the reads whose answers queue behind the late one give up too. Once
// the answers owed have come, a step reads everything whole.
class MonitorLateAnswer : public MonitorGenerations,
                          public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(MonitorLateAnswer, IsNeverTakenForAnotherRead) {
    const auto [late, lateMs] = GetParam();  // the answer's place in the step: 0 and 1 are the session reads
    startWithFirst();
    fill(2);
    device().withFaults([&, late = late, lateMs = lateMs](sim::FaultPlan& f) {
        f.lateAnswersMs = {static_cast<std::uint32_t>(lateMs)};
        f.inject(sim::Fault::Late, 1, late);
    });
    worker.PollStep();
    for (int i = 0; i < static_cast<int>(std::size(kStepStatusReads)); ++i) {
        const StatusRead& r = kStepStatusReads[i];
        const Bytes now = held(r);
        EXPECT_TRUE(now == expected(r, 1) || now == expected(r, 2)) << std::hex << r.address;
        // A late session read ends the step before any status read.
        if (lateMs <= 160) {
            EXPECT_EQ(now, expected(r, late >= 2 && i + 2 != late ? 2 : 1)) << std::hex << r.address;
        }
    }
    // Until the answers owed have come (up to a second of steps), then a step reads everything whole.
    EXPECT_TRUE(stepsUntilAllNew(lateMs / 80 + 2));
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(page.statuses.back(), kNorm);
}

// Each of the 22 answers of a step, past its 83 ms time-out by a little, by nearly another time-out, and
// by up to a second.
INSTANTIATE_TEST_SUITE_P(EveryRead, MonitorLateAnswer,
                         ::testing::Combine(::testing::Range(0, 22), ::testing::Values(90, 160, 400, 1000)));

// An expander that answers everything late once the session is read: no read of the step takes another's
// answer, so every table keeps what it held and the step ends without a good poll; once it answers in time
// the next step reads it whole.
TEST_F(MonitorLateAnswer, EveryAnswerLateLeavesEveryTableAsItWas) {
    startWithFirst();
    fill(2);
    for (const std::uint32_t lateMs : {90u, 120u, 160u, 400u, 1000u}) {
        SCOPED_TRACE(lateMs);
        device().withFaults([&](sim::FaultPlan& f) {
            f.clear();
            f.lateAnswersMs = {lateMs};
            f.inject(sim::Fault::Late, sim::FaultPlan::kAlways, 2);
        });
        worker.PollStep();
        for (const StatusRead& r : kStepStatusReads)
            EXPECT_EQ(held(r), expected(r, 1)) << std::hex << r.address;
    }
    device().withFaults([](sim::FaultPlan& f) { f.clear(); });
    // The answers still owed come first; then a step reads everything whole.
    EXPECT_TRUE(stepsUntilAllNew(1000 / 80 + 2));
    EXPECT_EQ(counter(), 0);
}

// An answer cut at any read of a step (after its first byte, after its status, or short of only its
// checksum) is never taken, nor is anything after it taken for another read: every table holds what it held
// or its own new bytes, and the reads before the cut take theirs. The line is then out of step for a second:
// the reads meanwhile go unsent and count as unanswered, far below "No link with expander !"; then a good
// step reads everything whole and the counter is 0.
class MonitorCutAnswer : public MonitorGenerations,
                         public ::testing::WithParamInterface<std::tuple<int, int>> {
public:
    static constexpr int kAllButTheChecksum = 0;

protected:
    // The answer of the read at `place` in a step: header, N, status, the data and the checksum.
    static std::size_t answerSize(int place) {
        constexpr int kSessionReads[] = {7, 5};  // ROM 0x6000, RAM 0x004C
        const int count = place < 2 ? kSessionReads[place] : kStepStatusReads[place - 2].count;
        return static_cast<std::size_t>(count) + 4;
    }
};

TEST_P(MonitorCutAnswer, IsNeverTakenAndTheLineRecovers) {
    const auto [place, kept] = GetParam();  // the answer's place in the step: 0 and 1 are the session reads
    startWithFirst();
    fill(2);
    device().withFaults([&, place = place, kept = kept](sim::FaultPlan& f) {
        f.cutBytes = kept == kAllButTheChecksum ? answerSize(place) - 1 : static_cast<std::size_t>(kept);
        f.inject(sim::Fault::Cut, 1, place);
    });
    worker.PollStep();
    for (int i = 0; i < static_cast<int>(std::size(kStepStatusReads)); ++i) {
        const StatusRead& r = kStepStatusReads[i];
        const Bytes now = held(r);
        if (i + 2 < place) {
            EXPECT_EQ(now, expected(r, 2)) << std::hex << r.address;
        } else if (i + 2 == place) {
            EXPECT_EQ(now, expected(r, 1)) << std::hex << r.address;
        } else {
            EXPECT_TRUE(now == expected(r, 1) || now == expected(r, 2)) << std::hex << r.address;
        }
    }
    // A second of steps whose reads go unsent (each as long as an unanswered read), then a good one.
    EXPECT_TRUE(stepsUntilAllNew(kExpanderLateLimitMs / 80 + 2));
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(page.statuses.back(), kNorm);
    for (const std::string& status : page.statuses) EXPECT_NE(status, kNoLink);
}

// Each of the 22 answers of a step, cut after its header byte, after its status, and short of its checksum.
INSTANTIATE_TEST_SUITE_P(EveryRead, MonitorCutAnswer,
                         ::testing::Combine(::testing::Range(0, 22),
                                            ::testing::Values(1, 3, MonitorCutAnswer::kAllButTheChecksum)));

// An expander that cuts every answer once the session is read, wherever it cuts: no read takes another's
// bytes, so every table keeps what it held, and no step is good; once it answers whole, a good step reads
// everything.
TEST_F(MonitorCutAnswer, EveryAnswerCutLeavesEveryTableAsItWas) {
    startWithFirst();
    fill(2);
    const std::size_t normShown = page.statuses.size();
    for (const std::size_t kept : {1u, 3u, 4u}) {
        SCOPED_TRACE(kept);
        device().withFaults([&](sim::FaultPlan& f) {
            f.clear();
            f.cutBytes = kept;
            f.inject(sim::Fault::Cut, sim::FaultPlan::kAlways, 2);
        });
        clock.sleep(kExpanderLateLimitMs + 200);  // the line falls quiet after the cuts before
        takeWire();
        for (int step = 0; step < 4; ++step) {
            worker.PollStep();
            for (const StatusRead& r : kStepStatusReads)
                EXPECT_EQ(held(r), expected(r, 1)) << std::hex << r.address;
            // The first step reads the session and meets the first cut.
            if (step == 0) {
                EXPECT_GE(takeWire().size(), 3u);
            }
        }
    }
    for (std::size_t i = normShown; i < page.statuses.size(); ++i) EXPECT_NE(page.statuses[i], kNorm);
    device().withFaults([](sim::FaultPlan& f) { f.clear(); });
    EXPECT_TRUE(stepsUntilAllNew(kExpanderLateLimitMs / 80 + 2));
    EXPECT_EQ(counter(), 0);
}

// Status answers that lose their checksum (the line lost mid-answer) leave the tables as they were: a
// poll whose every read is cut ends the step, and what came of each answer is never taken. After the first
// cut the line is out of step: the reads go unsent until it has been quiet a second, and then are cut too.
TEST_F(MonitorTest, CutStatusAnswersLeaveTheTablesAsTheyWere) {
    setRam(0x0380, {0x03, 0x00});  // armed
    device().withState([](sim::ExpanderState& s) {
        s.memory.setRom(0x6004, 1);  // the level register reads 0x2A on channel code 1
        s.rssi.setFixed(1, 0x2A);
    });
    setRam(0x0008, {0x20});        // power control
    setRam(0x00EE, {0x11, 0x22});  // noise, traffic
    setRam(0x05C0, Bytes(64, 0x33));
    worker.PollStep();
    // The reads of a step from `from` on, in their order, `count` of them.
    const auto reads = [](std::size_t from, std::size_t count) {
        std::vector<Bytes> frames{romRead(0x6000, 7), ramRead(0x004C, 5)};
        for (const StatusRead& r : kStepStatusReads) frames.push_back(ramRead(r.address, r.count));
        return std::vector<Bytes>(frames.begin() + static_cast<std::ptrdiff_t>(from),
                                  frames.begin() + static_cast<std::ptrdiff_t>(from + count));
    };
    // A step with every answer from the `after`th on cut, on a line that has been quiet for a second; true
    // when its frames are the step's reads up to the first cut one, then some of the reads after it.
    const auto cutFrom = [&](std::size_t after, std::size_t readsAfter) {
        clock.sleep(kExpanderLateLimitMs + 200);
        takeWire();
        device().withFaults([&](sim::FaultPlan& f) {
            f.clear();
            f.cutBytes = 4;  // header, N, status and one data byte: a 1-byte read lacks only its checksum
            f.inject(sim::Fault::Cut, sim::FaultPlan::kAlways, static_cast<int>(after));
        });
        worker.PollStep();
        const std::vector<Bytes> frames = takeWire();
        if (frames.size() <= after || frames.size() >= after + readsAfter) return false;
        if (!std::equal(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(after + 1),
                        reads(0, after + 1).begin()))
            return false;
        const std::vector<Bytes> later = reads(after + 1, readsAfter - 1);
        return std::ranges::all_of(frames.begin() + static_cast<std::ptrdiff_t>(after + 1), frames.end(),
                                   [&](const Bytes& f) { return std::ranges::count(later, f) == 1; });
    };

    // After the two session reads every partition read is cut: the step ends with them.
    EXPECT_TRUE(cutFrom(2, 12));
    {
        std::lock_guard lock(monitor.mutex);
        EXPECT_EQ(monitor.PartitionStateArrays[4][0], 0);
        EXPECT_EQ(monitor.CurrentLevel, 0xFF);
        EXPECT_EQ(monitor.PowerControlBit, 0);
    }
    // Then the partitions come whole and every link-quality read is cut.
    EXPECT_TRUE(cutFrom(14, 8));
    std::lock_guard lock(monitor.mutex);
    EXPECT_EQ(monitor.PartitionStateArrays[4][0], 0x0003);
    EXPECT_EQ(monitor.CurrentLevel, 0x2A);
    EXPECT_EQ(monitor.PowerControlBit, 0);
    EXPECT_EQ(monitor.CurrentNoise, 0);
    EXPECT_EQ(monitor.CurrentTraffic, 0);
    EXPECT_EQ(monitor.AnalogSmoke[0][0], 0);
}

// An event record whose answer is cut at any byte, then met by silence or by the line going down, gives
// no line and no sound and keeps the index; after silence, once the line has been quiet a second (the steps
// meanwhile send nothing), a step reads the record whole. A line lost mid-answer leaves the port closed, as
// an unplugged adapter does.
class MonitorCutRecord : public MonitorTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(MonitorCutRecord, IsNeverTaken) {
    const auto [kept, hangUp] = GetParam();
    setRam(0x0050, {37});
    worker.PollStep();
    worker.PollStep();
    device().withState([](sim::ExpanderState& s) {
        s.memory.writeRom(0x6928, Bytes{0x10, 0x85, 0x05, 0x01, 0x00, 0x0B, 0x8A, 0x07});
        s.memory.setRam(0x0050, 38);
    });
    takeWire();
    device().withFaults([&, kept = kept, hangUp = hangUp](sim::FaultPlan& f) {
        f.cutBytes = static_cast<std::size_t>(kept);
        f.cutHangsUp = hangUp;
        f.inject(sim::Fault::Cut, 1, 2);  // the session reads pass, the record's answer is cut
    });
    worker.PollStep();
    const auto frames = takeWire();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2], romRead(0x6928, 8));
    EXPECT_TRUE(page.lines.empty());
    EXPECT_TRUE(page.sounds.empty());
    EXPECT_EQ(monitor.LastReadIndex, 37);
    EXPECT_EQ(port.IsOpen(), !hangUp);
    EXPECT_TRUE(worker.exchangeOn());
    if (hangUp) return;

    std::vector<Bytes> sent;
    for (int step = 0; step < 20 && sent.empty(); ++step) {
        worker.PollStep();
        sent = takeWire();
        if (sent.empty()) {
            EXPECT_TRUE(page.lines.empty());
        }
    }
    ASSERT_EQ(sent.size(), 3u + std::size(kStepStatusReads));
    EXPECT_EQ(sent[2], romRead(0x6928, 8));
    ASSERT_EQ(page.lines.size(), 2u);
    EXPECT_EQ(page.lines[0].record, (LogEvent{0x10, 0x85, 0x01, 0x01, 0x00, 0x0B, 0x8A, 0x07}));
    EXPECT_EQ(page.sounds, std::vector<int>{kSoundAlarm});
    EXPECT_EQ(monitor.LastReadIndex, 38);
}

// The record's answer is AD 08 80, eight record bytes and the checksum: 12 bytes.
INSTANTIATE_TEST_SUITE_P(EveryByte, MonitorCutRecord,
                         ::testing::Combine(::testing::Range(1, 12), ::testing::Bool()));

}  // namespace
}  // namespace vessari::test
