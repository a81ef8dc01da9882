// Whatever a voice device that answers in order does with its answers (late by up to three seconds, cut at
// any byte, or its request never heard), CalvineRLib's link never takes one for another request's: a read
// reported as a success holds its own bytes, a write reported as confirmed is in the device's memory.
// End to end through a pty against the simulated voice device, on the virtual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/virtual_clock.h"
#include "sim/simulated_voice_device.h"
#include "tests/sim/answer_fates.h"
#include "tests/sim/random_fates.h"
#include "tests/support/scripted_messages.h"
#include "voicelib/voice_link.h"

namespace vessari::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every read is of this many bytes, from a directory entry or from the start of an audio block.
constexpr std::uint8_t kReadBytes = 8;
constexpr int kSlots = 3;
constexpr std::uint32_t kAudioBlocks[] = {1024, 1280, 1536, 1792};
constexpr std::size_t kPlaces = kSlots + std::size(kAudioBlocks);

std::uint32_t addressOfPlace(std::size_t place) {
    return place < kSlots ? static_cast<std::uint32_t>(place * 8) : kAudioBlocks[place - kSlots];
}

enum class VoiceOperation { Read, WriteBlock, WriteHeader };

// One voice link and device on a clock of their own; every directory entry and audio block starts with
// bytes of its own, and every write puts bytes there that no place has held.
class VoiceFarEnd {
public:
    bool open() { return m_sim.ok() && m_link.OpenComPort(m_sim.portPath(), "COM3"); }

    void setUp(std::mt19937& rng, std::deque<sim::AnswerFate> script) {
        for (int slot = 0; slot < kSlots; ++slot) {
            const std::uint32_t start = nextStart();
            m_sim.device().withState(
                [&](sim::VoiceDeviceState& s) { s.setEntry(slot, start, start + 1024, 1); });
        }
        for (const std::uint32_t address : kAudioBlocks) {
            const Bytes audio = freshAudio(rng);
            m_sim.device().withState([&](sim::VoiceDeviceState& s) {
                std::copy(audio.begin(), audio.end(), s.memory().begin() + address);
            });
        }
        m_sim.device().withFaults([&](sim::FaultPlan& f) { f.script = std::move(script); });
    }

    std::uint64_t now() { return m_clock.now(); }

    void run(VoiceOperation operation, std::size_t place, std::mt19937& rng, LinkTally& tally) {
        const std::uint32_t address = addressOfPlace(place);
        SCOPED_TRACE(testing::Message() << "operation " << static_cast<int>(operation) << " at " << address);
        switch (operation) {
            case VoiceOperation::Read: {
                ++tally.reads;
                if (m_link.ReadDeviceBlock(address, kReadBytes)) {
                    ++tally.readsTaken;
                    const auto data = m_link.blockData(kReadBytes);
                    EXPECT_EQ(Bytes(data.begin(), data.end()), held(address, kReadBytes))
                        << "a read took another request's answer";
                }
                break;
            }
            case VoiceOperation::WriteBlock: {
                if (place < kSlots) place = kSlots + place % std::size(kAudioBlocks);
                const std::uint32_t to = addressOfPlace(place);
                const Bytes audio = freshAudio(rng);
                ++tally.writes;
                if (m_link.WriteDeviceBlock(audio, to, 0)) {
                    ++tally.writesConfirmed;
                    EXPECT_EQ(held(to, audio.size()), audio)
                        << "a write the device never heard was confirmed";
                }
                break;
            }
            case VoiceOperation::WriteHeader: {
                const int slot = static_cast<int>(place % kSlots);
                const std::uint32_t start = nextStart();
                ++tally.writes;
                if (m_link.WriteMessageHeader(slot, start, 1024, 2)) {
                    ++tally.writesConfirmed;
                    const Bytes entry{static_cast<std::uint8_t>(start >> 16),
                                      static_cast<std::uint8_t>(start >> 8),
                                      static_cast<std::uint8_t>(start),
                                      static_cast<std::uint8_t>((start + 1024) >> 16),
                                      static_cast<std::uint8_t>((start + 1024) >> 8),
                                      static_cast<std::uint8_t>(start + 1024),
                                      2,
                                      0x80};
                    EXPECT_EQ(held(static_cast<std::uint32_t>(slot) * 8, 8), entry)
                        << "a write the device never heard was confirmed";
                }
                break;
            }
        }
        // The link's transfers report by their result alone.
        EXPECT_TRUE(m_messages.texts().empty());
    }

private:
    // A message start no entry has had: its three bytes tell the entries apart.
    std::uint32_t nextStart() { return 0x010000 + 0x100 * static_cast<std::uint32_t>(++m_made); }

    Bytes freshAudio(std::mt19937& rng) {
        Bytes audio(voice::kBlockSize);
        for (auto& b : audio) b = static_cast<std::uint8_t>(randomBelow(rng, 256));
        audio[0] = 0xA0;
        audio[1] = static_cast<std::uint8_t>(++m_made);
        return audio;
    }

    Bytes held(std::uint32_t address, std::size_t count) {
        m_sim.settle();
        return m_sim.device().withState([&](sim::VoiceDeviceState& s) {
            const auto from = s.memory().begin() + address;
            return Bytes(from, from + static_cast<std::ptrdiff_t>(count));
        });
    }

    VirtualClock m_clock;
    ScriptedMessages m_messages;
    sim::SimulatedVoiceDevice m_sim{m_clock};
    voice::VoiceLink m_link{m_clock, m_messages};
    int m_made = 0;
};

// Lateness at a read's 500 ms, a few attempts on, and at the bound itself. No noise: the voice device's
// write answers carry no frame check, so bytes after an answer could pass for the next one's.
FateOdds voiceOdds() {
    FateOdds odds;
    odds.lateLimitMs = voice::kLateLimitMs;
    odds.nearMs = 2000;
    odds.marks = {499, 500, 501, 520, 1000, 1001, 1500, 2000, 2500, 2999, 3000};
    odds.longestAnswer = kReadBytes + 4u;
    odds.cutMarks = {1, 2, 3, 6, 11};
    odds.noise = false;
    odds.noiseBeforePercent = 10;
    odds.noiseHeader = 0x7D;  // a voice device's answer begins so, and counts its data as an expander's
    return odds;
}

TEST(VoiceLinkLateAnswers, AreNeverTakenForAnotherRequestsAnswer) {
    constexpr unsigned kCases = 15;
    constexpr int kSteps = 8;
    const FateOdds odds = voiceOdds();
    LinkTally tally;
    const auto failed = failingSeeds(kCases, [&](unsigned seed) {
        std::mt19937 rng(seed);
        const auto script = randomScript(rng, odds, 3 * kSteps);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", script " << describeScript(script));
        VoiceFarEnd end;
        ASSERT_TRUE(end.open());
        end.setUp(rng, script);
        runSteps(kSteps, [&](int) {
            // Half of them reads, so that a late read's answer has another read of its length to meet.
            const std::uint32_t pick = randomBelow(rng, 4);
            const auto operation = pick < 2 ? VoiceOperation::Read : static_cast<VoiceOperation>(pick - 1);
            end.run(operation, randomBelow(rng, kPlaces), rng, tally);
        });
    });
    EXPECT_EQ(failed, std::vector<unsigned>{}) << "cases with another request's answer taken";
    tally.expectMostGotThrough();
}

// A device that fails every answer to a transfer's attempts in one way reaches the transfer's failure within
// a bound of the time a silent device takes: garbled answers within half as long again, answers cut anywhere
// within twice as long; for every transfer, on the virtual clock.
TEST(VoiceLinkLateAnswers, FailuresComeWithinTheirBoundOfASilentDevicesTime) {
    const struct {
        const char* what;
        sim::AnswerFate fate;
        double bound;
    } kinds[] = {
        {"garbled", garbled(), 1.5},
        {"garbled and late", garbled(700), 1.5},
        {"cut after 1 byte", cutAfter(1), 2.0},
        {"cut after 3", cutAfter(3), 2.0},
        {"cut in its middle", cutAfter(6), 2.0},
    };
    // Nothing when the transfer got through (a write's answer carries no check: garbled, it still says so).
    const auto failureTime = [](VoiceOperation operation,
                                const sim::AnswerFate& fate) -> std::optional<std::uint64_t> {
        std::mt19937 rng(5);
        VoiceFarEnd end;
        EXPECT_TRUE(end.open());
        end.setUp(rng, std::deque<sim::AnswerFate>(voice::kAttempts, fate));
        LinkTally tally;
        const std::uint64_t start = end.now();
        end.run(operation, kSlots + 1, rng, tally);
        if (tally.readsTaken + tally.writesConfirmed > 0) return std::nullopt;
        return end.now() - start;
    };
    for (const auto operation :
         {VoiceOperation::Read, VoiceOperation::WriteBlock, VoiceOperation::WriteHeader}) {
        SCOPED_TRACE(testing::Message() << "operation " << static_cast<int>(operation));
        const auto silent = failureTime(operation, kLost);
        ASSERT_TRUE(silent);
        for (const auto& kind : kinds) {
            SCOPED_TRACE(kind.what);
            if (const auto t = failureTime(operation, kind.fate)) {
                EXPECT_LE(static_cast<double>(*t), kind.bound * static_cast<double>(*silent));
            }
        }
    }
}

// A read's answer cut in its middle and followed at once by the answer to the next attempt: the halves XOR
// to the same value, and the first 12 bytes pass for a read's answer.
TEST(VoiceLinkLateAnswers, AnAnswerCutInItsMiddleAndFollowedByTheNextAttemptsIsNeverTaken) {
    std::mt19937 rng(3);
    VoiceFarEnd end;
    ASSERT_TRUE(end.open());
    // The first attempt answered 520 ms late, after its 500 ms, and cut after 6 of its 12 bytes; the second
    // at once (behind it).
    end.setUp(rng, {sim::AnswerFate{false, 520, 6, {}}, {}});
    LinkTally tally;
    end.run(VoiceOperation::Read, kSlots + 1, rng, tally);
}

}  // namespace
}  // namespace vessari::test
