// The expander link end to end through a pty: open, transactions, exchanges and their messages.
#include <array>
#include <chrono>
#include <thread>
#include <vector>

#include "core/link/link_protocol.h"
#include "tests/core/link/link_fixture.h"
#include "tests/sim/answer_fates.h"
#include "tests/sim/lookalike_data.h"
#include "tests/support/fake_serial_devices.h"
#include "tests/support/serial_reasons.h"

namespace vessari::test {
namespace {

const Bytes kPollRequest{EXP_CMD_READ_RAM, 0x00, 0x00, 0x01};

// A missing port, the user not in the device's group, another program on the port, the adapter unplugged:
// the message names the port, keeps its text and says why.
TEST(CComPortOpen, TheMessageNamesThePortAndAddsTheSystemsReason) {
    const std::string text = "!\nThe resource might be used by another program.\n";
    const struct {
        std::string path;
        std::string name;
        int error;  // 0: the system's own open
        std::string text;
    } cases[] = {
        {"/dev/vessari-no-such-port", "COM7", 0, "Can't find COM7" + text + kReasonMissing},
        {"ttyUSB0", "ttyUSB0", EACCES, "Can't find ttyUSB0" + text + kReasonDialout},
        {"ttyUSB0", "ttyUSB0", EBUSY, "Can't find ttyUSB0" + text + kReasonBusy},
        {"ttyUSB0", "ttyUSB0", ENOENT, "Can't find ttyUSB0" + text + kReasonMissing},
    };
    for (const auto& c : cases) {
        VirtualClock clock;
        ScriptedMessages messages;
        ProgramSettings settings{};
        ResetProgramSettings(settings);
        setFieldText(settings.PortPath, sizeof settings.PortPath, c.path);
        setFieldText(settings.PortName, sizeof settings.PortName, c.name);
        MonitorState monitor;
        FakeSerialDevices devices(c.error, "dialout");
        CComPort port(clock, messages, settings, monitor, devices);

        EXPECT_EQ(port.Open(), kOpenFailed) << c.error;
        EXPECT_FALSE(port.IsOpen());
        const auto shown = messages.shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].caption, "Error");
        EXPECT_EQ(shown[0].icon, MsgIcon::Error);
    }
}

// Memory holding bytes that look like their own answer's start (AD 04 80 AD 04 80 01 01 for a 4-byte read):
// every read takes them whole at its first try, with no message. The frame check alone takes such answers.
TEST_F(LinkTest, AReadTakesDataThatRepeatTheirOwnAnswersStart) {
    loginDirectly();
    EXPECT_EQ(CheckLinkAnswer(Bytes{0xAD, 0x04, 0x80, 0xAD, 0x04, 0x80, 0x01, 0x01}, LINK_HDR_EXPANDER),
              kTransactOk);
    for (const std::size_t size : {std::size_t{4}, std::size_t{64}}) {
        Bytes out(size + 1);
        const Bytes request{EXP_CMD_READ_ROM, 0x60, 0x00, static_cast<std::uint8_t>(size)};
        const int expected = static_cast<int>(size + 1);
        ASSERT_EQ(port.ExchangeDefault(kExchangeTries, request, out, expected, kExchangeDelayMs), kLinkOk);
        const std::uint8_t status = out[0];
        for (const auto& row : lookalikeData({0xAD, static_cast<std::uint8_t>(size), status}, size)) {
            SCOPED_TRACE(testing::Message() << size << " bytes, " << row.what);
            device().withState([&](sim::ExpanderState& s) {
                for (std::size_t i = 0; i < size; ++i)
                    s.memory.setRom(static_cast<std::uint32_t>(kRomStart + i), row.data[i]);
            });
            device().clearRequests();
            std::fill(out.begin(), out.end(), 0);
            EXPECT_EQ(port.ExchangeDefault(kExchangeTries, request, out, expected, kExchangeDelayMs),
                      kLinkOk);
            EXPECT_EQ(Bytes(out.begin() + 1, out.end()), row.data);
            EXPECT_EQ(wire().size(), 1u);
        }
    }
    EXPECT_TRUE(messages.texts().empty());
}

// A 64-byte block whose data look like their own answer's start (or not), read late, and a 4-byte block
// behind it read in time.
class LookalikeReadTest : public LinkTest {
protected:
    static constexpr std::size_t kSize = 64;
    void SetUp() override {
        LinkTest::SetUp();
        loginDirectly();
        device().withState([](sim::ExpanderState& s) {
            for (std::uint32_t i = 0; i < 4; ++i)
                s.memory.setRom(0x6100 + i, static_cast<std::uint8_t>(0x51 + i));
        });
    }
    // Data unlike an answer's start, then each kind of lookalike data (lookalike_data.h).
    std::vector<LookalikeData> rows() {
        Bytes first(kSize + 1);
        int received = 0;
        EXPECT_EQ(port.TransactDefault(kRequest, first, kSize + 1, received), kTransactOk);
        auto rows = lookalikeData({0xAD, kSize, first[0]}, kSize);  // the status carries the device mode
        Bytes plain(kSize);
        for (std::size_t i = 0; i < kSize; ++i) plain[i] = static_cast<std::uint8_t>(i * 5 + 1);
        rows.insert(rows.begin(), {"data unlike the answer's start", plain});
        return rows;
    }
    void holdInBlock(const Bytes& data) {
        device().withState([&](sim::ExpanderState& s) {
            for (std::size_t i = 0; i < kSize; ++i)
                s.memory.setRom(static_cast<std::uint32_t>(kRomStart + i), data[i]);
        });
    }
    // The block behind, read by `exchange` (an Exchange or a single Transact): whether it was taken.
    template <class Read>
    bool readNext(Read exchange) {
        Bytes out(5);
        if (!exchange(kNext, out)) return false;
        EXPECT_EQ(Bytes(out.begin() + 1, out.end()), (Bytes{0x51, 0x52, 0x53, 0x54}));
        return true;
    }
    const Bytes kRequest{EXP_CMD_READ_ROM, 0x60, 0x00, kSize};
    const Bytes kNext{EXP_CMD_READ_ROM, 0x61, 0x00, 4};
};

// The first try's answer late by 0 to 1000 ms and the later tries' answered behind it: an answer that comes
// while later tries are owed too may be two answers spliced at a cut, so it is not taken; the exchange's next
// try waits until the line has fallen quiet and is then the only one owed, which proves its answer. Every
// read is taken with its own bytes while a try is left for that (the first answer less than about 930 ms
// late: ten tries take a second), never another's, and the next exchange reads its own block.
TEST_F(LookalikeReadTest, ALateReadOfDataThatRepeatTheirOwnAnswersStartIsTakenWhileATryIsLeft) {
    const auto exchange = [this](const Bytes& request, Bytes& out) {
        return port.ExchangeDefault(kExchangeTries, request, out, static_cast<int>(out.size()),
                                    kExchangeDelayMs) == kLinkOk;
    };
    for (const auto& row : rows()) {
        holdInBlock(row.data);
        for (std::uint32_t late = 0; late <= 1000; late += 10) {
            SCOPED_TRACE(testing::Message() << row.what << ", " << late << " ms late");
            device().withFaults([&](sim::FaultPlan& f) { f.script = {test::lateBy(late)}; });
            Bytes out(kSize + 1);
            const bool taken = exchange(kRequest, out);
            EXPECT_TRUE(taken || late >= 930);
            if (taken) {
                EXPECT_EQ(Bytes(out.begin() + 1, out.end()), row.data);
            }
            EXPECT_TRUE(readNext(exchange));
        }
    }
}

// As the monitoring reads, one try a request: the read answered 0 to 1000 ms late, then the block behind it
// answered in time (behind the late answer: the device answers in turn, so it fails when the late answer is
// later than its time-out allows). Over the range every read taken holds its own bytes. The read itself is
// taken as often as with data unlike an answer's start (when it comes in time it is the only answer owed);
// the block behind it fails when the late answer came while it was owed too, as that answer may be two
// answers spliced and the line must fall quiet before it is trusted again.
TEST_F(LookalikeReadTest, SingleTryReadsOfDataThatRepeatTheirStartAreNeverTakenForAnothersAnswer) {
    const auto transact = [this](const Bytes& request, Bytes& out) {
        int received = 0;
        return port.TransactDefault(request, out, static_cast<int>(out.size()), received) == kTransactOk;
    };
    int plainTaken = -1;
    int plainNextTaken = -1;
    for (const auto& row : rows()) {
        SCOPED_TRACE(row.what);
        holdInBlock(row.data);
        int taken = 0;
        int nextTaken = 0;
        for (std::uint32_t late = 0; late <= 1000; late += 10) {
            SCOPED_TRACE(testing::Message() << late << " ms late");
            device().withFaults([&](sim::FaultPlan& f) { f.script = {test::lateBy(late)}; });
            Bytes out(kSize + 1);
            if (transact(kRequest, out)) {
                EXPECT_EQ(Bytes(out.begin() + 1, out.end()), row.data);
                ++taken;
            }
            nextTaken += readNext(transact);
        }
        if (plainTaken < 0) {
            plainTaken = taken;
            plainNextTaken = nextTaken;
        }
        EXPECT_EQ(taken, plainTaken);
        // The late answers that came while the block behind was owed: a few tens of ms of the range.
        EXPECT_GE(nextTaken, plainNextTaken - 10);
    }
    EXPECT_GE(plainTaken, 8);  // whenever the answer came within its time-out
}

TEST_F(LinkTest, OpenPortStaysOpenUntilMarkedClosedThenSwitches) {
    setFieldText(settings.PortPath, sizeof settings.PortPath, "/dev/vessari-no-such-port");
    EXPECT_EQ(port.Open(), kOpenOk);  // still the old port
    EXPECT_TRUE(messages.texts().empty());

    port.MarkClosed();
    EXPECT_EQ(port.Open(), kOpenFailed);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{
                  std::string("Can't find COM3!\nThe resource might be used by another program.\n") +
                  kReasonMissing});
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(LinkTest, PortHeldByOneLinkIsRefusedToAnother) {
    MonitorState otherMonitor;
    CComPort other(clock, messages, settings, otherMonitor);
    EXPECT_EQ(other.Open(), kOpenFailed);
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(other.Open(), kOpenOk);
}

TEST_F(LinkTest, TransactCopiesNoMoreThanTheAnswerHolds) {
    loginDirectly();
    device().withState([](sim::ExpanderState& s) { s.memory.setRam(0, 0x5C); });
    Bytes out(10, 0xEE);
    int received = 0;
    EXPECT_EQ(port.TransactDefault(kPollRequest, out, 10, received), kTransactOk);
    EXPECT_EQ(received, 2);
    EXPECT_EQ(out, (Bytes{0x80, 0x5C, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST_F(LinkTest, RequestsNoFrameCanCarryAreNotSent) {
    Bytes out(2);
    int received = 0;
    EXPECT_EQ(port.TransactDefault(Bytes{}, out, 2, received), kTransactNoAnswer);
    EXPECT_EQ(port.TransactDefault(Bytes(254, 0x02), out, 2, received), kTransactNoAnswer);
    EXPECT_TRUE(wire().empty());

    // The longest request: a RAM write of 250 bytes.
    EXPECT_EQ(port.TransactDefault(Bytes(253, 0x02), out, 1, received), kTransactOk);
    const auto frames = wire();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size(), 256u);
    EXPECT_EQ(frames[0][1], 0xFC);
}

// Every broken answer has its result; the next exchange takes its own answer, never what the broken one
// left or still owes. (After silence the first answer to come is counted as the silent request's, late: the
// exchange takes the answer to its next try.)
TEST_F(LinkTest, BrokenAnswersGiveTheirTransactionResults) {
    struct Case {
        sim::Fault fault;
        int result;
    };
    const Case cases[] = {
        {sim::Fault::Silence, kTransactNoAnswer},    {sim::Fault::WrongHeader, kTransactBadHeader},
        {sim::Fault::TooLongN, kTransactBadHeader},  {sim::Fault::BrokenChecksum, kTransactBadChecksum},
        {sim::Fault::SlowAnswer, kTransactNoAnswer},
    };
    loginDirectly();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        device().injectFault(c.fault, 1);
        Bytes out(2);
        int received = 0;
        const auto before = clock.now();
        EXPECT_EQ(port.TransactDefault(kPollRequest, out, 2, received), c.result);
        if (c.result == kTransactBadHeader) {
            EXPECT_GE(clock.now() - before, 10u);
        }
        sim.drain();  // a late answer lands now

        device().withState([](sim::ExpanderState& s) { s.memory.setRam(0, 0x77); });
        EXPECT_EQ(port.ExchangeDefault(kExchangeTries, kPollRequest, out, 2, kExchangeDelayMs), kLinkOk);
        EXPECT_EQ(out, (Bytes{0x80, 0x77}));
        device().withState([](sim::ExpanderState& s) { s.memory.setRam(0, 0x00); });
    }
    EXPECT_TRUE(messages.texts().empty());
}

// An answer cut at any byte, followed by silence or by the line going down, is never an answer: fewer than
// three bytes is no answer, more is a short one, and nothing reaches the caller. A line lost mid-answer
// leaves the port closed, as an unplugged adapter does.
TEST(CComPortCutAnswers, AnAnswerCutAtAnyByteIsNeverTaken) {
    // A read of 4 RAM bytes is answered AD 04 80 01 02 03 04 CS: 8 bytes.
    const Bytes request{EXP_CMD_READ_RAM, 0x00, 0x10, 0x04};
    constexpr std::size_t kWhole = 8;
    for (const bool hangUp : {false, true}) {
        for (std::size_t kept = 1; kept < kWhole; ++kept) {
            SCOPED_TRACE(testing::Message()
                         << "kept " << kept << (hangUp ? ", then hang-up" : ", then silence"));
            VirtualClock clock;
            ScriptedMessages messages;
            ProgramSettings settings{};
            ResetProgramSettings(settings);
            MonitorState monitor;
            sim::SimulatedExpander sim{clock};
            ASSERT_TRUE(sim.ok());
            setFieldText(settings.PortPath, sizeof settings.PortPath, sim.portPath());
            setFieldText(settings.PortName, sizeof settings.PortName, "COM3");
            FakeSerialDevices devices;
            CComPort port{clock, messages, settings, monitor, devices};
            ASSERT_EQ(port.Open(), kOpenOk);
            sim.device().withState([](sim::ExpanderState& s) {
                s.loggedIn = true;
                for (std::uint8_t i = 0; i < 4; ++i) s.memory.setRam(0x10 + i, i + 1);
            });
            sim.device().withFaults([&](sim::FaultPlan& f) {
                f.cutBytes = kept;
                f.cutHangsUp = hangUp;
                f.inject(sim::Fault::Cut, 1);
            });

            Bytes out(5, 0xEE);
            int received = -7;
            const int result = port.TransactDefault(request, out, 5, received);
            EXPECT_EQ(result, kept < 3 ? kTransactNoAnswer : kTransactShort);
            EXPECT_EQ(out, Bytes(5, 0xEE));
            EXPECT_EQ(received, -7);
            EXPECT_EQ(port.IsOpen(), !hangUp);
            if (hangUp) continue;

            // What was cut is gone; the next answer is whole and is the next request's own.
            EXPECT_EQ(port.TransactDefault(request, out, 5, received), kTransactOk);
            EXPECT_EQ(out, (Bytes{0x80, 0x01, 0x02, 0x03, 0x04}));
            EXPECT_EQ(received, 5);
        }
    }
}

// An exchange whose every answer is cut fails after its tries, as a silent device does; one cut answer is
// tried again and the whole one is taken.
TEST_F(LinkTest, CutAnswersAreTriedAgainAndNeverTaken) {
    loginDirectly();
    device().withState([](sim::ExpanderState& s) { s.memory.setRam(0x4C, 0x18); });
    const Bytes request{EXP_CMD_READ_RAM, 0x00, 0x4C, 0x01};

    device().injectFault(sim::Fault::Cut);
    Bytes out(2, 0xEE);
    EXPECT_EQ(port.ExchangeDefault(kExchangeTries, request, out, 2, kExchangeDelayMs), kLinkNoResponse);
    EXPECT_EQ(out, (Bytes{0xEE, 0xEE}));
    EXPECT_EQ(wire().size(), 10u);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from device!"});

    messages.clear();
    device().clearRequests();
    device().withFaults([](sim::FaultPlan& f) { f.clear(); });
    device().injectFault(sim::Fault::Cut, 1);
    EXPECT_EQ(port.ExchangeDefault(kExchangeTries, request, out, 2, kExchangeDelayMs), kLinkOk);
    EXPECT_EQ(out, (Bytes{0x80, 0x18}));
    EXPECT_EQ(wire().size(), 2u);
    EXPECT_TRUE(messages.texts().empty());
}

// An answer that comes after its try gave up is never taken for another request's: whether it lands
// before the next try, in it, or after it, and whether that try's own answer is prompt or slow, each of
// two reads of the same length gets its own bytes.
TEST_F(LinkTest, LateAnswersAreNeverTakenForTheNextExchange) {
    loginDirectly();
    device().withState([](sim::ExpanderState& s) {
        s.memory.writeRam(0x0710, Bytes{0x11, 0x12, 0x13, 0x14});
        s.memory.writeRam(0x0720, Bytes{0x21, 0x22, 0x23, 0x24});
    });
    const Bytes first{EXP_CMD_READ_RAM, 0x07, 0x10, 0x04};
    const Bytes second{EXP_CMD_READ_RAM, 0x07, 0x20, 0x04};
    const std::uint32_t lateness[] = {84, 100, 120, 160, 166};
    for (const std::uint32_t late : lateness) {
        for (const std::uint32_t nextTry : {0u, 40u}) {
            SCOPED_TRACE(testing::Message() << late << " ms late, the next try's answer after " << nextTry);
            device().clearRequests();
            device().withFaults([&](sim::FaultPlan& f) {
                f.clear();
                f.lateAnswersMs = nextTry > 0 ? std::vector<std::uint32_t>{late, nextTry} : std::vector{late};
                f.inject(sim::Fault::Late, nextTry > 0 ? 2 : 1);
            });
            Bytes out(5, 0xEE);
            EXPECT_EQ(port.ExchangeDefault(kExchangeTries, first, out, 5, kExchangeDelayMs), kLinkOk);
            EXPECT_EQ(out, (Bytes{0x80, 0x11, 0x12, 0x13, 0x14}));
            EXPECT_GE(wire().size(), 2u);  // the late try was asked again
            out.assign(5, 0xEE);
            EXPECT_EQ(port.ExchangeDefault(kExchangeTries, second, out, 5, kExchangeDelayMs), kLinkOk);
            EXPECT_EQ(out, (Bytes{0x80, 0x21, 0x22, 0x23, 0x24}));
        }
    }

    // A device that answers everything 120 ms late: a retry takes the answer to the same request's
    // earlier try, and the answer to the retry itself never reaches the next exchange.
    device().withFaults([](sim::FaultPlan& f) {
        f.clear();
        f.lateAnswersMs = {120};
        f.inject(sim::Fault::Late);
    });
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Bytes out(5, 0xEE);
        EXPECT_EQ(port.ExchangeDefault(kExchangeTries, first, out, 5, kExchangeDelayMs), kLinkOk);
        EXPECT_EQ(out, (Bytes{0x80, 0x11, 0x12, 0x13, 0x14}));
        out.assign(5, 0xEE);
        EXPECT_EQ(port.ExchangeDefault(kExchangeTries, second, out, 5, kExchangeDelayMs), kLinkOk);
        EXPECT_EQ(out, (Bytes{0x80, 0x21, 0x22, 0x23, 0x24}));
    }
    EXPECT_TRUE(messages.texts().empty());
}

// Each try's read time-out (3 x 1 ms + 80 ms) passes on the virtual clock, whatever real time the ten
// tries take on a busy machine (the port's own test shows that such a wait takes no real time).
TEST_F(LinkTest, SilentExpanderOnTheVirtualClockEndsWithoutRealWaiting) {
    constexpr int kTries = 10;
    device().injectFault(sim::Fault::Silence);
    Bytes out(1);
    const auto virtualStart = clock.now();
    EXPECT_EQ(port.ExchangeDefault(kTries, Bytes{EXP_CMD_END_SESSION}, out, 1, kExchangeDelayMs),
              kLinkNoResponse);
    EXPECT_EQ(wire().size(), static_cast<std::size_t>(kTries));
    EXPECT_GE(clock.now() - virtualStart, kTries * (83u + kExchangeDelayMs));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from device!"});
}

TEST_F(LinkTest, NoTriesMeansNoResponseWithoutTraffic) {
    Bytes out(1);
    EXPECT_EQ(port.ExchangeDefault(0, Bytes{EXP_CMD_END_SESSION}, out, 1, kExchangeDelayMs), kLinkNoResponse);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from device!"});
    EXPECT_TRUE(wire().empty());
}

// The answer's status decides; a refusal of the expected length ends at once, everything else is
// retried up to the tries given.
TEST_F(LinkTest, ExchangeStatusesGiveTheirResultsAndMessages) {
    struct Case {
        std::uint8_t status;
        int readCount;  // 0: a one-byte status answer is expected; k: a read of k bytes
        int result;
        const char* text;
        MsgIcon icon;
        std::size_t frames;
    };
    const Case cases[] = {
        {0x10, 0, kLinkChecksum, "Checksum error!", MsgIcon::Error, 10},
        {0x20, 0, kLinkLoginPause, "Pause between system entry attempts is not over yet (8 sec)!",
         MsgIcon::Error, 10},
        {0x42, 0, kLinkDenied, "Wrong access password (or operation parameters)!", MsgIcon::Error, 1},
        {0x40, 2, kLinkDenied, "Wrong access password (or operation parameters)!", MsgIcon::Error, 10},
        {0x30, 0, kLinkOtherStatus,
         "Program error ''Device responded: 0x30 (together with the title and CS)''", MsgIcon::None, 10},
        {0x00, 0, kLinkOtherStatus, "Program error ''Device responded: 00 (together with the title and CS)''",
         MsgIcon::None, 10},
        // Accepted but short of the bytes asked for: never a success.
        {0x80, 2, kLinkNoResponse, "No response from device!", MsgIcon::Error, 10},
    };
    for (const auto& c : cases) {
        messages.clear();
        device().clearRequests();
        device().withFaults([&](sim::FaultPlan& f) {
            f.statusAnswer = c.status;
            f.inject(sim::Fault::StatusAnswer);
        });
        const Bytes request =
            c.readCount == 0 ? Bytes{EXP_CMD_END_SESSION}
                             : Bytes{EXP_CMD_READ_RAM, 0x00, 0x4C, static_cast<std::uint8_t>(c.readCount)};
        Bytes out(static_cast<std::size_t>(c.readCount + 1), 0xEE);
        const int result =
            port.ExchangeDefault(kExchangeTries, request, out, c.readCount + 1, kExchangeDelayMs);
        EXPECT_EQ(result, c.result) << std::hex << int(c.status);
        const auto shown = messages.shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].caption, "Link error");
        EXPECT_EQ(shown[0].icon, c.icon);
        EXPECT_EQ(wire().size(), c.frames) << std::hex << int(c.status);
    }
    device().withFaults([](sim::FaultPlan& f) { f.clear(); });
}

TEST_F(LinkTest, AcceptedAnswerSetsTheDeviceModeAndFillsTheOutput) {
    loginDirectly();
    device().withState([](sim::ExpanderState& s) {
        s.mode = 5;
        s.setIdentity(0x25);
    });
    Bytes out(2);
    EXPECT_EQ(port.ExchangeDefault(kExchangeTries, Bytes{EXP_CMD_READ_RAM, 0x00, 0x4C, 0x01}, out, 2,
                                   kExchangeDelayMs),
              kLinkOk);
    EXPECT_EQ(out, (Bytes{0x8A, 0x25}));
    EXPECT_EQ(port.DeviceMode(), 5);
    EXPECT_EQ(monitor.DeviceMode.load(), 5);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(LinkTest, TenBusyAnswersWaitByDeviceModeThenGiveUp) {
    struct Case {
        int mode;
        std::uint64_t waitMs;
    };
    for (const Case c : {Case{0, 100}, Case{1, 400}, Case{2, 100}, Case{6, 400}}) {
        messages.clear();
        device().clearRequests();
        device().withState([&](sim::ExpanderState& s) { s.mode = c.mode; });
        device().injectFault(sim::Fault::Busy, 10);
        const auto before = clock.now();
        Bytes out(1);
        EXPECT_EQ(port.ExchangeDefault(kExchangeTries, Bytes{EXP_CMD_END_SESSION}, out, 1, kExchangeDelayMs),
                  kLinkBusy);
        const auto elapsed = clock.now() - before;
        EXPECT_GE(elapsed, 10 * c.waitMs) << "mode " << c.mode;
        EXPECT_LT(elapsed, 10 * c.waitMs + 100) << "mode " << c.mode;
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Device is busy. Repeat request later!"});
        EXPECT_EQ(wire().size(), 10u);
    }
}

TEST_F(LinkTest, BusyThenAcceptedSucceeds) {
    loginDirectly();
    device().injectFault(sim::Fault::Busy, 3);
    Bytes out(1);
    EXPECT_EQ(port.ExchangeDefault(kExchangeTries, Bytes{EXP_CMD_END_SESSION}, out, 1, kExchangeDelayMs),
              kLinkOk);
    EXPECT_EQ(out[0], 0x80);
    EXPECT_EQ(wire().size(), 4u);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(LinkTest, TooLongAnswersAreNeverTakenAndEndInNoResponse) {
    loginDirectly();
    device().injectFault(sim::Fault::TooLongN);
    Bytes out(2);
    EXPECT_EQ(port.ExchangeDefault(kExchangeTries, kPollRequest, out, 2, kExchangeDelayMs), kLinkNoResponse);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from device!"});
    EXPECT_EQ(wire().size(), 10u);
    device().withFaults([](sim::FaultPlan& f) { f.clear(); });
}

// The monitoring worker and the GUI thread may both talk; frames never mix on the line.
// After an answer cut short the next request first waits for the line to settle (about a second). The wait
// hook is asked through that wait and between tries, on the thread that set it only: the monitoring worker's
// exchanges never run a window's queue. A hook that says stop ends the wait unsent and the exchange's tries,
// as cancelled and without a message.
TEST_F(LinkTest, TheWaitHookRunsOnItsOwnThreadThroughEveryWaitAndStopsThem) {
    loginDirectly();
    device().withState([](sim::ExpanderState& s) {
        s.memory.setRam(0x10, 0x11);
        s.memory.setRam(0x20, 0x22);
    });
    const Bytes first{EXP_CMD_READ_RAM, 0x00, 0x10, 0x01};
    const Bytes second{EXP_CMD_READ_RAM, 0x00, 0x20, 0x01};
    int calls = 0;
    bool stop = false;
    CComPort::WaitHookScope hook(port, [&] {
        ++calls;
        return !stop;
    });
    // Cut once, then answered; the second request waits for the cut answer's debt, then is answered.
    const auto cutThenSecond = [&] {
        device().injectFault(sim::Fault::Cut, 1);
        Bytes out(2);
        EXPECT_EQ(port.ExchangeDefault(kExchangeTries, first, out, 2, kExchangeDelayMs), kLinkOk);
        EXPECT_EQ(out, (Bytes{0x80, 0x11}));
        const auto start = clock.now();
        const int result = port.ExchangeDefault(kExchangeTries, second, out, 2, kExchangeDelayMs);
        return std::pair{result, clock.now() - start};
    };

    std::thread worker([&] {
        const auto [result, took] = cutThenSecond();
        EXPECT_EQ(result, kLinkOk);
        EXPECT_GE(took, 1000u);  // the wait for the cut answer's debt was there to be heard
    });
    worker.join();
    EXPECT_EQ(calls, 0);

    const auto [result, took] = cutThenSecond();
    EXPECT_EQ(result, kLinkOk);
    EXPECT_GE(took, 1000u);
    // After the try that was cut, and every 50 ms of the wait.
    EXPECT_GE(calls, static_cast<int>(took / SerialPort::kWaitSliceMs) / 2);

    // Stopped in the wait: the second request never goes out, and its tries end at once.
    device().injectFault(sim::Fault::Cut, 1);
    Bytes out(2);
    EXPECT_EQ(port.ExchangeDefault(kExchangeTries, first, out, 2, kExchangeDelayMs), kLinkOk);
    calls = 0;
    stop = true;
    device().clearRequests();
    const auto start = clock.now();
    EXPECT_EQ(port.ExchangeDefault(kExchangeTries, second, out, 2, kExchangeDelayMs), kLinkCancelled);
    EXPECT_LE(clock.now() - start, 2 * SerialPort::kWaitSliceMs);
    EXPECT_EQ(calls, 1);  // the wait's first slice: no try follows
    EXPECT_TRUE(wire().empty());
    EXPECT_TRUE(messages.texts().empty());
}

// A transaction that waits for the line no longer than for its answer (one attempt that only counts, as the
// monitoring's reads): after a cut it gives up once an answer's time-out (83 ms) has passed, within one slice
// of the wait, its request unsent, as against a silent device. It never runs the hook another thread set.
// Once the line has been quiet for the answers' limit, the request goes out at once and takes its answer.
TEST_F(LinkTest, AWaitForTheLineOfAnAnswersTimeEndsUnsent) {
    loginDirectly();
    device().withState([](sim::ExpanderState& s) { s.memory.setRam(0x10, 0x11); });
    const Bytes read{EXP_CMD_READ_RAM, 0x00, 0x10, 0x01};
    int engineHookCalls = 0;
    CComPort::WaitHookScope engineHook(port, [&] {
        ++engineHookCalls;
        return true;
    });
    constexpr std::uint64_t kAnswerTimeMs = 83;
    std::vector<std::uint64_t> waits;
    int unsent = 0;
    Bytes out(2);
    int last = -1;
    std::thread worker([&] {
        int received = 0;
        device().injectFault(sim::Fault::Cut, 1);
        EXPECT_EQ(port.TransactDefault(read, out, 2, received), kTransactShort);
        device().clearRequests();
        for (int i = 0; i < 3; ++i) {
            const std::uint64_t start = clock.now();
            const int result =
                port.TransactDefault(read, out, 2, received, SerialPort::Try::First, LineWait::AnswerTime);
            waits.push_back(clock.now() - start);
            unsent += result == kTransactNoAnswer;
        }
        clock.sleep(kExpanderLateLimitMs);
        last = port.TransactDefault(read, out, 2, received, SerialPort::Try::First, LineWait::AnswerTime);
    });
    worker.join();
    EXPECT_EQ(unsent, 3);
    for (const std::uint64_t took : waits) {
        EXPECT_GE(took, kAnswerTimeMs);
        EXPECT_LE(took, kAnswerTimeMs + SerialPort::kWaitSliceMs);
    }
    EXPECT_EQ(last, kTransactOk);
    EXPECT_EQ(out, (Bytes{0x80, 0x11}));
    EXPECT_EQ(wire(), (std::vector<Bytes>{{0xDA, 0x03, 0x00, 0x00, 0x10, 0x01, 0xC8}}));
    EXPECT_EQ(engineHookCalls, 0);
}

// Cancel during the wait between tries: a silent or busy device is asked once, not ten times, and the
// exchange ends cancelled without a word against the device. Cancel in the wait after the last try wins too:
// the failure was not shown yet. Only a hook that never says stop lets the failure be shown.
TEST_F(LinkTest, AHookThatSaysStopEndsTheTriesAsCancelled) {
    const char* const noResponse = "No response from device!";
    const char* const busy = "Device is busy. Repeat request later!";
    const struct {
        const char* what;
        sim::Fault fault;
        int tries;
        int stopAtCall;  // the hook's call that says stop (1: the first; 0: none)
        int result;
        std::size_t sent;
        const char* blamed;  // the link's message of the failure, or none
    } cases[] = {
        {"silent, stopped at once", sim::Fault::Silence, kExchangeTries, 1, kLinkCancelled, 1, nullptr},
        {"silent, stopped before the third try", sim::Fault::Silence, kExchangeTries, 2, kLinkCancelled, 2,
         nullptr},
        {"busy, stopped in the second busy wait", sim::Fault::Busy, kExchangeTries, 3, kLinkCancelled, 2,
         nullptr},
        {"silent, stopped after the only try", sim::Fault::Silence, 1, 1, kLinkCancelled, 1, nullptr},
        {"silent, stopped after the last of ten tries", sim::Fault::Silence, kExchangeTries, kExchangeTries,
         kLinkCancelled, kExchangeTries, nullptr},
        // Busy waits of 100 ms are asked after each of their two slices.
        {"busy, stopped after the last of three tries", sim::Fault::Busy, 3, 5, kLinkCancelled, 3, nullptr},
        {"busy, never stopped", sim::Fault::Busy, 3, 0, kLinkBusy, 3, busy},
        {"silent, never stopped", sim::Fault::Silence, 3, 0, kLinkNoResponse, 3, noResponse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device().withFaults([&](sim::FaultPlan& f) {
            f.clear();
            f.inject(c.fault);
        });
        int calls = 0;
        CComPort::WaitHookScope hook(port, [&] { return ++calls != c.stopAtCall; });
        Bytes out(1);
        EXPECT_EQ(port.ExchangeDefault(c.tries, Bytes{EXP_CMD_END_SESSION}, out, 1, kExchangeDelayMs),
                  c.result);
        EXPECT_EQ(wire().size(), c.sent);
        EXPECT_EQ(messages.texts(),
                  c.blamed ? std::vector<std::string>{c.blamed} : std::vector<std::string>{});
        device().clearRequests();
        messages.clear();
        // What the device still owes is past before the next case.
        clock.sleep(kExpanderLateLimitMs + SerialPort::kQuietLimitMs);
    }

    // A single try that waits for the line after a cut answer, stopped there: it never went out, and the
    // device is not blamed for it.
    loginDirectly();
    device().withFaults([](sim::FaultPlan& f) { f.clear(); });
    device().injectFault(sim::Fault::Cut, 1);
    Bytes out(2);
    int received = 0;
    EXPECT_EQ(port.TransactDefault(Bytes{EXP_CMD_READ_RAM, 0x00, 0x10, 0x01}, out, 2, received),
              kTransactShort);
    device().clearRequests();
    CComPort::WaitHookScope hook(port, [] { return false; });
    EXPECT_EQ(port.ExchangeDefault(1, Bytes{EXP_CMD_END_SESSION}, out, 1, kExchangeDelayMs), kLinkCancelled);
    EXPECT_TRUE(wire().empty());
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(LinkTest, TwoThreadsExchangeWithoutMixingFrames) {
    loginDirectly();
    device().withState([](sim::ExpanderState& s) {
        s.memory.setRam(0x10, 0x11);
        s.memory.setRam(0x20, 0x22);
    });
    auto worker = [this](std::uint8_t address, std::uint8_t expected, int& failures) {
        for (int i = 0; i < 25; ++i) {
            Bytes out(2);
            const int r = port.ExchangeDefault(kExchangeTries, Bytes{EXP_CMD_READ_RAM, 0x00, address, 0x01},
                                               out, 2, kExchangeDelayMs);
            if (r != kLinkOk || out[1] != expected) ++failures;
        }
    };
    int failuresA = 0;
    int failuresB = 0;
    {
        std::jthread a(worker, 0x10, 0x11, std::ref(failuresA));
        std::jthread b(worker, 0x20, 0x22, std::ref(failuresB));
    }
    EXPECT_EQ(failuresA, 0);
    EXPECT_EQ(failuresB, 0);
    EXPECT_EQ(wire().size(), 50u);
    EXPECT_TRUE(messages.texts().empty());
}

// The header check made before the rest is read looks at the first three bytes only.
// An answer is the request's own when a whole frame came and, with an accepting status, it holds exactly
// the bytes asked for; a status alone that does not accept (busy, refused, pause) is an answer too. No frame,
// or an accepted frame of another length, is out of step.
TEST(AnswerInStep, TakesAWholeFrameOfItsLengthOrAStatusThatDoesNotAccept) {
    const struct {
        int result;
        int received;
        int expected;
        std::uint8_t status;
        bool inStep;
    } cases[] = {
        {kTransactOk, 5, 5, 0x80, true},           {kTransactOk, 1, 1, 0x82, true},
        {kTransactOk, 1, 5, 0x60, true},           {kTransactOk, 1, 5, 0x40, true},
        {kTransactOk, 1, 5, 0x28, true},           {kTransactOk, 1, 5, 0x10, true},
        {kTransactOk, 2, 5, 0x80, false},          {kTransactOk, 9, 5, 0x84, false},
        {kTransactOk, 1, 2, 0x80, false},          {kTransactNoAnswer, 5, 5, 0x80, false},
        {kTransactBadHeader, 5, 5, 0x80, false},   {kTransactShort, 5, 5, 0x80, false},
        {kTransactBadChecksum, 5, 5, 0x80, false}, {kTransactNoAnswer, 0, 5, 0x60, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnswerInStep(c.result, c.received, c.expected, c.status), c.inStep)
            << c.result << " " << c.received << "/" << c.expected << " status " << int{c.status};
    }
}

TEST(CheckLinkAnswerHeader, TakesTheRightHeaderAndAnyNUpTo0x40) {
    struct Case {
        std::vector<std::uint8_t> start;
        std::uint8_t header;
        int result;
    };
    const Case cases[] = {
        {{0xAD, 0x00, 0x80}, LINK_HDR_EXPANDER, kTransactOk},
        {{0xAD, 0x40, 0x80}, LINK_HDR_EXPANDER, kTransactOk},
        {{0x5E, 0x02, 0x60}, LINK_HDR_KEYPAD, kTransactOk},
        {{0xAD, 0x41, 0x80}, LINK_HDR_EXPANDER, kTransactBadHeader},
        {{0xAC, 0x00, 0x80}, LINK_HDR_EXPANDER, kTransactBadHeader},
        {{0xAD, 0x00, 0x80}, LINK_HDR_KEYPAD, kTransactBadHeader},
        {{0xAD, 0x00}, LINK_HDR_EXPANDER, kTransactNoAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.start));
        EXPECT_EQ(CheckLinkAnswerHeader(c.start, c.header), c.result);
    }
}

TEST(CheckLinkAnswer, TakesAWholeFrameAndTellsWhatIsWrongWithAnyOther) {
    struct Case {
        std::vector<std::uint8_t> frame;
        std::uint8_t header;
        int result;
    };
    const Case cases[] = {
        {{0xAD, 0x00, 0x80, 0x2D}, LINK_HDR_EXPANDER, kTransactOk},
        {{0xAD, 0x01, 0x80, 0x07, 0x2B, 0xFF}, LINK_HDR_EXPANDER, kTransactOk},  // a byte behind it: not read
        {{0x5E, 0x00, 0x60, 0x3E}, LINK_HDR_KEYPAD, kTransactOk},
        {{0xAD, 0x00, 0x80}, LINK_HDR_EXPANDER, kTransactShort},  // the checksum never came
        {{0xAD, 0x04, 0x80, 0x01, 0x02, 0x03, 0x04}, LINK_HDR_EXPANDER, kTransactShort},
        {{0xAD, 0x00}, LINK_HDR_EXPANDER, kTransactNoAnswer},
        {{}, LINK_HDR_EXPANDER, kTransactNoAnswer},
        {{0xDA, 0x00, 0x80, 0x5A}, LINK_HDR_EXPANDER, kTransactBadHeader},
        {{0xAD, 0x00, 0x80, 0x2D}, LINK_HDR_KEYPAD, kTransactBadHeader},
        {{0xAD, 0x41, 0x80}, LINK_HDR_EXPANDER, kTransactBadHeader},  // more than 65 data bytes
        {{0xAD, 0x02, 0x80, 0x01}, LINK_HDR_EXPANDER, kTransactShort},
        {{0xAD, 0x00, 0x80, 0x2C}, LINK_HDR_EXPANDER, kTransactBadChecksum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.frame));
        EXPECT_EQ(CheckLinkAnswer(c.frame, c.header), c.result);
    }
}

}  // namespace
}  // namespace vessari::test
