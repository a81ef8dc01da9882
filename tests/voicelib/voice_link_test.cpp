// The voice device link end to end through a pty against the simulated device.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <utility>

#include "platform/serial_port.h"
#include "tests/sim/answer_fates.h"
#include "tests/sim/lookalike_data.h"
#include "tests/sim/random_fates.h"
#include "tests/support/fake_serial_devices.h"
#include "tests/support/framing_checks.h"
#include "tests/support/serial_reasons.h"
#include "tests/voicelib/voice_link_fixture.h"

namespace vessari {
namespace {

using test::VoiceLinkTest;
using Bytes = std::vector<std::uint8_t>;

TEST_F(VoiceLinkTest, ReadTakesTheFourthAnswerAfterThreeBadChecksums) {
    device().withState([](sim::VoiceDeviceState& s) { s.setEntry(0, 1024, 16128, 1); });
    device().injectFault(sim::Fault::BrokenChecksum, 3);
    ASSERT_TRUE(open());
    ASSERT_TRUE(link.ReadDeviceBlock(0, 8));
    const Bytes request = {0xD7, 0x04, 0x03, 0x00, 0x00, 0x00, 0x08, 0xD8};
    EXPECT_EQ(wire(), std::vector<Bytes>(4, request));
    const auto data = link.blockData(8);
    EXPECT_EQ(Bytes(data.begin(), data.end()), (Bytes{0x00, 0x04, 0x00, 0x00, 0x3F, 0x00, 0x01, 0x80}));
}

// Memory holding bytes that look like their own answer's start: every read takes them whole at its first
// attempt.
TEST_F(VoiceLinkTest, AReadTakesDataThatRepeatTheirOwnAnswersStart) {
    ASSERT_TRUE(open());
    constexpr std::uint32_t kAddress = 2048;
    for (const std::uint8_t n : {std::uint8_t{8}, std::uint8_t{254}}) {
        for (const auto& row : test::lookalikeData({0x7D, n, 0x80}, n)) {
            SCOPED_TRACE(testing::Message() << int(n) << " bytes, " << row.what);
            device().withState([&](sim::VoiceDeviceState& s) {
                std::copy(row.data.begin(), row.data.end(), s.memory().begin() + kAddress);
            });
            device().clearRequests();
            ASSERT_TRUE(link.ReadDeviceBlock(kAddress, n));
            const auto data = link.blockData(n);
            EXPECT_EQ(Bytes(data.begin(), data.end()), row.data);
            EXPECT_EQ(wire().size(), 1u);
        }
    }
}

// The same data answered late, from in time to past the attempt's 500 ms: a late answer comes while the next
// attempt is owed too, and may be held back as two answers spliced at a cut until the line falls quiet,
// which shows it whole. Every read is taken, with its data.
TEST_F(VoiceLinkTest, ALateReadOfDataThatRepeatTheirOwnAnswersStartIsTakenWhateverItsLateness) {
    ASSERT_TRUE(open());
    constexpr std::uint32_t kAddress = 2048;
    constexpr std::uint8_t kN = 24;
    for (const auto& row : test::lookalikeData({0x7D, kN, 0x80}, kN)) {
        device().withState([&](sim::VoiceDeviceState& s) {
            std::copy(row.data.begin(), row.data.end(), s.memory().begin() + kAddress);
        });
        for (const std::uint32_t late : {0u, 100u, 499u, 501u, 700u, 1000u}) {
            SCOPED_TRACE(testing::Message() << row.what << ", " << late << " ms late");
            device().withFaults([&](sim::FaultPlan& f) { f.script = {test::lateBy(late)}; });
            ASSERT_TRUE(link.ReadDeviceBlock(kAddress, kN));
            const auto data = link.blockData(kN);
            EXPECT_EQ(Bytes(data.begin(), data.end()), row.data);
            ASSERT_TRUE(link.ReadDeviceBlock(8, 8));
        }
    }
}

TEST_F(VoiceLinkTest, FourRefusedAttemptsFail) {
    const struct {
        const char* what;
        sim::Fault fault;
    } cases[] = {{"bad checksums", sim::Fault::BrokenChecksum}, {"silence", sim::Fault::Silence}};
    ASSERT_TRUE(open());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device().clearRequests();
        device().injectFault(c.fault, 4);
        const auto start = clock.now();
        EXPECT_FALSE(link.ReadDeviceBlock(8, 24));
        EXPECT_EQ(wire().size(), 4u);
        if (c.fault == sim::Fault::Silence) {
            EXPECT_GE(clock.now() - start, 4u * 500u);
        }
        EXPECT_TRUE(link.ReadDeviceBlock(8, 24));
    }
    EXPECT_TRUE(messages.texts().empty());
}

// A device that answers every request late, past the 500 ms a read waits, by up to two of those waits: each
// block is read with its own bytes, never with an answer to the block before.
TEST_F(VoiceLinkTest, AnAnswerThatComesAfterItsReadIsNeverTakenForTheNextBlock) {
    device().withState([](sim::VoiceDeviceState& s) {
        s.setEntry(0, 1024, 16128, 1);
        s.setEntry(1, 20000, 30000, 2);
    });
    ASSERT_TRUE(open());
    ASSERT_TRUE(link.ReadDeviceBlock(0, 8));
    const auto first = link.blockData(8);
    const Bytes entry0(first.begin(), first.end());
    ASSERT_TRUE(link.ReadDeviceBlock(8, 8));
    const auto second = link.blockData(8);
    const Bytes entry1(second.begin(), second.end());
    ASSERT_NE(entry0, entry1);

    for (const std::uint32_t late : {520u, 700u, 900u, 1000u}) {
        SCOPED_TRACE(testing::Message() << late << " ms late");
        device().withFaults([&](sim::FaultPlan& f) {
            f.clear();
            f.lateAnswersMs = {late};
            f.inject(sim::Fault::Late);
        });
        device().clearRequests();
        for (int round = 0; round < 2; ++round) {
            for (const auto& [address, expected] : {std::pair{0u, entry0}, std::pair{8u, entry1}}) {
                SCOPED_TRACE(address);
                ASSERT_TRUE(link.ReadDeviceBlock(address, 8));
                const auto data = link.blockData(8);
                EXPECT_EQ(Bytes(data.begin(), data.end()), expected);
            }
        }
        EXPECT_GT(wire().size(), 4u);  // every read was asked for again
    }
}

// A device that works on one request at a time, each answer some time after it gets to the request: the
// answers to a read's attempts queue up, the later ones more than three seconds after their own attempt
// (3.9 s and on). The next block's read waits for them and never takes one as its own.
TEST_F(VoiceLinkTest, AnswersQueuedBehindEachOtherAreNeverTakenForTheNextBlock) {
    device().withState([](sim::VoiceDeviceState& s) {
        s.setEntry(0, 1024, 16128, 1);
        s.setEntry(1, 20000, 30000, 2);
    });
    ASSERT_TRUE(open());
    ASSERT_TRUE(link.ReadDeviceBlock(8, 8));
    const auto second = link.blockData(8);
    const Bytes entry1(second.begin(), second.end());
    for (const std::uint32_t turn : {1300u, 1950u, 3000u}) {
        SCOPED_TRACE(testing::Message() << turn << " ms a request");
        device().withFaults([&](sim::FaultPlan& f) { f.script.assign(8, test::queuedBy(turn)); });
        (void)link.ReadDeviceBlock(0, 8);
        if (link.ReadDeviceBlock(8, 8)) {
            const auto data = link.blockData(8);
            EXPECT_EQ(Bytes(data.begin(), data.end()), entry1);
        }
        device().withFaults([](sim::FaultPlan& f) { f.script.clear(); });
        ASSERT_TRUE(link.ReadDeviceBlock(8, 8));
        const auto data = link.blockData(8);
        EXPECT_EQ(Bytes(data.begin(), data.end()), entry1);
    }
}

// A device that takes its requests in turn, 1 to 2.9 s over each: a block whose four attempts all go
// unanswered in time, their answers lost, garbled (a wrong XOR, or a byte flipped) or whole only after the
// attempts are over; then the next block's answer behind noise: a frame as long as that answer whose XOR
// fails, or a burst shorter than any answer. Neither a garbled frame nor the noise pays a debt, so the next
// block's read is never handed the block before's bytes: it reads its own, or fails. Twenty such pairs, each
// drawn from its own seed: reads of 8 to 255 bytes, each attempt's fate and lateness, the noise's form and
// lead.
TEST_F(VoiceLinkTest, AFailedBlockAndNoiseBeforeTheNextBlocksAnswerNeverGiveItTheBlockBefore) {
    ASSERT_TRUE(open());
    constexpr int kRuns = 20;
    constexpr std::uint8_t kSizes[] = {8, 64, 255, 24};
    // An attempt waits this long for its answer, and the four are over by then.
    constexpr std::uint32_t kAttemptsOverMs = voice::kAttempts * (voice::kReadTimeoutMs + 2) + 100;
    int ownReads = 0, wrongReads = 0, failedReads = 0, garbledFrames = 0, wholeLate = 0, firstTaken = 0;
    for (int run = 0; run < kRuns; ++run) {
        std::mt19937 rng(static_cast<std::uint32_t>(run) + 101);
        const auto below = [&rng](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
        const std::uint8_t n = kSizes[run % 4];
        const std::uint32_t first = 1024 + 512 * static_cast<std::uint32_t>(run);
        const std::uint32_t next = first + 256;
        Bytes before(n), own(n);
        for (auto& b : before) b = static_cast<std::uint8_t>(rng());
        for (auto& b : own) b = static_cast<std::uint8_t>(rng());
        own[0] = static_cast<std::uint8_t>(before[0] ^ 0x5A);  // the two blocks differ
        device().withState([&](sim::VoiceDeviceState& s) {
            std::copy(before.begin(), before.end(), s.memory().begin() + first);
            std::copy(own.begin(), own.end(), s.memory().begin() + next);
        });

        test::UnansweredTries shape;
        shape.tries = voice::kAttempts;
        shape.overMs = kAttemptsOverMs;
        shape.answerBytes = n + 4u;
        shape.garbledFrom = 1000;
        shape.garbledTo = 1700;
        shape.wholeFrom = 1500;
        shape.wholeTo = 2900;
        const test::TriesScript tries = test::unansweredTries(rng, shape);
        garbledFrames += tries.garbled;
        wholeLate += tries.wholeAfter;
        test::Fates script = tries.fates;
        sim::AnswerFate noisy = test::lateBy(below(2) == 0 ? 0 : below(401));
        noisy.lateFromTurn = below(2) == 0;
        // As long as the answer (its count, status and data), or a burst shorter than any answer.
        noisy.noiseBefore =
            run % 4 == 3 ? Bytes{0x7D, 0x00, 0x37, 0x00} : test::framedNoise(rng, {0x7D, n, 0x80}, n);
        noisy.noiseLeadMs = 1 + below(60);
        script.push_back(noisy);
        SCOPED_TRACE(testing::Message() << "run " << run << ", reads of " << int(n) << " bytes");
        device().withFaults([&](sim::FaultPlan& f) { f.script.assign(script.begin(), script.end()); });

        if (link.ReadDeviceBlock(first, n)) {
            ++firstTaken;
            const auto data = link.blockData(n);
            EXPECT_EQ(Bytes(data.begin(), data.end()), before) << "the failing block took another's answer";
        }
        if (link.ReadDeviceBlock(next, n)) {
            const auto data = link.blockData(n);
            const Bytes got(data.begin(), data.end());
            EXPECT_NE(got, before) << "the next block was handed the block before's bytes";
            EXPECT_EQ(got, own);
            ++(got == own ? ownReads : wrongReads);
        } else {
            ++failedReads;
        }
        device().withFaults([](sim::FaultPlan& f) { f.script.clear(); });
        clock.sleep(8000);  // the line falls quiet before the next pair
    }
    std::printf(
        "%d pairs: the next block read as its own %d, wrongly %d, failed %d (the failing block's attempts: "
        "%d "
        "garbled frames, %d whole answers after them; the failing block taken %d)\n",
        kRuns, ownReads, wrongReads, failedReads, garbledFrames, wholeLate, firstTaken);
    EXPECT_EQ(wrongReads, 0);
    EXPECT_GT(ownReads, kRuns / 2);  // the noise costs an attempt, not the block
}

// The cable is pulled between two blocks: the next transfers fail after their four attempts, not hang.
TEST_F(VoiceLinkTest, AnUnpluggedDeviceFailsTheNextTransfers) {
    ASSERT_TRUE(open());
    const Bytes audio(256, 0x42);
    ASSERT_TRUE(link.WriteDeviceBlock(audio, 1024, 0));
    sim.unplug();
    const auto start = clock.now();
    EXPECT_FALSE(link.WriteDeviceBlock(audio, 1280, 0));
    EXPECT_FALSE(link.ReadDeviceBlock(0, 24));
    EXPECT_EQ(link.shortFrame(1), std::nullopt);
    EXPECT_LE(clock.now() - start, 6u * voice::kReadTimeoutMs + 100);  // at most the answers' time-outs
    EXPECT_TRUE(messages.texts().empty());
}

// An answer cut at any byte (a short frame's one byte is lost whole), then met by silence or by the line
// going down, is never taken: every attempt fails, and after silence the next answer is whole and its own.
// A single cut answer of a block transfer is tried again. A dead line fails within the answers' time-outs.
TEST(VoiceLinkCutAnswers, AnAnswerCutAtAnyByteIsNeverTaken) {
    struct Line {
        VirtualClock clock;
        test::ScriptedMessages messages;
        sim::SimulatedVoiceDevice sim{clock};
        voice::VoiceLink link{clock, messages};
    };
    const Bytes audio(256, 0x42);
    struct Operation {
        const char* name;
        std::size_t length;  // of its answer
        int attempts;
        std::function<bool(Line&)> run;  // true when the answer was taken, and was the right one
    };
    const Operation operations[] = {
        {"block read", 12, voice::kAttempts,
         [](Line& l) {
             if (!l.link.ReadDeviceBlock(0, 8)) return false;
             const auto data = l.link.blockData(8);
             EXPECT_EQ(Bytes(data.begin(), data.end()),
                       (Bytes{0x00, 0x04, 0x00, 0x00, 0x04, 0x00, 0x00, 0x80}));
             return true;
         }},
        {"directory entry", 4, voice::kAttempts,
         [](Line& l) { return l.link.WriteMessageHeader(1, 17152, 32000 - 1024, 2); }},
        {"block write", 4, voice::kAttempts,
         [&](Line& l) { return l.link.WriteDeviceBlock(audio, 1024, 0); }},
        {"version", 9, 1,
         [](Line& l) {
             const auto version = l.link.readVersion();
             if (!version) return false;
             EXPECT_EQ(std::pair(version->major, version->minor), std::pair(1, 5));
             return true;
         }},
        {"bank", 1, 1, [](Line& l) { return l.link.shortFrame(4) == std::optional<std::uint8_t>(0xE2); }},
    };
    for (const Operation& op : operations) {
        for (const bool hangUp : {false, true}) {
            for (std::size_t kept = 0; kept < op.length; ++kept) {
                SCOPED_TRACE(testing::Message() << op.name << ", kept " << kept
                                                << (hangUp ? ", then hang-up" : ", then silence"));
                Line line;
                ASSERT_TRUE(line.sim.ok());
                line.sim.device().withState([](sim::VoiceDeviceState& s) { s.kind = sim::VoiceKind::Tovn; });
                ASSERT_TRUE(line.link.OpenComPort(line.sim.portPath(), "COM3"));
                line.sim.device().withFaults([&](sim::FaultPlan& f) {
                    f.cutBytes = kept;
                    f.cutHangsUp = hangUp;
                    f.inject(sim::Fault::Cut);
                });
                const auto start = line.clock.now();
                EXPECT_FALSE(op.run(line));
                // Each attempt within its time-out: the attempts repeat one request, so what is owed to an
                // earlier one is not waited for.
                EXPECT_LE(line.clock.now() - start, static_cast<std::uint64_t>(op.attempts) * 700u);
                line.sim.settle();
                EXPECT_EQ(line.sim.device().requests().size(),
                          hangUp ? 1u : static_cast<std::size_t>(op.attempts));
                EXPECT_TRUE(line.messages.texts().empty());
                if (hangUp) continue;

                line.sim.device().withFaults([](sim::FaultPlan& f) { f.inject(sim::Fault::Cut, 1); });
                EXPECT_EQ(op.run(line), op.attempts > 1);
                // After answers that never came at all, the first answer to a request of its own may be
                // theirs, late: it is counted, never taken, and a request without attempts is asked again.
                EXPECT_TRUE(op.run(line) || (kept == 0 && op.attempts == 1 && op.run(line)));
            }
        }
    }
}

// The cause line follows the language of the program's texts.
TEST(VoiceLinkOpen, TheNotOpenMessageAddsTheSystemsCause) {
    const struct {
        int error;
        ReasonLanguage language;
        std::string text;
    } cases[] = {
        {EACCES, ReasonLanguage::English, std::string("Not open COM3\n") + test::kReasonDialout},
        {EBUSY, ReasonLanguage::English, std::string("Not open COM3\n") + test::kReasonBusy},
        {ENOENT, ReasonLanguage::English, std::string("Not open COM3\n") + test::kReasonMissing},
        {EACCES, ReasonLanguage::Russian, std::string("Not open COM3\n") + test::kReasonDialoutRu},
        {EBUSY, ReasonLanguage::Russian, std::string("Not open COM3\n") + test::kReasonBusyRu},
        {ENOENT, ReasonLanguage::Russian, std::string("Not open COM3\n") + test::kReasonMissingRu},
    };
    for (const auto& c : cases) {
        VirtualClock clock;
        test::ScriptedMessages messages;
        test::FakeSerialDevices devices(c.error, "dialout");
        voice::VoiceLink link(clock, messages, devices, c.language);
        EXPECT_FALSE(link.OpenComPort("/dev/ttyS2", "COM3"));
        EXPECT_FALSE(link.isOpen());
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, c.text);
        EXPECT_EQ(messages.shown()[0].caption, "");
    }
}

TEST_F(VoiceLinkTest, HeaderAndBlockWritesLandInTheDeviceMemory) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(link.WriteMessageHeader(1, 17152, 32000 - 1024, 2));
    EXPECT_EQ(wire().back(), (Bytes{0xD7, 0x0B, 0x0A, 0x00, 0x00, 0x08, 0x00, 0x43, 0x00, 0x00, 0xBC, 0x00,
                                    0x02, 0x80, 0xA3}));
    EXPECT_EQ(memory(8, 8), (Bytes{0x00, 0x43, 0x00, 0x00, 0xBC, 0x00, 0x02, 0x80}));

    Bytes audio(1024);
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<std::uint8_t>(i * 3 + 1);
    ASSERT_TRUE(link.WriteDeviceBlock(audio, 0x000400, 256));
    const auto frame = wire().back();
    ASSERT_EQ(frame.size(), 263u);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 6), (Bytes{0xD7, 0x03, 0x8A, 0x00, 0x04, 0x00}));
    EXPECT_EQ(memory(0x400, 256), Bytes(audio.begin() + 256, audio.begin() + 512));
}

TEST_F(VoiceLinkTest, BankProbeAndVersionOfABankDevice) {
    makeTovn(1, 5);
    ASSERT_TRUE(open());
    EXPECT_EQ(link.shortFrame(4), 0xE2);
    EXPECT_EQ(wire().back(), (Bytes{0xE5, 0x04, 0xE1}));
    const auto version = link.readVersion();
    ASSERT_TRUE(version);
    EXPECT_EQ(version->major, 1);
    EXPECT_EQ(version->minor, 5);
    EXPECT_EQ(wire().back(), (Bytes{0x7D, 0x00, 0x12, 0x6F}));
    EXPECT_EQ(link.shortFrame(6), 6 ^ 0xE6);
    EXPECT_EQ(device().withState([](sim::VoiceDeviceState& s) { return s.bank; }), 2);
}

// The probe and the version query go unanswered; the answer to the next request may be either's, late, so
// it is counted and never taken: the directory read's next attempt gets the directory, and a frame after
// that its own answer.
TEST_F(VoiceLinkTest, ASingleBankDeviceDoesNotAnswerTheProbe) {
    ASSERT_TRUE(open());
    EXPECT_EQ(link.shortFrame(4), std::nullopt);
    EXPECT_EQ(link.readVersion(), std::nullopt);
    ASSERT_TRUE(link.ReadDeviceBlock(0, 8));
    const auto data = link.blockData(8);
    EXPECT_EQ(Bytes(data.begin(), data.end()), memory(0, 8));
    EXPECT_EQ(link.shortFrame(1), 1);
}

TEST_F(VoiceLinkTest, APortHeldElsewhereGivesTheNotOpenMessage) {
    SerialPort other(clock);
    ASSERT_EQ(other.open(sim.portPath(), {}), SerialPort::OpenResult::Ok);
    EXPECT_FALSE(link.OpenComPort(sim.portPath(), "COM7"));
    EXPECT_FALSE(link.isOpen());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, std::string("Not open COM7\n") + test::kReasonBusy);
    EXPECT_EQ(messages.shown()[0].caption, "");
    EXPECT_FALSE(link.ReadDeviceBlock(0, 8));
    EXPECT_FALSE(link.WriteComBuffer(3));
}

// Every answer the link reads (a block of any length, a written block or entry, a short frame, the version),
// and a read's answer that gives another count: a start is More only while every shorter start is.
TEST(VoiceAnswerFraming, FindsAStartMoreOnlyWhileEveryShorterOneIs) {
    using namespace voice;
    const AnswerFraming framing = VoiceAnswerFraming();
    struct Case {
        Bytes request;
        Bytes answer;
    };
    std::vector<Case> cases;
    for (int n : {1, 2, 64, 255}) {
        Bytes read{kRequestHeader, 4, kCmdRead, 0x00, 0x04, 0x00, static_cast<std::uint8_t>(n), 0x00};
        Bytes answer{kRequestHeader, static_cast<std::uint8_t>(n), kStatusRead};
        for (int i = 0; i < n; ++i) answer.push_back(static_cast<std::uint8_t>(i * 37));
        answer.push_back(0x00);
        cases.push_back({read, answer});
        answer[1] ^= 0x01;  // another count
        cases.push_back({read, answer});
    }
    const Bytes written{kRequestHeader, 0x04, kStatusWritten, 0x00};
    cases.push_back({{kRequestHeader, 0x03, kCmdWriteBlock, 0x00, 0x04, 0x00}, written});
    cases.push_back({{kRequestHeader, 0x0B, kCmdWriteEntry, 0x00, 0x00, 0x08}, written});
    cases.push_back({{kShortHeader, 0x05, kShortHeader ^ 0x05}, {0x05}});
    cases.push_back({{kShortHeader, 0x05, kShortHeader ^ 0x05}, {0x05 ^ kBankAnswerMask}});
    cases.push_back({{kVersionHeader, 0x00, 0x12, 0x6F}, {kVersionHeader, 0, 0, 2, 7, 0, 0, 0, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "request " << int(c.request[0]) << ", answer of " << c.answer.size());
        EXPECT_TRUE(test::MoreOnlyAfterMore(framing, c.request, c.answer));
    }
}

}  // namespace
}  // namespace vessari
