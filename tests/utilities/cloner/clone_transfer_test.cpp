// Both stages of cloning end to end, through pseudo-terminals, against simulated expanders.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/virtual_clock.h"
#include "sim/simulated_expander.h"
#include "tests/sim/answer_fates.h"
#include "tests/sim/lookalike_data.h"
#include "tests/support/fake_serial_devices.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/serial_reasons.h"
#include "tests/support/temp_dir.h"
#include "tests/utilities/cloner/cloner_title.h"
#include "utilities/cloner/blank_template.h"
#include "utilities/cloner/clone_file.h"
#include "utilities/cloner/clone_transfer.h"

namespace vessari {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr char kNoAnswer[] = "Нет ответа от расширителя";
constexpr char kWrongCode[] = "Неверный код доступа";
using test::kAppTitle;

class RecordingView final : public CloneView {
public:
    void setStatus(const std::string& text) override { statuses.push_back(text); }
    void setProgressRange(int maximum) override { ranges.push_back(maximum); }
    void setProgress(int value) override { progress = value; }
    // Runs before every attempt; `beforeAttempt` sees the number of the attempt about to go out.
    void pump() override {
        ++pumps;
        if (beforeAttempt) beforeAttempt(pumps);
    }

    std::function<void(int)> beforeAttempt;
    std::vector<std::string> statuses;
    std::vector<int> ranges;
    int progress = -1;
    int pumps = 0;
};

// A programmed unit: its own identity, access code and settings memory.
void programUnit(sim::ExpanderSim& device, std::uint8_t identity, std::uint16_t code, std::uint8_t seed) {
    device.withState([&](sim::ExpanderState& s) {
        s.setIdentity(identity);
        s.accessCode = makeAccessCode(code);
        for (std::uint32_t a = 0x6000; a < 0x8000; ++a) {
            s.memory.setRom(a, static_cast<std::uint8_t>(seed + 13 * a + (a >> 8)));
        }
        s.setSystemCode(0x1234);
        s.memory.setRom(0x6004, 0x33);  // channel 3
        s.memory.setRom(0x6007, 0x0F);
    });
}

Bytes settingsMemory(sim::ExpanderSim& device, std::uint32_t top) {
    return device.withState([&](sim::ExpanderState& s) {
        Bytes m;
        for (std::uint32_t a = 0x6000; a < top; ++a) m.push_back(s.memory.rom(a));
        return m;
    });
}

AccessCode codeOf(sim::ExpanderSim& device) {
    return device.withState([](sim::ExpanderState& s) { return s.accessCode; });
}

std::uint32_t addressOf(const Bytes& frame) {
    return static_cast<std::uint32_t>(frame[3] << 8 | frame[4]);
}

std::vector<Bytes> framesWithCommand(const std::vector<Bytes>& frames, std::uint8_t command) {
    std::vector<Bytes> out;
    for (const auto& f : frames) {
        if (f.size() > 2 && f[2] == command) out.push_back(f);
    }
    return out;
}

// The proving readings of `blocks` in turn, the first of them the `from`th of the stage: each block in two
// parts of a length that changes from block to block (2 and 62 bytes, 3 and 61, ... 31 and 33, then again).
std::vector<std::pair<std::uint32_t, std::uint8_t>> provingReads(const std::vector<std::uint32_t>& blocks,
                                                                 std::size_t from = 0) {
    std::vector<std::pair<std::uint32_t, std::uint8_t>> out;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const auto first = static_cast<std::uint8_t>(2 + (from + k) % 30);
        out.emplace_back(blocks[k], first);
        out.emplace_back(blocks[k] + first, static_cast<std::uint8_t>(64 - first));
    }
    return out;
}

std::vector<std::pair<std::uint32_t, std::uint8_t>> readsOf(const std::vector<Bytes>& reads,
                                                            std::size_t from) {
    std::vector<std::pair<std::uint32_t, std::uint8_t>> out;
    for (std::size_t i = from; i < reads.size(); ++i) out.emplace_back(addressOf(reads[i]), reads[i][5]);
    return out;
}

class CloneTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(source.ok());
        ASSERT_TRUE(target.ok());
    }

    CloneTransfer::Result stage1(std::uint16_t code) { return stage1On(source, code); }
    CloneTransfer::Result stage1On(sim::SimulatedExpander& unit, std::uint16_t code) {
        EXPECT_TRUE(link.open(unit.portPath(), "COM1"));
        const auto result = transfer.readSource(code, view);
        link.close();
        return result;
    }
    CloneTransfer::Result stage2(std::uint16_t code) {
        EXPECT_TRUE(link.open(target.portPath(), "COM1"));
        const auto result = transfer.writeTarget(code, view);
        link.close();
        return result;
    }
    // The source falls silent once it has received `count` frames of `command` (for `answers` answers).
    void silenceAfter(std::uint8_t command, std::size_t count, int answers = sim::FaultPlan::kAlways) {
        view.beforeAttempt = [this, command, count, answers, done = false](int) mutable {
            if (done || framesWithCommand(source.device().requests(), command).size() < count) return;
            source.device().injectFault(sim::Fault::Silence, answers);
            done = true;
        };
    }
    std::vector<Bytes> wire(sim::SimulatedExpander& unit) {
        unit.settle();
        return unit.device().requests();
    }
    // The image as stage 2 must leave it in the target: the source's memory, with the event log and
    // what follows it up to 0x7600 as 0xFF.
    static Bytes expectedCopy(const Bytes& original) {
        Bytes copy = original;
        for (std::size_t o = 0x800; o < 0x1600 && o < copy.size(); ++o) copy[o] = 0xFF;
        return copy;
    }

    VirtualClock clock;
    test::ScriptedMessages messages;
    sim::SimulatedExpander source{clock};
    sim::SimulatedExpander target{clock};
    CloneLink link{clock, messages};
    CloneTransfer transfer{link, messages, defaultCloneKey()};
    RecordingView view;
};

TEST_F(CloneTransferTest, StageOneLeavesTheSourceBlankWithTheDefaultCodeAndRestartsIt) {
    programUnit(source.device(), 0x41, 0x1234, 7);
    std::vector<std::uint64_t> times;
    view.beforeAttempt = [&](int) { times.push_back(clock.now()); };
    ASSERT_EQ(stage1(0x1234), CloneTransfer::Result::Done);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(transfer.warning().empty());
    EXPECT_TRUE(transfer.imageComplete());

    const CloneMemory blank = BuildBlankTemplate();
    EXPECT_EQ(settingsMemory(source.device(), 0x8000), Bytes(blank.begin(), blank.end()));
    EXPECT_EQ(codeOf(source.device()), kDefaultAccessCode);

    const auto frames = wire(source);
    ASSERT_GE(frames.size(), 6u);
    EXPECT_EQ(frames[0], (Bytes{0xDA, 0x04, 0x07, 0x12, 0x34, 0xA5, 0x5A, 0x00}));
    EXPECT_EQ(frames[1], (Bytes{0xDA, 0x03, 0x00, 0x00, 0x4C, 0x01, 0x94}));
    EXPECT_EQ(frames[2], (Bytes{0xDA, 0x03, 0x01, 0x60, 0x00, 0x40, 0xF8}));
    // The code change and the restart, then a login with the default code and a proving reading of the
    // first block in that session, which ends.
    const std::size_t n = frames.size();
    EXPECT_EQ(frames[n - 6], (Bytes{0xDA, 0x08, 0x07, 0x12, 0x34, 0xA5, 0x5A, 0x47, 0x25, 0xA5, 0x5A, 0x91}));
    EXPECT_EQ(frames[n - 5], (Bytes{0xDA, 0x00, 0x08, 0xD2}));
    EXPECT_EQ(frames[n - 4], (Bytes{0xDA, 0x04, 0x07, 0x47, 0x25, 0xA5, 0x5A, 0x44}));
    EXPECT_EQ(frames.back(), (Bytes{0xDA, 0x00, 0x06, 0xDC}));

    // Every block is read before the first one is cleared: 128 reads upwards, the 72 kept blocks (all but
    // 0x6800-0x75FF) read again downwards in two parts each; then each of the 128 blocks is cleared upwards
    // and read back in two parts before the next.
    const auto reads = framesWithCommand(frames, 0x01);
    const auto writes = framesWithCommand(frames, 0x03);
    ASSERT_EQ(reads.size(), 128u + 2 * 72u + 2 * 128u + 2u);
    ASSERT_EQ(writes.size(), 128u);
    EXPECT_EQ(frames[2 + 128], (Bytes{0xDA, 0x03, 0x01, 0x7F, 0xC0, 0x02, 0x65}));
    EXPECT_EQ(frames[2 + 128 + 1], (Bytes{0xDA, 0x03, 0x01, 0x7F, 0xC2, 0x3E, 0x5B}));
    std::vector<std::uint32_t> all;
    for (std::size_t i = 0; i < 128; ++i) {
        EXPECT_EQ(addressOf(reads[i]), 0x6000 + 64 * i);
        EXPECT_EQ(frames[2 + 128 + 2 * 72 + 3 * i], writes[i]);
        EXPECT_EQ(addressOf(writes[i]), 0x6000 + 64 * i);
        EXPECT_EQ(writes[i].size(), 70u);
        EXPECT_EQ(writes[i][1], 0x42);
        all.push_back(static_cast<std::uint32_t>(0x6000 + 64 * i));
    }
    std::vector<std::uint32_t> kept;
    for (std::uint32_t a = 0x7FC0; a >= 0x6000; a -= 64) {
        if (a < 0x6800 || a >= 0x7600) kept.push_back(a);
    }
    auto proving = provingReads(kept);
    for (const auto& r : provingReads(all, 72)) proving.push_back(r);
    for (const auto& r : provingReads({0x6000}, 72 + 128)) proving.push_back(r);
    EXPECT_EQ(readsOf(reads, 128), proving);
    EXPECT_EQ(view.statuses.back(), "Чтение настроек расширителя 1");
    EXPECT_EQ(view.ranges.back(), 64);
    EXPECT_EQ(view.progress, 64);
    // Kind 4 takes a block write after 40 ms (and 74 bytes on the line).
    const std::uint64_t step = times[2 + 128 + 2 * 72 + 1] - times[2 + 128 + 2 * 72];
    EXPECT_GE(step, 40u);
    EXPECT_LT(step, 60u);
}

// Source memory holding blocks that look like their own answer's start (AD 40 81 ...): stage 1 reads each
// at its first try, and stage 2 puts them into the target as they were.
TEST_F(CloneTransferTest, BlocksThatRepeatTheirOwnAnswersStartAreClonedAsTheyAre) {
    programUnit(source.device(), 0x41, 0x1234, 7);
    const auto rows = test::lookalikeData({0xAD, 0x40, 0x81}, kCloneBlockSize);
    constexpr std::uint32_t kFirst = 0x7800;  // above the event log, so copied to the target
    source.device().withState([&](sim::ExpanderState& s) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t i = 0; i < kCloneBlockSize; ++i)
                s.memory.setRom(static_cast<std::uint32_t>(kFirst + 64 * r + i), rows[r].data[i]);
        }
    });
    const Bytes original = settingsMemory(source.device(), 0x8000);
    ASSERT_EQ(stage1(0x1234), CloneTransfer::Result::Done);
    // Every read at its first try: the 128 blocks, the proving readings of the 72 kept ones and of the 128
    // cleared ones, and that of the first block with the new code.
    EXPECT_EQ(framesWithCommand(wire(source), 0x01).size(), 128u + 2 * 72u + 2 * 128u + 2u);

    target.device().withState([](sim::ExpanderState& s) { s.setIdentity(0x41); });
    ASSERT_EQ(stage2(0x1234), CloneTransfer::Result::Done);
    EXPECT_TRUE(messages.texts().empty());
    const Bytes copied = settingsMemory(target.device(), 0x8000);
    EXPECT_EQ(copied, expectedCopy(original));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto at = copied.begin() + static_cast<std::ptrdiff_t>(kFirst - 0x6000 + 64 * r);
        EXPECT_EQ(Bytes(at, at + 64), rows[r].data) << rows[r].what;
    }
}

TEST_F(CloneTransferTest, StageTwoWritesTheImageTopDownAndGivesTheTargetTheSourceCode) {
    programUnit(source.device(), 0x41, 0x1234, 7);
    const Bytes original = settingsMemory(source.device(), 0x8000);
    ASSERT_EQ(stage1(0x1234), CloneTransfer::Result::Done);

    target.device().withState([](sim::ExpanderState& s) { s.setIdentity(0x41); });
    ASSERT_EQ(stage2(0x1234), CloneTransfer::Result::Done);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(transfer.warning().empty());
    EXPECT_EQ(settingsMemory(target.device(), 0x8000), expectedCopy(original));
    EXPECT_EQ(codeOf(target.device()), makeAccessCode(0x1234));

    const auto frames = wire(target);
    EXPECT_EQ(frames[0], (Bytes{0xDA, 0x04, 0x07, 0x47, 0x25, 0xA5, 0x5A, 0x44}));
    EXPECT_EQ(frames[1], (Bytes{0xDA, 0x03, 0x00, 0x00, 0x4C, 0x01, 0x94}));
    EXPECT_EQ(frames[2], (Bytes{0xDA, 0x03, 0x01, 0x60, 0x00, 0x40, 0xF8}));
    const auto writes = framesWithCommand(frames, 0x03);
    ASSERT_EQ(writes.size(), 128u);
    for (std::size_t i = 0; i < 128; ++i) EXPECT_EQ(addressOf(writes[i]), 0x7FC0 - 64 * i);
    EXPECT_EQ(addressOf(writes.back()), 0x6000u);
    for (const auto& w : writes) {
        if (addressOf(w) < 0x6800 || addressOf(w) >= 0x7600) continue;
        EXPECT_EQ(Bytes(w.begin() + 5, w.end() - 1), Bytes(64, 0xFF)) << std::hex << addressOf(w);
    }
    // Each block is read back in two parts once written, before the next one is written; the proving readings
    // go on from stage 1's 201. After the code change and the restart, a login with the new code and a
    // proving reading of the first block, in a session that then ends.
    const auto reads = framesWithCommand(frames, 0x01);
    ASSERT_EQ(reads.size(), 1u + 2 * 128u + 2u);
    std::vector<std::uint32_t> downwards;
    for (std::uint32_t a = 0x7FC0; a >= 0x6000; a -= 64) downwards.push_back(a);
    auto proving = provingReads(downwards, 201);
    for (const auto& r : provingReads({0x6000}, 201 + 128)) proving.push_back(r);
    EXPECT_EQ(readsOf(reads, 1), proving);
    const auto firstWrite =
        static_cast<std::size_t>(std::find(frames.begin(), frames.end(), writes[0]) - frames.begin());
    EXPECT_EQ(frames[firstWrite + 1], reads[1]);
    EXPECT_EQ(frames[firstWrite + 2], reads[2]);
    EXPECT_EQ(frames[firstWrite + 3], writes[1]);
    const std::size_t n = frames.size();
    EXPECT_EQ(frames[n - 7], reads[reads.size() - 3]);  // the first block's, once written
    EXPECT_EQ(frames[n - 6], (Bytes{0xDA, 0x08, 0x07, 0x47, 0x25, 0xA5, 0x5A, 0x12, 0x34, 0xA5, 0x5A, 0x91}));
    EXPECT_EQ(frames[n - 5], (Bytes{0xDA, 0x00, 0x08, 0xD2}));
    EXPECT_EQ(frames[n - 4], (Bytes{0xDA, 0x04, 0x07, 0x12, 0x34, 0xA5, 0x5A, 0x00}));
    EXPECT_EQ(frames.back(), (Bytes{0xDA, 0x00, 0x06, 0xDC}));
    EXPECT_EQ(view.progress, 64);
}

// The readings that prove the image, and the reading back, take any settings an expander may hold: blocks
// all alike, neighbours alike in pairs or every other one, the blank source, a single block unlike the rest.
TEST_F(CloneTransferTest, EveryFormOfSettingsIsClonedExactly) {
    const auto fillWith = [](auto byteAt) {
        return [byteAt](sim::ExpanderState& s) {
            for (std::uint32_t a = 0x6000; a < 0x8000; ++a) s.memory.setRom(a, byteAt(a));
        };
    };
    const CloneMemory blank = BuildBlankTemplate();
    const struct {
        const char* what;
        std::function<void(sim::ExpanderState&)> program;
    } forms[] = {
        {"all 0xFF", fillWith([](std::uint32_t) { return std::uint8_t{0xFF}; })},
        {"all zero", fillWith([](std::uint32_t) { return std::uint8_t{0}; })},
        {"every other block alike",
         fillWith([](std::uint32_t a) { return std::uint8_t(a / 64 % 2 ? 0x5A : 0xA5); })},
        {"blocks alike in pairs", fillWith([](std::uint32_t a) { return std::uint8_t(a / 128 * 3); })},
        {"the blank source", fillWith([&](std::uint32_t a) { return blank[a - 0x6000]; })},
        {"one block unlike the 0xFF around it", fillWith([](std::uint32_t a) {
             return std::uint8_t(a < 0x7B00 || a >= 0x7B40 ? 0xFF : a == 0x7B00 ? 0xFF : 0x00);
         })},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        sim::SimulatedExpander from{clock}, into{clock};
        from.device().withState([&](sim::ExpanderState& s) {
            s.setIdentity(0x41);
            form.program(s);
        });
        into.device().withState([](sim::ExpanderState& s) { s.setIdentity(0x41); });
        const Bytes original = settingsMemory(from.device(), 0x8000);
        messages.clear();
        CloneTransfer clone{link, messages, defaultCloneKey()};
        ASSERT_TRUE(link.open(from.portPath(), "COM1"));
        ASSERT_EQ(clone.readSource(kDefaultAccessCodeValue, view), CloneTransfer::Result::Done);
        link.close();
        ASSERT_TRUE(link.open(into.portPath(), "COM1"));
        messages.answer(MsgAnswer::Yes);  // a source that starts otherwise than blank reads as programmed
        ASSERT_EQ(clone.writeTarget(kDefaultAccessCodeValue, view), CloneTransfer::Result::Done);
        link.close();
        EXPECT_EQ(settingsMemory(into.device(), 0x8000), expectedCopy(original));
        for (const auto& text : messages.texts()) EXPECT_EQ(text.rfind("Расширитель был", 0), 0u) << text;
    }
}

TEST_F(CloneTransferTest, ASmallerKindMovesLessMemoryAndWaitsLongerForAWrite) {
    programUnit(source.device(), 0x12, 0x4725, 3);
    std::vector<std::uint64_t> times;
    view.beforeAttempt = [&](int) { times.push_back(clock.now()); };
    ASSERT_EQ(stage1(0x4725), CloneTransfer::Result::Done);
    const auto frames = wire(source);
    EXPECT_EQ(framesWithCommand(frames, 0x01).size(), 99u + 2 * 43u + 2 * 99u + 2u);
    EXPECT_EQ(framesWithCommand(frames, 0x03).size(), 99u);
    EXPECT_EQ(addressOf(framesWithCommand(frames, 0x03).back()), 0x7880u);
    // A block write's attempt lasts its wait plus the time of 74 bytes on the line.
    const std::uint64_t step = times[2 + 99 + 2 * 43 + 1] - times[2 + 99 + 2 * 43];
    EXPECT_GE(step, 100u);
    EXPECT_LT(step, 120u);
}

TEST_F(CloneTransferTest, ASourceThatFallsSilentWhileBeingReadIsLeftAsItWas) {
    programUnit(source.device(), 0x41, 0x1234, 9);
    const Bytes original = settingsMemory(source.device(), 0x8000);
    silenceAfter(0x01, 40);
    EXPECT_EQ(stage1(0x1234), CloneTransfer::Result::Failed);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, kNoAnswer);
    EXPECT_EQ(messages.shown()[0].caption, kAppTitle);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
    EXPECT_FALSE(transfer.imageComplete());
    EXPECT_EQ(view.progress, 0);
    EXPECT_EQ(view.statuses.back(), "");
    EXPECT_EQ(settingsMemory(source.device(), 0x8000), original);
    EXPECT_EQ(codeOf(source.device()), makeAccessCode(0x1234));
    EXPECT_TRUE(framesWithCommand(wire(source), 0x03).empty());

    // The stage is simply repeated once the source answers again.
    source.device().withFaults([](sim::FaultPlan& f) { f.clear(); });
    view.beforeAttempt = nullptr;
    messages.clear();
    EXPECT_EQ(stage1(0x1234), CloneTransfer::Result::Done);
    EXPECT_TRUE(messages.texts().empty());
    target.device().withState([](sim::ExpanderState& s) { s.setIdentity(0x41); });
    ASSERT_EQ(stage2(0x1234), CloneTransfer::Result::Done);
    EXPECT_EQ(settingsMemory(target.device(), 0x8000), expectedCopy(original));
}

// The cable is pulled in the middle of stage 1: the exchange under way gets its twenty attempts without an
// answer and the stage ends as for a silent expander.
TEST_F(CloneTransferTest, ASourceUnpluggedWhileBeingReadEndsTheStageWithNoAnswer) {
    programUnit(source.device(), 0x41, 0x1234, 9);
    int unpluggedAt = 0;
    view.beforeAttempt = [&](int attempt) {
        if (unpluggedAt != 0 || framesWithCommand(source.device().requests(), 0x01).size() < 10) return;
        source.unplug();
        unpluggedAt = attempt;
    };
    EXPECT_EQ(stage1(0x1234), CloneTransfer::Result::Failed);
    ASSERT_NE(unpluggedAt, 0);
    EXPECT_EQ(view.pumps, unpluggedAt + 19);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, kNoAnswer);
    EXPECT_EQ(messages.shown()[0].caption, kAppTitle);
    EXPECT_FALSE(transfer.imageComplete());
    EXPECT_EQ(view.progress, 0);
    EXPECT_EQ(view.statuses.back(), "");
}

// Every answer Mirrant takes is whole: a block answer cut at each of its 68 bytes in turn, and write
// answers cut at each of their 4, followed by silence, are refused and asked for again, and the target
// ends up with exactly the source's settings.
TEST_F(CloneTransferTest, CutAnswersAreAskedForAgainAndNeverTaken) {
    programUnit(source.device(), 0x41, 0x1234, 7);
    const Bytes original = settingsMemory(source.device(), 0x8000);
    const auto cut = [](std::size_t keep) { return sim::AnswerFate{false, 0, keep, {}}; };
    // Stage 1: after the login and the identity, the first attempt at blocks 0 to 66 is cut after 1 to 67
    // bytes; each is read again whole.
    source.device().withFaults([&](sim::FaultPlan& f) {
        f.script = {{}, {}};
        for (std::size_t keep = 1; keep <= 67; ++keep) f.script.insert(f.script.end(), {cut(keep), {}});
    });
    ASSERT_EQ(stage1(0x1234), CloneTransfer::Result::Done);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(source.device().withFaults([](sim::FaultPlan& f) { return f.script.empty(); }));
    EXPECT_EQ(framesWithCommand(wire(source), 0x01).size(), 128u + 2 * 72u + 67u + 2 * 128u + 2u);

    // Stage 2: after the login and the identity, the blank check's block answer is cut, then every block
    // write's answer once, after 1 to 3 of its bytes (the proving readings answered whole).
    target.device().withState([](sim::ExpanderState& s) { s.setIdentity(0x41); });
    target.device().withFaults([&](sim::FaultPlan& f) {
        f.script = {{}, {}, cut(67), {}};
        for (std::size_t block = 0; block < 128; ++block)
            f.script.insert(f.script.end(), {cut(1 + block % 3), {}});
        f.scriptTakes = [](std::span<const std::uint8_t> r) { return !(r[2] == 0x01 && r[5] != 64); };
    });
    ASSERT_EQ(stage2(0x1234), CloneTransfer::Result::Done);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(transfer.warning().empty());
    const auto frames = wire(target);
    // The blank check twice, the reading back, and the first block's with the new code.
    EXPECT_EQ(framesWithCommand(frames, 0x01).size(), 2u + 2 * 128u + 2u);
    EXPECT_EQ(framesWithCommand(frames, 0x03).size(), 2u * 128u);
    EXPECT_EQ(settingsMemory(target.device(), 0x8000), expectedCopy(original));
}

// An expander that answers every read late, past the 30 or 40 ms an attempt waits, by up to the longest
// wait of an attempt: an answer to an earlier attempt is never taken for another block, and the image
// written to the target is the source's.
class LateClonedAnswersTest : public CloneTransferTest,
                              public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(LateClonedAnswersTest, AreNeverTakenForAnotherBlock) {
    const std::uint32_t lateMs = GetParam();
    programUnit(source.device(), 0x41, 0x1234, 7);
    const Bytes original = settingsMemory(source.device(), 0x8000);
    bool late = false;
    view.beforeAttempt = [&](int) {
        const auto frames = source.device().requests();
        const bool reading =
            !framesWithCommand(frames, 0x00).empty() && framesWithCommand(frames, 0x03).empty();
        if (reading == late) return;
        late = reading;
        source.device().withFaults([&](sim::FaultPlan& f) {
            f.clear();
            f.lateAnswersMs = {lateMs};
            if (late) f.inject(sim::Fault::Late);
        });
    };
    ASSERT_EQ(stage1(0x1234), CloneTransfer::Result::Done);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_GT(framesWithCommand(wire(source), 0x01).size(), 128u);  // blocks were asked for again

    target.device().withState([](sim::ExpanderState& s) { s.setIdentity(0x41); });
    view.beforeAttempt = nullptr;
    ASSERT_EQ(stage2(0x1234), CloneTransfer::Result::Done);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(settingsMemory(target.device(), 0x8000), expectedCopy(original));
}

INSTANTIATE_TEST_SUITE_P(Lateness, LateClonedAnswersTest, ::testing::Values(35u, 45u, 70u, 150u));

// The line goes down in the middle of an answer, at any of its bytes: the login's (4 bytes), the
// identity's (5) or the first block's (68). The exchange gets its attempts on the dead line and the stage
// ends as for an unplugged adapter, the source untouched.
TEST_F(CloneTransferTest, ALineLostMidAnswerEndsStageOneWithNoAnswer) {
    const struct {
        const char* what;
        std::size_t before;  // frames before the exchange
        std::size_t length;  // of its answer
        int attempts;
    } cases[] = {{"login", 0, 4, 250}, {"identity", 1, 5, 20}, {"block", 2, 68, 20}};
    for (const auto& c : cases) {
        for (std::size_t keep = 1; keep < c.length; ++keep) {
            SCOPED_TRACE(testing::Message() << c.what << ", kept " << keep);
            sim::SimulatedExpander unit{clock};
            ASSERT_TRUE(unit.ok());
            programUnit(unit.device(), 0x41, 0x1234, 5);
            const Bytes original = settingsMemory(unit.device(), 0x8000);
            test::ScriptedMessages shown;
            CloneLink line{clock, shown};
            CloneTransfer stage{line, shown, defaultCloneKey()};
            RecordingView seen;
            seen.beforeAttempt = [&](int) {
                if (unit.device().requests().size() != c.before) return;
                unit.device().withFaults([&](sim::FaultPlan& f) {
                    f.cutBytes = keep;
                    f.cutHangsUp = true;
                    f.inject(sim::Fault::Cut, 1);
                });
            };
            ASSERT_TRUE(line.open(unit.portPath(), "COM1"));
            EXPECT_EQ(stage.readSource(0x1234, seen), CloneTransfer::Result::Failed);
            line.close();
            EXPECT_EQ(shown.texts(), std::vector<std::string>{kNoAnswer});
            EXPECT_EQ(seen.pumps, static_cast<int>(c.before) + c.attempts);
            EXPECT_FALSE(stage.imageComplete());
            EXPECT_EQ(unit.device().requests().size(), c.before + 1);
            EXPECT_EQ(settingsMemory(unit.device(), 0x8000), original);
            EXPECT_EQ(codeOf(unit.device()), makeAccessCode(0x1234));
        }
    }
}

TEST(CloneLinkOpen, ThePortMessageAddsTheSystemsReason) {
    const std::string start =
        "Невозможно открыть ttyUSB0! Возможно, ресурс используется другой программой.\n";
    const struct {
        int error;
        std::string reason;
    } cases[] = {
        {EACCES, test::kReasonDialoutRu},
        {EBUSY, test::kReasonBusyRu},
        {ENOENT, test::kReasonMissingRu},
    };
    for (const auto& c : cases) {
        VirtualClock clock;
        test::ScriptedMessages messages;
        test::FakeSerialDevices devices(c.error, "dialout");
        CloneLink link(clock, messages, devices);
        EXPECT_FALSE(link.open("/dev/ttyUSB0", "ttyUSB0"));
        EXPECT_FALSE(link.isOpen());
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, start + c.reason);
        EXPECT_EQ(messages.shown()[0].caption, "Ошибка");
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
    }
}

TEST_F(CloneTransferTest, ASourceThatFallsSilentWhileBeingClearedLeavesACompleteImageThatCanBeSaved) {
    programUnit(source.device(), 0x41, 0x1234, 11);
    const Bytes original = settingsMemory(source.device(), 0x8000);
    silenceAfter(0x03, 4);
    EXPECT_EQ(stage1(0x1234), CloneTransfer::Result::Failed);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kNoAnswer});
    EXPECT_TRUE(transfer.imageComplete());

    test::TempDir dir;
    const auto file = (dir.path() / "source.cln").string();
    ASSERT_EQ(saveCloneFile(file, transfer.image().bytes()), 0);

    // A repeated stage 1 clears what is left without reading the half-cleared source again: only its
    // first block, to know it, then the proving readings of what it clears and of the first block with the
    // new code.
    source.device().withFaults([](sim::FaultPlan& f) { f.clear(); });
    source.device().clearRequests();
    view.beforeAttempt = nullptr;
    const CloneMemory imageBefore = transfer.image().bytes();
    EXPECT_EQ(stage1(0x1234), CloneTransfer::Result::Done);
    const auto reads = framesWithCommand(wire(source), 0x01);
    ASSERT_EQ(reads.size(), 1u + 2 * 128u + 2u);
    EXPECT_EQ(reads[0], (Bytes{0xDA, 0x03, 0x01, 0x60, 0x00, 0x40, 0xF8}));
    EXPECT_EQ(std::count_if(reads.begin(), reads.end(), [](const Bytes& r) { return r[5] == 64; }), 1);
    EXPECT_EQ(transfer.image().bytes(), imageBefore);
    const CloneMemory blank = BuildBlankTemplate();
    EXPECT_EQ(settingsMemory(source.device(), 0x8000), Bytes(blank.begin(), blank.end()));

    // The saved file carries the whole source into a target.
    CloneMemory loaded{};
    ASSERT_EQ(loadCloneFile(file, loaded), CloneFileStatus::Ok);
    ASSERT_EQ(transfer.replaceImage(loaded), CloneTransfer::ImageCheck::Taken);
    target.device().withState([](sim::ExpanderState& s) { s.setIdentity(0x41); });
    ASSERT_EQ(stage2(0x1234), CloneTransfer::Result::Done);
    EXPECT_EQ(settingsMemory(target.device(), 0x8000), expectedCopy(original));
}

// How far the first clearing of the source got before the source fell silent: no block, or four.
class RepeatedStageOneTest : public CloneTransferTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(RepeatedStageOneTest, ClearsOnlyTheExpanderWhoseImageIsHeld) {
    const std::size_t cleared = GetParam();
    programUnit(source.device(), 0x41, 0x1234, 11);
    if (cleared == 0)
        silenceAfter(0x01, 128 + 2 * 72);
    else
        silenceAfter(0x03, cleared);
    ASSERT_EQ(stage1(0x1234), CloneTransfer::Result::Failed);
    ASSERT_TRUE(transfer.imageComplete());
    view.beforeAttempt = nullptr;
    const CloneMemory image = transfer.image().bytes();

    // Another expander on the line, of the same kind and then of a smaller one: refused untouched.
    for (const std::uint8_t identity : {0x41, 0x12}) {
        programUnit(target.device(), identity, 0x1234, 99);
        const Bytes before = settingsMemory(target.device(), 0x8000);
        target.device().clearRequests();
        messages.clear();
        EXPECT_EQ(stage1On(target, 0x1234), CloneTransfer::Result::Failed);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text,
                  "К компьютеру подключён не расширитель 1: его настройки не совпадают со считанными. "
                  "Расширитель не изменён.");
        EXPECT_EQ(messages.shown()[0].caption, kAppTitle);
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
        const auto frames = wire(target);
        EXPECT_TRUE(framesWithCommand(frames, 0x03).empty());
        EXPECT_EQ(framesWithCommand(frames, 0x07).size(), 1u);  // its login only
        EXPECT_EQ(settingsMemory(target.device(), 0x8000), before);
        EXPECT_EQ(codeOf(target.device()), makeAccessCode(0x1234));
        EXPECT_EQ(transfer.image().bytes(), image);
    }

    // The source itself is cleared.
    source.device().withFaults([](sim::FaultPlan& f) { f.clear(); });
    messages.clear();
    EXPECT_EQ(stage1(0x1234), CloneTransfer::Result::Done);
    EXPECT_TRUE(messages.texts().empty());
    const CloneMemory blank = BuildBlankTemplate();
    EXPECT_EQ(settingsMemory(source.device(), 0x8000), Bytes(blank.begin(), blank.end()));
    EXPECT_EQ(codeOf(source.device()), kDefaultAccessCode);
}

INSTANTIATE_TEST_SUITE_P(ClearedBlocks, RepeatedStageOneTest, ::testing::Values(0, 4));

TEST_F(CloneTransferTest, StageTwoRefusesATargetWithAnotherMemorySizeBeforeWritingAnything) {
    programUnit(source.device(), 0x41, 0x4725, 5);
    const Bytes original = settingsMemory(source.device(), 0x8000);
    ASSERT_EQ(stage1(0x4725), CloneTransfer::Result::Done);

    for (const std::uint8_t identity : {0x12, 0x21}) {
        target.device().withState([&](sim::ExpanderState& s) {
            s.memory.clearSettings();
            s.setIdentity(identity);
        });
        const Bytes before = settingsMemory(target.device(), 0x8000);
        target.device().clearRequests();
        messages.clear();
        EXPECT_EQ(stage2(0x4725), CloneTransfer::Result::Failed);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text,
                  "Расширитель 2 другого типа, чем расширитель 1: объём памяти настроек не совпадает. "
                  "Расширитель 2 не изменён.");
        EXPECT_EQ(messages.shown()[0].caption, kAppTitle);
        const auto frames = wire(target);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[1], (Bytes{0xDA, 0x03, 0x00, 0x00, 0x4C, 0x01, 0x94}));
        EXPECT_EQ(settingsMemory(target.device(), 0x8000), before);
        EXPECT_EQ(view.progress, 0);
    }

    // Another kind with as much memory takes the image.
    target.device().withState([](sim::ExpanderState& s) { s.setIdentity(0x51); });
    messages.clear();
    EXPECT_EQ(stage2(0x4725), CloneTransfer::Result::Done);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(settingsMemory(target.device(), 0x8000), expectedCopy(original));
}

TEST_F(CloneTransferTest, AnImageOfAnotherKeyIsNotTaken) {
    programUnit(source.device(), 0x41, 0x4725, 5);
    ASSERT_EQ(stage1(0x4725), CloneTransfer::Result::Done);
    const CloneMemory own = transfer.image().bytes();

    CloneKey otherKey = defaultCloneKey();
    otherKey.key = {0x1111, 0x2222, 0x3333, 0x4444};
    CloneTransfer other{link, messages, otherKey};
    programUnit(target.device(), 0x41, 0x4725, 6);
    ASSERT_TRUE(link.open(target.portPath(), "COM1"));
    ASSERT_EQ(other.readSource(0x4725, view), CloneTransfer::Result::Done);
    link.close();

    EXPECT_EQ(transfer.replaceImage(other.image().bytes()), CloneTransfer::ImageCheck::Damaged);
    EXPECT_EQ(transfer.image().bytes(), own);
    EXPECT_EQ(other.replaceImage(other.image().bytes()), CloneTransfer::ImageCheck::Taken);
    EXPECT_EQ(transfer.replaceImage(own), CloneTransfer::ImageCheck::Taken);
}

// A file holds as much settings memory as its source had: one of another size would put its empty
// blocks, deciphered to noise, into the target, or lose its upper blocks.
TEST_F(CloneTransferTest, AnImageOfAnotherMemorySizeIsNotTakenAndTheHeldOneIsWritten) {
    programUnit(source.device(), 0x41, 0x4725, 5);
    const Bytes original = settingsMemory(source.device(), 0x8000);
    ASSERT_EQ(stage1(0x4725), CloneTransfer::Result::Done);
    const CloneMemory own = transfer.image().bytes();

    for (const std::uint32_t top : {0x78C0u, 0x7AC0u}) {
        CloneImage smaller;
        for (std::uint32_t a = 0x6000; a < top; a += 64) {
            std::array<std::uint8_t, 64> block;
            std::copy_n(original.begin() + (a - 0x6000), 64, block.begin());
            if (a >= 0x6800 && a < 0x7600) block.fill(0xFF);
            smaller.storeBlock(a, block, defaultCloneKey());
        }
        EXPECT_EQ(transfer.replaceImage(smaller.bytes()), CloneTransfer::ImageCheck::OtherKind) << top;
        EXPECT_EQ(transfer.image().bytes(), own);
    }

    target.device().withState([](sim::ExpanderState& s) { s.setIdentity(0x41); });
    ASSERT_EQ(stage2(0x4725), CloneTransfer::Result::Done);
    EXPECT_EQ(settingsMemory(target.device(), 0x8000), expectedCopy(original));
}

TEST_F(CloneTransferTest, AWrongCodeEndsTheStageAtOnce) {
    programUnit(source.device(), 0x41, 0x1234, 5);
    const Bytes original = settingsMemory(source.device(), 0x8000);
    EXPECT_EQ(stage1(0x1111), CloneTransfer::Result::Failed);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kWrongCode});
    EXPECT_EQ(wire(source).size(), 1u);
    EXPECT_EQ(settingsMemory(source.device(), 0x8000), original);
}

TEST_F(CloneTransferTest, ASilentExpanderGetsTwoHundredFiftyLoginAttempts) {
    source.device().injectFault(sim::Fault::Silence);
    const std::uint64_t start = clock.now();
    EXPECT_EQ(stage1(0x4725), CloneTransfer::Result::Failed);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kNoAnswer});
    EXPECT_EQ(wire(source).size(), 250u);
    EXPECT_EQ(view.ranges.front(), 250);
    EXPECT_GE(clock.now() - start, 250u * 40u);
}

TEST_F(CloneTransferTest, TheLastAllowedAttemptStillCounts) {
    programUnit(source.device(), 0x41, 0x4725, 5);
    silenceAfter(0x01, 10, 19);
    EXPECT_EQ(stage1(0x4725), CloneTransfer::Result::Done);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(framesWithCommand(wire(source), 0x01).size(), 128u + 2 * 72u + 19u + 2 * 128u + 2u);
}

TEST_F(CloneTransferTest, AnUnconfirmedCodeChangeAndRestartGiveAWarningNotAPlainSuccess) {
    programUnit(source.device(), 0x41, 0x1234, 5);
    silenceAfter(0x01, 128 + 2 * 72 + 2 * 128);  // once the last block cleared is read back
    EXPECT_EQ(stage1(0x1234), CloneTransfer::Result::Done);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(transfer.warning(),
              "Расширитель 1 не подтвердил смену кода доступа: код доступа по умолчанию может быть не "
              "установлен.\r\nРасширитель 1 не подтвердил перезапуск.");
    // The code change and the restart get their four attempts, the end of the session too, and the login
    // with the new code a stage's 250.
    const auto frames = wire(source);
    EXPECT_EQ(framesWithCommand(frames, 0x07).size(), 1u + 4u + 250u);
    EXPECT_EQ(framesWithCommand(frames, 0x08).size(), 4u);
    EXPECT_EQ(framesWithCommand(frames, 0x06).size(), 4u);
}

// A code change heard, its answer lost: the retry with the old code is refused by an expander that already
// holds the new one. The stage logs in with the new code once the pause of that refusal is over and goes on
// to the restart and its confirmation; only an expander that takes neither code ends it with "Неверный код
// доступа". In each stage, the expander holding the new code or a third one by the retry.
struct RefusedRetryCase {
    const char* what;
    bool stageTwo;
    std::optional<std::uint16_t> codeByTheRetry;  // else the change took
};

void PrintTo(const RefusedRetryCase& c, std::ostream* out) {
    *out << c.what;
}

class RefusedCodeChangeRetryTest : public CloneTransferTest,
                                   public ::testing::WithParamInterface<RefusedRetryCase> {};

Bytes loginFrame(std::uint16_t code) {
    Bytes f{0xDA, 0x04, 0x07, static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code),
            0xA5, 0x5A};
    std::uint8_t x = 0;
    for (const auto b : f) x ^= b;
    f.push_back(x);
    return f;
}

TEST_P(RefusedCodeChangeRetryTest, IsAWrongCodeOnlyWhenNeitherCodeOpens) {
    const RefusedRetryCase& c = GetParam();
    SCOPED_TRACE(c.what);
    const auto isCodeChange = [](std::span<const std::uint8_t> r) { return r.size() == 12 && r[2] == 0x07; };
    programUnit(source.device(), 0x41, 0x1234, 7);
    sim::SimulatedExpander& unit = c.stageTwo ? target : source;
    if (c.stageTwo) {
        ASSERT_EQ(stage1(0x1234), CloneTransfer::Result::Done);
        target.device().withState([](sim::ExpanderState& s) { s.setIdentity(0x41); });
    }
    const std::uint16_t oldCode = c.stageTwo ? 0x4725 : 0x1234;
    const std::uint16_t newCode = c.stageTwo ? 0x1234 : 0x4725;
    unit.device().withFaults([&](sim::FaultPlan& f) {
        f.script = {test::cutAfter(0)};
        f.scriptTakes = isCodeChange;
    });
    if (c.codeByTheRetry) {
        view.beforeAttempt = [&, done = false](int) mutable {
            const auto heard = unit.device().requests();
            if (done || std::none_of(heard.begin(), heard.end(), isCodeChange)) return;
            unit.device().withState(
                [&](sim::ExpanderState& s) { s.accessCode = makeAccessCode(*c.codeByTheRetry); });
            done = true;
        };
    }
    const std::uint64_t start = clock.now();
    const auto result = c.stageTwo ? stage2(0x1234) : stage1(0x1234);

    const auto frames = wire(unit);
    ASSERT_EQ(std::count_if(frames.begin(), frames.end(), isCodeChange), 2);
    const auto retry = std::find_if(std::find_if(frames.begin(), frames.end(), isCodeChange) + 1,
                                    frames.end(), isCodeChange);
    // After the refused retry, logins with the new code: refused with the pause for 8 s, then taken or not.
    auto next =
        std::find_if(retry + 1, frames.end(), [&](const Bytes& r) { return r != loginFrame(newCode); });
    EXPECT_GT(next - retry - 1, 1);
    if (!c.codeByTheRetry) {
        EXPECT_EQ(result, CloneTransfer::Result::Done);
        EXPECT_TRUE(messages.texts().empty()) << testing::PrintToString(messages.texts());
        EXPECT_EQ(transfer.warning(), "");  // the new code confirmed
        EXPECT_EQ(codeOf(unit.device()), makeAccessCode(newCode));
        // Then the restart, and the confirmation: a login with the new code, a proving reading, the end.
        ASSERT_NE(next, frames.end());
        EXPECT_EQ(*next, (Bytes{0xDA, 0x00, 0x08, 0xD2}));
        const std::size_t n = frames.size();
        EXPECT_EQ(frames[n - 4], loginFrame(newCode));
        EXPECT_EQ(frames.back(), (Bytes{0xDA, 0x00, 0x06, 0xDC}));
        EXPECT_GE(clock.now() - start, 8000u);
        return;
    }
    EXPECT_EQ(result, CloneTransfer::Result::Failed);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kWrongCode});
    EXPECT_EQ(view.progress, 0);
    EXPECT_EQ(codeOf(unit.device()), makeAccessCode(*c.codeByTheRetry));
    // The new code refused once its pause was over, then the old one likewise; nothing else was sent.
    ASSERT_NE(next, frames.end());
    const auto rest =
        std::find_if(next, frames.end(), [&](const Bytes& r) { return r != loginFrame(oldCode); });
    EXPECT_GT(rest - next, 1);
    EXPECT_EQ(rest, frames.end());
}

INSTANTIATE_TEST_SUITE_P(
    Stages, RefusedCodeChangeRetryTest,
    ::testing::Values(RefusedRetryCase{"stage 1, the change taken", false, std::nullopt},
                      RefusedRetryCase{"stage 2, the change taken", true, std::nullopt},
                      RefusedRetryCase{"stage 1, a third code by the retry", false, 0x5555},
                      RefusedRetryCase{"stage 2, a third code by the retry", true, 0x5555}),
    [](const ::testing::TestParamInfo<RefusedRetryCase>& info) {
        return std::string(info.param.stageTwo ? "StageTwo" : "StageOne") +
               (info.param.codeByTheRetry ? "AThirdCode" : "TheChangeTaken");
    });

TEST_F(CloneTransferTest, AProgrammedTargetIsWrittenOnlyWhenTheUserAgrees) {
    programUnit(source.device(), 0x41, 0x4725, 5);
    ASSERT_EQ(stage1(0x4725), CloneTransfer::Result::Done);
    programUnit(target.device(), 0x41, 0x4725, 77);
    const Bytes targetBefore = settingsMemory(target.device(), 0x8000);

    messages.answer(MsgAnswer::No);
    EXPECT_EQ(stage2(0x4725), CloneTransfer::Result::Failed);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(
        messages.shown()[0].text,
        "Расширитель был запрограммирован для работы в системе с кодом \"12xx\". Все содержащиеся в нем "
        "настройки будут удалены. Продолжить?     ");
    EXPECT_EQ(messages.shown()[0].caption, "Подтверждение");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(messages.shown()[0].defaultAnswer, MsgAnswer::No);  // Return keeps the target's settings
    EXPECT_EQ(settingsMemory(target.device(), 0x8000), targetBefore);
    EXPECT_EQ(view.progress, 0);

    messages.clear();
    target.device().clearRequests();
    messages.answer(MsgAnswer::Yes);
    EXPECT_EQ(stage2(0x4725), CloneTransfer::Result::Done);
    const auto frames = wire(target);
    EXPECT_EQ(frames[3], frames[0]);  // logged in again after the question
    EXPECT_EQ(framesWithCommand(frames, 0x03).size(), 128u);
}

// A block whose write the expander accepts without carrying it out, once or at every attempt: it is read
// back and written again, and when its twenty attempts never take, the stage stops there and names the
// block. Stage 1 leaves the source cleared below it and untouched above; stage 2 can be run again.
TEST_F(CloneTransferTest, ABlockThatDoesNotTakeItsWriteIsWrittenAgainOrNamed) {
    const auto writesOf = [](std::uint32_t address) {
        return [address](std::span<const std::uint8_t> r) {
            return r.size() > 4 && r[2] == 0x03 && addressOf(Bytes(r.begin(), r.end())) == address;
        };
    };
    const auto unheededWrites = [&](sim::SimulatedExpander& unit, std::uint32_t address, std::size_t count) {
        unit.device().withFaults([&](sim::FaultPlan& f) {
            f.script.assign(count, test::unheeded());
            f.scriptTakes = writesOf(address);
        });
    };
    const CloneMemory blank = BuildBlankTemplate();
    const Bytes blankBytes(blank.begin(), blank.end());
    programUnit(source.device(), 0x41, 0x1234, 7);
    const Bytes original = settingsMemory(source.device(), 0x8000);

    // Stage 1: 0x6040 never takes its clearing.
    unheededWrites(source, 0x6040, 20);
    EXPECT_EQ(stage1(0x1234), CloneTransfer::Result::Failed);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              "Расширитель 1 не очищен: блок по адресу 0x6040 после записи содержит прежние данные, запись в "
              "расширитель не выполнена.");
    EXPECT_EQ(messages.shown()[0].caption, kAppTitle);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
    EXPECT_EQ(view.progress, 0);
    EXPECT_TRUE(transfer.imageComplete());
    auto frames = wire(source);
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), writesOf(0x6040)), 20);
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), writesOf(0x6080)), 0);
    Bytes expected = original;
    std::copy_n(blankBytes.begin(), 64, expected.begin());
    EXPECT_EQ(settingsMemory(source.device(), 0x8000), expected);

    // Repeated, the clearing takes at its second write.
    unheededWrites(source, 0x6040, 1);
    source.device().clearRequests();
    messages.clear();
    EXPECT_EQ(stage1(0x1234), CloneTransfer::Result::Done);
    EXPECT_TRUE(messages.texts().empty());
    frames = wire(source);
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), writesOf(0x6040)), 2);
    EXPECT_EQ(settingsMemory(source.device(), 0x8000), blankBytes);

    // Stage 2: 0x7800 never takes its write, then takes it at the second.
    target.device().withState([](sim::ExpanderState& s) { s.setIdentity(0x41); });
    unheededWrites(target, 0x7800, 20);
    messages.clear();
    EXPECT_EQ(stage2(0x1234), CloneTransfer::Result::Failed);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Запись в расширитель 2 не выполнена: блок по адресу "
                                       "0x7800 после записи содержит другие данные."});
    frames = wire(target);
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), writesOf(0x7800)), 20);
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), writesOf(0x77C0)), 0);
    EXPECT_EQ(codeOf(target.device()), kDefaultAccessCode);

    unheededWrites(target, 0x7800, 1);
    target.device().clearRequests();
    messages.clear();
    EXPECT_EQ(stage2(0x1234), CloneTransfer::Result::Done);  // its identity block still blank: no question
    EXPECT_TRUE(messages.texts().empty());
    frames = wire(target);
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), writesOf(0x7800)), 2);
    EXPECT_EQ(settingsMemory(target.device(), 0x8000), expectedCopy(original));
    EXPECT_EQ(codeOf(target.device()), makeAccessCode(0x1234));
}

}  // namespace
}  // namespace vessari
