// Session steps against the simulated expander: poll, login and code change, read-out, commands.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "core/link/expander_session.h"
#include "core/model/access_code.h"
#include "core/model/system_model.h"
#include "tests/core/link/link_fixture.h"
#include "tests/sim/answer_fates.h"
#include "tests/sim/random_fates.h"

namespace vessari::test {
namespace {

class SessionTest : public LinkTest {
protected:
    SessionTest() {
        std::memset(&expander, 0, sizeof expander);
        storeAccessCode(expander.AccessCode, kDefaultAccessCode);
    }

    void setDeviceCode(std::uint16_t digits) {
        device().withState([&](sim::ExpanderState& s) { s.accessCode = makeAccessCode(digits); });
    }
    AccessCode deviceCode() {
        return device().withState([](sim::ExpanderState& s) { return s.accessCode; });
    }
    static AccessCode codeOf(const AccessCodeBytes& field) {
        return {field[0], field[1], field[2], field[3]};
    }

    ExpanderRecord expander{};
};

TEST_F(SessionTest, PollSendsItsFrameAndFindsAnExpanderNotLoggedIn) {
    EXPECT_TRUE(PollExpander(port));
    EXPECT_EQ(wire(), std::vector<Bytes>{kPollFrame});
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(port.IsOpen());
}

TEST_F(SessionTest, PollFindsALoggedInExpanderByItsByte) {
    loginDirectly();
    EXPECT_TRUE(PollExpander(port));
    EXPECT_EQ(wire().size(), 1u);
}

TEST_F(SessionTest, SilentExpanderIsGivenUpAfterFivePolls) {
    device().injectFault(sim::Fault::Silence);
    std::vector<int> budgets;
    PollOptions options;
    options.betweenAttempts = [&](int budget) {
        budgets.push_back(budget);
        return true;
    };
    EXPECT_FALSE(PollExpander(port, options));
    EXPECT_EQ(wire().size(), 5u);
    EXPECT_EQ(budgets, (std::vector<int>{39, 28, 17, 6, -5}));
    const auto shown = messages.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "No response from expander!");
    EXPECT_EQ(shown[0].caption, "Link error");
    EXPECT_EQ(shown[0].icon, MsgIcon::Error);
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(SessionTest, ExpanderAnsweringOnlyBrokenFramesIsPolledUntilTheBudgetIsSpent) {
    for (const auto fault :
         {sim::Fault::BrokenChecksum, sim::Fault::WrongHeader, sim::Fault::TooLongN, sim::Fault::Busy}) {
        ASSERT_EQ(port.Open(), kOpenOk);
        messages.clear();
        device().clearRequests();
        device().withFaults([&](sim::FaultPlan& f) {
            f.clear();
            f.inject(fault);
        });
        const auto before = clock.now();
        EXPECT_FALSE(PollExpander(port));
        EXPECT_EQ(wire().size(), 50u) << static_cast<int>(fault);
        EXPECT_GE(clock.now() - before, 50u * kPollPauseMs);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from expander!"});
        EXPECT_FALSE(port.IsOpen());
    }
}

TEST_F(SessionTest, CancelledPollGivesUpAtOnceWithItsOwnText) {
    device().injectFault(sim::Fault::BrokenChecksum);
    PollOptions options;
    options.betweenAttempts = [](int) { return false; };
    options.failureText = "No response from Ostra!";
    EXPECT_FALSE(PollExpander(port, options));
    EXPECT_EQ(wire().size(), 1u);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from Ostra!"});
}

TEST_F(SessionTest, LoginSendsTheCodeAlone) {
    EXPECT_EQ(LoginExpander(port, expander), kLinkOk);
    EXPECT_EQ(wire(), std::vector<Bytes>{kLoginFrame4725});
    EXPECT_TRUE(device().withState([](sim::ExpanderState& s) { return s.loggedIn; }));
}

TEST_F(SessionTest, WrongCodeIsRefusedOnceThenThePauseHolds) {
    setDeviceCode(0x1234);
    EXPECT_EQ(LoginPauseRemaining(port), 0u);
    EXPECT_EQ(LoginExpander(port, expander), kLinkDenied);
    EXPECT_EQ(LoginPauseRemaining(port), 8000u);
    EXPECT_EQ(wire(), std::vector<Bytes>{kLoginFrame4725});
    const auto shown = messages.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Wrong access password (or operation parameters)!");
    EXPECT_EQ(shown[0].caption, "Link error");
    EXPECT_EQ(codeOf(expander.AccessCode), kDefaultAccessCode);
    const auto refusedAt = clock.now();

    messages.clear();
    storeAccessCode(expander.AccessCode, makeAccessCode(0x1234));
    EXPECT_EQ(LoginExpander(port, expander), kLinkLoginPause);
    EXPECT_LT(clock.now() - refusedAt, 8000u);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Pause between system entry attempts is not over yet (8 sec)!"});
    EXPECT_EQ(wire().size(), 11u);
    // Logins refused for the pause do not start it again.
    EXPECT_EQ(LoginPauseRemaining(port), 8000u - (clock.now() - refusedAt));

    clock.sleep(8000);
    EXPECT_EQ(LoginPauseRemaining(port), 0u);
    messages.clear();
    EXPECT_EQ(LoginExpander(port, expander), kLinkOk);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(SessionTest, CodeChangeSendsNineDataBytesAndTheModelTakesTheNewCode) {
    storeAccessCode(expander.NewAccessCode, makeAccessCode(0x1234));
    ExpanderStateBits::CodeChangePending::assign(expander.ExpanderState, 1);
    ExpanderStateBits::Programmed::assign(expander.ExpanderState, 1);

    EXPECT_EQ(LoginExpander(port, expander), kLinkOk);
    const Bytes changeFrame{0xDA, 0x08, 0x07, 0x47, 0x25, 0xA5, 0x5A, 0x12, 0x34, 0xA5, 0x5A, 0x91};
    EXPECT_EQ(wire(), std::vector<Bytes>{changeFrame});
    EXPECT_EQ(codeOf(expander.AccessCode), makeAccessCode(0x1234));
    EXPECT_FALSE(ExpanderStateBits::CodeChangePending::test(expander.ExpanderState));
    EXPECT_TRUE(ExpanderStateBits::Programmed::test(expander.ExpanderState));
    EXPECT_EQ(deviceCode(), makeAccessCode(0x1234));

    // The next session logs in with the new code alone.
    EXPECT_EQ(EndSession(port), kLinkOk);
    device().clearRequests();
    EXPECT_EQ(LoginExpander(port, expander), kLinkOk);
    EXPECT_EQ(wire().at(0).size(), 8u);
}

TEST_F(SessionTest, RefusedCodeChangeLeavesTheModelAlone) {
    setDeviceCode(0x9999);
    storeAccessCode(expander.NewAccessCode, makeAccessCode(0x1234));
    ExpanderStateBits::CodeChangePending::assign(expander.ExpanderState, 1);
    EXPECT_EQ(LoginExpander(port, expander), kLinkDenied);
    EXPECT_EQ(codeOf(expander.AccessCode), kDefaultAccessCode);
    EXPECT_EQ(codeOf(expander.NewAccessCode), makeAccessCode(0x1234));
    EXPECT_TRUE(ExpanderStateBits::CodeChangePending::test(expander.ExpanderState));
    EXPECT_EQ(deviceCode(), makeAccessCode(0x9999));
}

TEST_F(SessionTest, RouterCodeChangeUsesItsFlagsWord) {
    RouterRecord router{};
    storeAccessCode(router.AccessCode, kDefaultAccessCode);
    storeAccessCode(router.NewAccessCode, makeAccessCode(0x0042));
    router.RouterFlags = RouterFlagsBits::CodeChangePending::set(0, 1);
    router.RouterFlags = RouterFlagsBits::Address::set(router.RouterFlags, 0x123);
    EXPECT_EQ(LoginRouter(port, router), kLinkOk);
    EXPECT_EQ(wire().at(0).size(), 12u);
    EXPECT_EQ(codeOf(router.AccessCode), makeAccessCode(0x0042));
    EXPECT_FALSE(RouterFlagsBits::CodeChangePending::test(router.RouterFlags));
    EXPECT_EQ(RouterFlagsBits::Address::get(router.RouterFlags), 0x123u);
}

TEST_F(SessionTest, ConnectionReadOutGivesIdentitySubtypeAndMode) {
    device().withState([](sim::ExpanderState& s) {
        s.setIdentity(0x25);
        s.setSubtype(0x10);
        s.mode = 2;
    });
    ASSERT_EQ(LoginExpander(port, expander), kLinkOk);
    device().clearRequests();
    ConnectionInfo info;
    EXPECT_EQ(ReadConnection(port, info), kLinkOk);
    EXPECT_EQ(info.identity, 0x25);
    EXPECT_EQ(info.subtype, 0x10);
    EXPECT_EQ(port.DeviceMode(), 2);
    const std::vector<Bytes> frames{{0xDA, 0x03, 0x00, 0x00, 0x4C, 0x01, 0x94},
                                    {0xDA, 0x03, 0x00, 0x02, 0x00, 0x01, 0xDA}};
    EXPECT_EQ(wire(), frames);
}

TEST_F(SessionTest, ReadOutWithoutLoginFailsWithTheRefusal) {
    ConnectionInfo info;
    EXPECT_EQ(ReadConnection(port, info), kLinkDenied);
    EXPECT_EQ(wire().size(), 10u);  // a one-byte refusal to a read is not the expected length
}

TEST_F(SessionTest, MemoryWritesAndReadsGoByAddress) {
    ASSERT_EQ(LoginExpander(port, expander), kLinkOk);
    device().clearRequests();
    EXPECT_EQ(WriteRom(port, 0x6010, Bytes{0xAA, 0xBB}), kLinkOk);
    Bytes back(2);
    EXPECT_EQ(ReadRom(port, 0x6010, back), kLinkOk);
    EXPECT_EQ(back, (Bytes{0xAA, 0xBB}));
    const std::vector<Bytes> frames{{0xDA, 0x04, 0x03, 0x60, 0x10, 0xAA, 0xBB, 0xBC},
                                    {0xDA, 0x03, 0x01, 0x60, 0x10, 0x02, 0xAA}};
    EXPECT_EQ(wire(), frames);

    const Bytes block(64, 0x3C);
    EXPECT_EQ(WriteRam(port, 0x0F80, block), kLinkOk);
    Bytes ram(64);
    EXPECT_EQ(ReadRam(port, 0x0F80, ram), kLinkOk);
    EXPECT_EQ(ram, block);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(SessionTest, StatusCommandsSendTheirFrames) {
    ASSERT_EQ(LoginExpander(port, expander), kLinkOk);
    device().clearRequests();
    EXPECT_EQ(SearchStart(port), kLinkOk);
    EXPECT_TRUE(device().withState([](sim::ExpanderState& s) { return s.searchMode; }));
    EXPECT_EQ(SearchEnd(port), kLinkOk);
    EXPECT_FALSE(device().withState([](sim::ExpanderState& s) { return s.searchMode; }));
    EXPECT_EQ(WriteLogEvent(port, Bytes{0x41, 0x80, 0x01, 0x00}), kLinkOk);
    EXPECT_EQ(EndSession(port), kLinkOk);
    ASSERT_EQ(LoginExpander(port, expander), kLinkOk);
    EXPECT_EQ(RestartExpander(port), kLinkOk);
    const std::vector<Bytes> frames{
        {0xDA, 0x00, 0x04, 0xDE}, {0xDA, 0x00, 0x05, 0xDF}, {0xDA, 0x04, 0x09, 0x41, 0x80, 0x01, 0x00, 0x17},
        {0xDA, 0x00, 0x06, 0xDC}, kLoginFrame4725,          {0xDA, 0x00, 0x08, 0xD2},
    };
    EXPECT_EQ(wire(), frames);
}

TEST_F(SessionTest, LoggedEventGoesToTheNextRecordOfTheLog) {
    ASSERT_EQ(LoginExpander(port, expander), kLinkOk);
    device().withState([](sim::ExpanderState& s) { s.memory.setRam(0x0050, 3); });
    EXPECT_EQ(WriteLogEvent(port, Bytes{0x41, 0x80, 0x01, 0x00}), kLinkOk);
    device().withState([](sim::ExpanderState& s) {
        EXPECT_EQ(s.memory.ram(0x0050), 4);
        for (std::uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(s.memory.rom(0x6818 + i), (Bytes{0x41, 0x80, 0x01, 0x00}[i]));
    });
}

// A device that takes 30 ms over each request once it gets to it, one answer of it with a wrong checksum and
// one behind noise that frames as an answer with a wrong checksum: a login, twelve RAM bytes written one by
// one, then read back one a read, with a user's pause of 1.5 s before one read. Neither frame pays a debt,
// so no read is handed the answer to the read before it: every read taken holds the byte the device holds,
// and every write reported done is in its memory. The faults as first seen (the checksum on the second read's
// first answer, the noise before the third read's, the pause between them), the same without the pause, and
// the two faults moved over the login, the writes and the reads, the pause before another read each time.
TEST_F(SessionTest, TwelveBytesWrittenAndReadBackOneByOneHoldTheDevicesBytesWhereverTheFaultsFall) {
    struct Case {
        int checksumAfter;  // answers before the one with a wrong checksum; the noise comes two answers later
        int pauseBefore;    // the read the pause comes before; -1 none
    };
    std::vector<Case> cases{{14, 2}, {14, -1}};
    for (int k = 0; k < 20; ++k) cases.push_back({k, k % 12});
    constexpr int kBytes = 12;
    int readsTaken = 0, readsWrong = 0, readsFailed = 0, writesDone = 0, writesNotHeld = 0;
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(testing::Message() << "checksum on answer " << c.checksumAfter + 1
                                        << ", pause before read " << c.pauseBefore);
        const auto base = static_cast<std::uint16_t>(0x0600 + 0x20 * (n % 8));
        std::mt19937 rng(static_cast<std::uint32_t>(n) + 1);
        std::vector<std::uint8_t> pool(256);
        for (int i = 0; i < 256; ++i) pool[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        std::shuffle(pool.begin(), pool.end(), rng);
        const Bytes values(pool.begin(), pool.begin() + kBytes);  // distinct, none of them a neighbour's
        device().withState([](sim::ExpanderState& s) { s.loggedIn = false; });
        device().withFaults([&](sim::FaultPlan& f) {
            f.clear();
            f.queuedAnswerMs = 30;
            f.inject(sim::Fault::Queued);
            f.inject(sim::Fault::BrokenChecksum, 1, c.checksumAfter);
            f.inject(sim::Fault::NoiseBefore, 1, c.checksumAfter + 2);
        });
        ASSERT_EQ(LoginExpander(port, expander), kLinkOk);
        std::vector<int> wrote(kBytes);
        for (int i = 0; i < kBytes; ++i)
            wrote[static_cast<std::size_t>(i)] = WriteRam(port, static_cast<std::uint16_t>(base + i),
                                                          Bytes{values[static_cast<std::size_t>(i)]});
        for (int i = 0; i < kBytes; ++i) {
            if (i == c.pauseBefore) clock.sleep(1500);
            Bytes byte{0xEE};
            if (ReadRam(port, static_cast<std::uint16_t>(base + i), byte) != kLinkOk) {
                ++readsFailed;
                continue;
            }
            ++readsTaken;
            const std::uint8_t held = device().withState(
                [&](sim::ExpanderState& s) { return s.memory.ram(static_cast<std::uint32_t>(base + i)); });
            EXPECT_EQ(byte[0], held) << "read " << i << " was handed another request's answer";
            readsWrong += byte[0] != held;
        }
        for (int i = 0; i < kBytes; ++i) {
            if (wrote[static_cast<std::size_t>(i)] != kLinkOk) continue;
            ++writesDone;
            const std::uint8_t held = device().withState(
                [&](sim::ExpanderState& s) { return s.memory.ram(static_cast<std::uint32_t>(base + i)); });
            EXPECT_EQ(held, values[static_cast<std::size_t>(i)]) << "write " << i << " reported done";
            writesNotHeld += held != values[static_cast<std::size_t>(i)];
        }
        clock.sleep(3000);  // the line falls quiet before the next case
    }
    std::printf(
        "%zu cases: %d reads taken, %d of them wrong, %d failed; %d writes done, %d of them not held\n",
        cases.size(), readsTaken, readsWrong, readsFailed, writesDone, writesNotHeld);
    EXPECT_EQ(readsFailed, 0);  // every fault costs a try, or a wait, not the read
}

// A device that takes its requests in turn, 100 ms to a second over each: a block whose ten tries all go
// unanswered in time, their answers lost, garbled (a wrong checksum, or a byte flipped) or whole only after
// the tries are over; then the next block's answer behind noise that frames as an answer with a wrong
// checksum (the status alone, or as long as the answer). Neither a garbled frame nor the noise pays a debt,
// so the next block's read is never handed the block before's bytes: it reads its own, or fails. Twenty such
// pairs, each drawn from its own seed: blocks of 8 to 64 bytes, each try's fate and lateness, the noise's
// form and lead.
TEST_F(SessionTest, AFailedBlockAndNoiseBeforeTheNextBlocksAnswerNeverGiveItTheBlockBefore) {
    loginDirectly();
    constexpr int kRuns = 20;
    constexpr std::uint8_t kSizes[] = {64, 32, 16, 8};
    // The tries go out about this far apart: the answer's time-out and the pause.
    constexpr std::uint32_t kTryMs = 103;
    int ownReads = 0, wrongReads = 0, failedReads = 0, garbledFrames = 0, wholeLate = 0, firstTaken = 0;
    for (int run = 0; run < kRuns; ++run) {
        std::mt19937 rng(static_cast<std::uint32_t>(run) + 1);
        const auto below = [&rng](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
        const std::uint8_t size = kSizes[run % 4];
        const auto first = static_cast<std::uint16_t>(0x6100 + 0x80 * (run % 16));
        const auto next = static_cast<std::uint16_t>(first + 0x40);
        Bytes before(size), own(size);
        for (auto& b : before) b = static_cast<std::uint8_t>(rng());
        for (auto& b : own) b = static_cast<std::uint8_t>(rng());
        own[0] = static_cast<std::uint8_t>(before[0] ^ 0x5A);  // the two blocks differ
        device().withState([&](sim::ExpanderState& s) {
            s.memory.writeRom(first, before);
            s.memory.writeRom(next, own);
        });

        UnansweredTries shape;
        shape.tryMs = kTryMs;
        shape.answerBytes = size + 4u;
        const TriesScript tries = unansweredTries(rng, shape);
        garbledFrames += tries.garbled;
        wholeLate += tries.wholeAfter;
        Fates script = tries.fates;
        sim::AnswerFate noisy = lateBy(below(2) == 0 ? 0 : below(301));
        noisy.lateFromTurn = below(2) == 0;
        // As long as the answer (its header and count, a status and data), or the status alone.
        noisy.noiseBefore = run % 3 == 2 ? framedNoise(rng, {0xAD, size, 0x80}, size) : sim::NoiseFrame(0xAD);
        noisy.noiseLeadMs = 1 + below(60);
        script.push_back(noisy);
        SCOPED_TRACE(testing::Message() << "run " << run << ", blocks of " << int(size) << " bytes");
        device().withFaults([&](sim::FaultPlan& f) { f.script.assign(script.begin(), script.end()); });

        Bytes out(size, 0xEE);
        if (ReadRom(port, first, out) == kLinkOk) {
            ++firstTaken;
            EXPECT_EQ(out, before) << "the failing block took another request's answer";
        }
        out.assign(size, 0xEE);
        if (ReadRom(port, next, out) == kLinkOk) {
            EXPECT_NE(out, before) << "the next block was handed the block before's bytes";
            EXPECT_EQ(out, own);
            ++(out == own ? ownReads : wrongReads);
        } else {
            ++failedReads;
        }
        device().withFaults([](sim::FaultPlan& f) { f.script.clear(); });
        clock.sleep(4000);  // the line falls quiet before the next pair
    }
    std::printf(
        "%d pairs: the next block read as its own %d, wrongly %d, failed %d (the failing block's tries: %d "
        "garbled frames, %d whole answers after them; the failing block taken %d)\n",
        kRuns, ownReads, wrongReads, failedReads, garbledFrames, wholeLate, firstTaken);
    EXPECT_EQ(wrongReads, 0);
    EXPECT_GT(ownReads, kRuns / 2);  // the noise costs a try, not the block
}

TEST(ExpanderNames, KindAndSubtypeNamesForMessages) {
    const std::pair<std::uint8_t, const char*> kinds[] = {
        {0x01, "Unknown."},
        {0x11, "''TMEK''"},
        {0x28, "''NKV-TL''"},
        {0x3A, "''TMEF-240''"},
        {0x40, "''TMEF-240''"},
        {0x5F, "''TMEK 2 antennae''"},
        {0x63, "''NKV-TL 2 antennae''"},
        {0x71, "Unknown."},
        {0xF1, "Unknown."},
    };
    for (const auto& [identity, name] : kinds)
        EXPECT_STREQ(ExpanderKindName(identity), name) << int(identity);
    const std::pair<std::uint8_t, const char*> subtypes[] = {
        {0x00, "''TMEK''"}, {0x1F, "''TMEK-I''"}, {0x20, "''TMEK-M''"},
        {0x30, "Unknown."}, {0xF0, "Unknown."},
    };
    for (const auto& [subtype, name] : subtypes)
        EXPECT_STREQ(ExpanderSubtypeName(subtype), name) << int(subtype);
}

}  // namespace
}  // namespace vessari::test
