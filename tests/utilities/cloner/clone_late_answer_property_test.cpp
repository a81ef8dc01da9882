// Whatever a far end that answers in order does with its answers (late by up to a second, cut at any byte,
// followed by noise, or its request never heard), Mirrant's stages never take one for another request's:
// an image read whole is the source's settings, a block reported written is in the expander, and "Done"
// means every block was. End to end through ptys against simulated expanders, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/virtual_clock.h"
#include "sim/simulated_expander.h"
#include "tests/sim/answer_fates.h"
#include "tests/sim/random_fates.h"
#include "tests/support/scripted_messages.h"
#include "utilities/cloner/blank_template.h"
#include "utilities/cloner/clone_transfer.h"

namespace vessari::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Script = std::deque<sim::AnswerFate>;

constexpr char kNoAnswerMessage[] = "Нет ответа от расширителя";
constexpr char kWrongCodeMessage[] = "Неверный код доступа";
// A block that reads back otherwise each time it was written: "... 0x6040 ...".
constexpr char kNotClearedStart[] = "Расширитель 1 не очищен: блок по адресу 0x";
constexpr char kNotWrittenStart[] = "Запись в расширитель 2 не выполнена: блок по адресу 0x";
constexpr char kSourceCodeWarning[] =
    "Расширитель 1 не подтвердил смену кода доступа: код доступа по умолчанию может быть не установлен.";
constexpr char kTargetCodeWarning[] =
    "Расширитель 2 не подтвердил смену кода доступа: новый код доступа может быть не установлен.";
// The smallest kind: 99 blocks up to 0x78C0, a block write waited for 100 ms.
constexpr std::uint8_t kSmallKind = 0x12;
constexpr std::uint32_t kSmallTop = 0x78C0;
constexpr std::uint16_t kSourceCode = 0x1234;
constexpr std::uint8_t kWriteCommand = 0x03;

class QuietView final : public CloneView {
public:
    void setStatus(const std::string&) override {}
    void setProgressRange(int) override {}
    void setProgress(int) override {}
    void pump() override {}
};

// A source of the small kind whose every block differs from every other.
void programDistinctSource(sim::ExpanderSim& device, std::mt19937& rng) {
    device.withState([&](sim::ExpanderState& s) {
        s.setIdentity(kSmallKind);
        s.accessCode = makeAccessCode(kSourceCode);
        for (std::uint32_t a = kCloneMemoryStart; a < 0x8000; a += kCloneBlockSize) {
            Bytes block(kCloneBlockSize);
            for (auto& b : block) b = static_cast<std::uint8_t>(randomBelow(rng, 256));
            block[0] = static_cast<std::uint8_t>((a - kCloneMemoryStart) / kCloneBlockSize);
            s.memory.writeRom(a, block);
        }
    });
}

// The settings memory up to the small kind's top, once the device has answered all it heard.
Bytes settingsUpToTop(sim::SimulatedExpander& unit) {
    unit.settle();
    return unit.device().withState([](sim::ExpanderState& s) {
        Bytes m;
        for (std::uint32_t a = kCloneMemoryStart; a < kSmallTop; ++a) m.push_back(s.memory.rom(a));
        return m;
    });
}

Bytes blockOf(const Bytes& memory, std::uint32_t address) {
    const auto from = memory.begin() + (address - kCloneMemoryStart);
    return Bytes(from, from + kCloneBlockSize);
}

// The addresses of the block writes the device heard, in order.
std::vector<std::uint32_t> heardWrites(sim::SimulatedExpander& unit) {
    unit.settle();
    std::vector<std::uint32_t> out;
    for (const auto& f : unit.device().requests()) {
        if (f.size() > 4 && f[2] == kWriteCommand)
            out.push_back(static_cast<std::uint32_t>(f[3] << 8 | f[4]));
    }
    return out;
}

// What an image must hold of a source: its settings, with the blocks that are not copied as 0xFF.
Bytes imageOf(const Bytes& source) {
    Bytes copy = source;
    for (std::uint32_t a = kCloneMemoryStart; a < kSmallTop; a += kCloneBlockSize) {
        if (isSkippedCloneBlock(a))
            std::fill_n(copy.begin() + (a - kCloneMemoryStart), kCloneBlockSize, std::uint8_t{0xFF});
    }
    return copy;
}

// The first block from `from` up (or down) to `to` where the two memories differ.
std::optional<std::uint32_t> firstDifference(const Bytes& got, const Bytes& expected, std::uint32_t from,
                                             std::uint32_t to) {
    for (std::uint32_t a = from; a < to; a += kCloneBlockSize) {
        if (blockOf(got, a) != blockOf(expected, a)) return a;
    }
    return std::nullopt;
}

// A failed stage says so once, with its own message.
void expectFailureMessage(const ScriptedMessages& messages) {
    const auto texts = messages.texts();
    const auto notTaken = [&](const char* start) {
        return texts.size() == 1 && texts[0].rfind(start, 0) == 0;
    };
    EXPECT_TRUE(texts == std::vector<std::string>{kNoAnswerMessage} ||
                texts == std::vector<std::string>{kWrongCodeMessage} || notTaken(kNotClearedStart) ||
                notTaken(kNotWrittenStart))
        << testing::PrintToString(texts);
}

AccessCode codeOf(sim::SimulatedExpander& unit) {
    unit.settle();
    return unit.device().withState([](sim::ExpanderState& s) { return s.accessCode; });
}

// "Неверный код доступа" only from an expander that takes neither of the stage's two codes (the source's and
// the default): one that holds the new code, its code change's answer lost, is no wrong code.
void expectWrongCodeOnlyWhenNeitherOpens(const ScriptedMessages& messages, sim::SimulatedExpander& unit) {
    if (messages.texts() != std::vector<std::string>{kWrongCodeMessage}) return;
    const AccessCode held = codeOf(unit);
    EXPECT_TRUE(held != makeAccessCode(kSourceCode) && held != kDefaultAccessCode)
        << "\"" << kWrongCodeMessage << "\" from an expander that holds one of the stage's codes";
}

// A stage that ends "Done" has given the expander its new code, or says that it may not have.
void expectCodeOrWarning(sim::SimulatedExpander& unit, const AccessCode& code, const std::string& warning,
                         const char* expected) {
    if (codeOf(unit) == code) return;
    EXPECT_NE(warning.find(expected), std::string::npos)
        << "\"Done\" with the code unchanged and no warning: " << testing::PrintToString(warning);
}

// A fresh link and stage on a clock of their own, and a fresh source with distinct blocks.
struct StageOneWorld {
    explicit StageOneWorld(std::mt19937& rng) {
        programDistinctSource(source.device(), rng);
        original = settingsUpToTop(source);
    }

    CloneTransfer::Result run(Script script) {
        source.device().withFaults([&](sim::FaultPlan& f) { f.script = std::move(script); });
        EXPECT_TRUE(link.open(source.portPath(), "COM1"));
        const auto result = transfer.readSource(kSourceCode, view);
        link.close();
        return result;
    }

    // Whatever the stage said: an image read whole is the source's, a block is cleared only after the one
    // below it was confirmed, and "Done" means the source is blank.
    void check(CloneTransfer::Result result) {
        const Bytes expectedImage = imageOf(original);
        if (transfer.imageComplete()) {
            Bytes image;
            for (std::uint32_t a = kCloneMemoryStart; a < kSmallTop; a += kCloneBlockSize) {
                const auto plain = transfer.image().plainBlock(a, defaultCloneKey());
                image.insert(image.end(), plain.begin(), plain.end());
            }
            const auto wrong = firstDifference(image, expectedImage, kCloneMemoryStart, kSmallTop);
            EXPECT_EQ(wrong, std::nullopt)
                << "the image holds another block's bytes at " << std::hex << *wrong;
        }
        const Bytes now = settingsUpToTop(source);
        const CloneMemory blankMemory = BuildBlankTemplate();
        const Bytes blank(blankMemory.begin(), blankMemory.begin() + (kSmallTop - kCloneMemoryStart));
        const auto writes = heardWrites(source);
        if (!transfer.imageComplete()) {
            EXPECT_TRUE(writes.empty()) << "the source was cleared before it was read";
        }
        if (result == CloneTransfer::Result::Done) {
            EXPECT_TRUE(transfer.imageComplete());
            const auto wrong = firstDifference(now, blank, kCloneMemoryStart, kSmallTop);
            EXPECT_EQ(wrong, std::nullopt)
                << "\"Done\" with the block at " << std::hex << *wrong << " not cleared";
            EXPECT_TRUE(messages.texts().empty()) << testing::PrintToString(messages.texts());
            expectCodeOrWarning(source, kDefaultAccessCode, transfer.warning(), kSourceCodeWarning);
            return;
        }
        expectFailureMessage(messages);
        expectWrongCodeOnlyWhenNeitherOpens(messages, source);
        if (writes.empty()) return;
        // The last block written to went out only once every block below it was confirmed.
        const std::uint32_t last = *std::max_element(writes.begin(), writes.end());
        const auto wrong = firstDifference(now, blank, kCloneMemoryStart, last);
        EXPECT_EQ(wrong, std::nullopt)
            << "the block at " << std::hex << *wrong << " was confirmed but not cleared";
    }

    VirtualClock clock;
    ScriptedMessages messages;
    sim::SimulatedExpander source{clock};
    CloneLink link{clock, messages};
    CloneTransfer transfer{link, messages, defaultCloneKey()};
    QuietView view;
    Bytes original;
};

// Stage 2 into a fresh blank target, from an image that a clean stage 1 read.
struct StageTwoWorld {
    StageTwoWorld(CloneTransfer& transfer, CloneLink& link, ScriptedMessages& messages, VirtualClock& clock)
        : transfer(transfer), link(link), messages(messages), target(clock) {
        target.device().withState([](sim::ExpanderState& s) { s.setIdentity(kSmallKind); });
    }

    CloneTransfer::Result run(Script script) {
        target.device().withFaults([&](sim::FaultPlan& f) { f.script = std::move(script); });
        EXPECT_TRUE(link.open(target.portPath(), "COM1"));
        const auto result = transfer.writeTarget(kSourceCode, view);
        link.close();
        return result;
    }

    // Blocks are written from the top down, each once the one above it was confirmed; "Done" means the
    // target holds the image.
    void check(CloneTransfer::Result result, const Bytes& expected) {
        const Bytes now = settingsUpToTop(target);
        if (result == CloneTransfer::Result::Done) {
            const auto wrong = firstDifference(now, expected, kCloneMemoryStart, kSmallTop);
            EXPECT_EQ(wrong, std::nullopt)
                << "\"Done\" with the block at " << std::hex << *wrong << " not written";
            EXPECT_TRUE(messages.texts().empty()) << testing::PrintToString(messages.texts());
            expectCodeOrWarning(target, makeAccessCode(kSourceCode), transfer.warning(), kTargetCodeWarning);
            return;
        }
        expectFailureMessage(messages);
        expectWrongCodeOnlyWhenNeitherOpens(messages, target);
        const auto writes = heardWrites(target);
        if (writes.empty()) return;
        const std::uint32_t lowest = *std::min_element(writes.begin(), writes.end());
        const auto wrong = firstDifference(now, expected, lowest + kCloneBlockSize, kSmallTop);
        EXPECT_EQ(wrong, std::nullopt)
            << "the block at " << std::hex << *wrong << " was confirmed but not written";
    }

    // Where counting cannot hold (an answer sent twice confirms a write the expander never heard), "Done"
    // still means the target holds every kept block of the image (the event log's blocks are filler, as in
    // stage 1), and a failure says so.
    void checkDone(CloneTransfer::Result result, const Bytes& expected) {
        if (result != CloneTransfer::Result::Done) {
            expectFailureMessage(messages);
            expectWrongCodeOnlyWhenNeitherOpens(messages, target);
            return;
        }
        EXPECT_TRUE(messages.texts().empty()) << testing::PrintToString(messages.texts());
        expectCodeOrWarning(target, makeAccessCode(kSourceCode), transfer.warning(), kTargetCodeWarning);
        const Bytes now = settingsUpToTop(target);
        for (std::uint32_t a = kCloneMemoryStart; a < kSmallTop; a += kCloneBlockSize) {
            if (isSkippedCloneBlock(a)) continue;
            EXPECT_EQ(blockOf(now, a), blockOf(expected, a))
                << "\"Done\" with the block at " << std::hex << a;
        }
    }

    CloneTransfer& transfer;
    CloneLink& link;
    ScriptedMessages& messages;
    sim::SimulatedExpander target;
    QuietView view;
};

// Lateness at the attempts' waits (30 ms for a block, 40 for the login and the identity, 100 for a block
// write, 150 for the code change and the restart), a few attempts on, and at the bound itself.
FateOdds cloneOdds() {
    FateOdds odds;
    odds.lateLimitMs = 1000;
    odds.marks = {29, 30, 31, 40, 41, 45, 99, 100, 101, 120, 150, 151, 180, 200, 250, 295, 999, 1000};
    odds.nearMs = 300;
    odds.cutMarks = {1, 2, 3, 34, 67};
    odds.noise = true;
    odds.lostPercent = 20;
    return odds;
}

// Stage 1 sends the login, the identity read, 99 block reads, 86 proving reads (the 43 kept blocks,
// downwards, in two parts each), 99 block writes, the code change and the restart, each once when answered at
// once. A run's random fates fall on a few requests in a row, among the reads or among the writes: one very
// late answer to a block read outlasts the read's attempts (20 of 30 ms) and ends the stage, and a stage
// that ends before its image is whole shows nothing of what it read.
constexpr std::uint32_t kFirstBlockRead = 2;
constexpr std::uint32_t kFirstBlockWrite = kFirstBlockRead + 99 + 2 * 43;
constexpr std::size_t kReadWindow = 10;
constexpr std::size_t kWriteWindow = 16;
// Stage 2 writes blocks, whose attempts (20 of 100 ms) outlast any answer: every request but the proving
// readings that follow each write has a random fate (a reading's 20 attempts of 30 ms are over before a very
// late answer comes, as stage 1's windows show).
constexpr std::size_t kStageTwoFates = 150;

bool isProvingRead(std::span<const std::uint8_t> request) {
    return request.size() > 5 && request[2] == 0x01 && request[5] != kCloneBlockSize;
}

struct StageOneScript {
    Script script;
    std::size_t from = 0;
};

StageOneScript windowScript(std::mt19937& rng, bool amongReads, const FateOdds& odds = cloneOdds()) {
    StageOneScript s;
    const std::size_t window = amongReads ? kReadWindow : kWriteWindow;
    s.from = amongReads ? kFirstBlockRead + randomBelow(rng, kFirstBlockWrite - kFirstBlockRead - kReadWindow)
                        : kFirstBlockWrite + randomBelow(rng, 99 - kWriteWindow);
    s.script.resize(s.from);
    for (const auto& fate : randomScript(rng, odds, window)) s.script.push_back(fate);
    return s;
}

std::string describeWindow(const StageOneScript& s) {
    return "from request " + std::to_string(s.from) + ": " +
           describeScript(Script(s.script.begin() + static_cast<std::ptrdiff_t>(s.from), s.script.end()));
}

TEST(MirrantLateAnswers, StageOneNeverTakesAnotherBlockOrAnUnheardWrite) {
    constexpr unsigned kRuns = 40;
    int done = 0;
    const auto failed = failingSeeds(kRuns, [&](unsigned seed) {
        std::mt19937 rng(seed);
        StageOneWorld world(rng);
        const StageOneScript script = windowScript(rng, seed % 2 == 1);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", script " << describeWindow(script));
        const auto result = world.run(script.script);
        world.check(result);
        if (result == CloneTransfer::Result::Done) ++done;
    });
    EXPECT_EQ(failed, std::vector<unsigned>{}) << "runs with another answer taken";
    EXPECT_GT(done, static_cast<int>(kRuns) / 3);  // not held by failing every stage
    RecordProperty("done", done);
}

TEST(MirrantLateAnswers, StageTwoNeverTakesAnUnheardWrite) {
    constexpr unsigned kRuns = 30;
    std::mt19937 sourceRng(99);
    StageOneWorld first(sourceRng);
    ASSERT_EQ(first.run({}), CloneTransfer::Result::Done);
    const Bytes expected = imageOf(first.original);
    int done = 0;
    const auto failed = failingSeeds(kRuns, [&](unsigned seed) {
        std::mt19937 rng(seed);
        first.messages.clear();
        StageTwoWorld world(first.transfer, first.link, first.messages, first.clock);
        world.target.device().withFaults([](sim::FaultPlan& f) {
            f.scriptTakes = [](std::span<const std::uint8_t> r) { return !isProvingRead(r); };
        });
        const Script script = randomScript(rng, cloneOdds(), kStageTwoFates);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", script " << describeScript(script));
        const auto result = world.run(script);
        world.check(result, expected);
        if (result == CloneTransfer::Result::Done) ++done;
    });
    EXPECT_EQ(failed, std::vector<unsigned>{}) << "runs with an unheard write taken";
    EXPECT_GT(done, static_cast<int>(kRuns) / 3);
    RecordProperty("done", done);
}

// The shortest cases that ended "Done" with another block's bytes, or with a block not cleared, when a
// failed attempt was followed by a fixed quiet spell; each as the source's script.
TEST(MirrantLateAnswers, TheShortestCasesEndWholeAndExact) {
    const auto late = [](std::uint32_t ms) { return sim::AnswerFate{false, ms, std::nullopt, {}}; };
    const sim::AnswerFate lost{true, 0, std::nullopt, {}};
    const sim::AnswerFate atOnce{};
    // The fates fall on all but the proving readings, which answer at once. Login, identity and the block
    // reads answered at once, then the writes: 0x6000's first attempt is answered 295 ms late, which the
    // third attempt takes (100 ms apart, the others' answers come behind it); 0x6040 at once; the first write
    // of 0x6080 never heard.
    constexpr std::size_t kBeforeWrites = 2 + 99;
    Script clearing(kBeforeWrites, atOnce);
    clearing.insert(clearing.end(), {late(295), atOnce, atOnce, atOnce, lost});
    // The same, 0x6000's first attempt answered after its 100 ms and taken by the second, whose own answer
    // comes after that; the first write of 0x6040 never heard.
    Script straggling(kBeforeWrites, atOnce);
    straggling.insert(straggling.end(), {late(150), late(200), lost});
    const struct {
        const char* what;
        Script script;
        std::vector<std::uint32_t> firstWrites;  // the block writes the source hears first
    } cases[] = {
        {"login and identity at once, block 0x6000 attempt 1 40 ms late, attempt 2 200 ms late, block 0x6040 "
         "60 ms late",
         {atOnce, atOnce, late(40), late(200), late(60)},
         {0x6000, 0x6040, 0x6080}},
        {"block write 0x6000 answered 295 ms late then at once, the write of 0x6080 lost",
         clearing,
         {0x6000, 0x6000, 0x6000, 0x6040, 0x6080, 0x60C0}},
        {"block write 0x6000 attempt 1 answered 150 ms late, attempt 2 200 ms late, the write of 0x6040 lost",
         straggling,
         {0x6000, 0x6000, 0x6040, 0x6080}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 rng(5);
        StageOneWorld world(rng);
        world.source.device().withFaults([](sim::FaultPlan& f) {
            f.scriptTakes = [](std::span<const std::uint8_t> r) { return !isProvingRead(r); };
        });
        const auto result = world.run(c.script);
        EXPECT_EQ(result, CloneTransfer::Result::Done);
        world.check(result);
        const auto writes = heardWrites(world.source);
        ASSERT_GE(writes.size(), c.firstWrites.size());
        EXPECT_EQ(std::vector<std::uint32_t>(writes.begin(), writes.begin() + c.firstWrites.size()),
                  c.firstWrites);
    }
}

// A block answer cut in its middle and followed at once by the answer to the next attempt at the same block:
// the halves XOR to the same value, and the first 68 bytes pass for a block answer.
TEST(MirrantLateAnswers, ABlockAnswerCutInItsMiddleAndFollowedByTheNextAttemptsIsNeverTaken) {
    std::mt19937 rng(5);
    StageOneWorld world(rng);
    // Login and identity at once; block 0x6000's first attempt answered 40 ms late and cut after 34 bytes,
    // the second at once (behind it).
    const auto result = world.run({{}, {}, sim::AnswerFate{false, 40, 34, {}}, {}});
    world.check(result);
}

// Answers the device (or a relay) sends twice, 100 to 300 ms apart, and answers later than any answer is
// counted (past the second and its margin): counting cannot tell either from the next request's answer.
// Stage 1 proves its image by a second reading before it clears anything, and stage 2 reads back what it
// wrote: never "Done", nor a cleared source, with another block's bytes in the image or the target.
FateOdds sentTwiceOdds(std::uint32_t percent) {
    FateOdds odds;
    odds.cleanPercent = 100;
    odds.againPercent = percent;
    return odds;
}

FateOdds someSentTwiceAmongFaultsOdds() {
    FateOdds odds = cloneOdds();
    odds.againPercent = 20;
    return odds;
}

FateOdds veryLateOdds() {
    FateOdds odds = cloneOdds();
    odds.lateLimitMs = 3000;
    odds.marks = {1101, 1150, 1200, 1260, 1500, 2000, 3000};
    return odds;
}

// Enough fates for every request of a stage, its tries included.
constexpr std::size_t kWholeStage = 5000;

struct UncountedCase {
    const char* what;
    FateOdds odds;
    bool wholeStage;  // else a window of requests, as above
};

const UncountedCase kUncountedCases[] = {
    {"every answer sent twice", sentTwiceOdds(100), true},
    {"a tenth of the answers sent twice", sentTwiceOdds(10), true},
    {"answers sent twice among late, cut, noisy and lost ones", someSentTwiceAmongFaultsOdds(), false},
    {"answers up to three seconds late", veryLateOdds(), false},
};

// Each stage's runs of a case in groups of seeds, each group a test of its own: a whole stage of answers sent
// twice is some two thousand exchanges, each a hand-over between the link and the device's thread, so on a
// busy machine the groups run side by side rather than one after the other.
constexpr unsigned kUncountedRuns = 12;
constexpr unsigned kSeedsPerGroup = 4;

struct UncountedSeeds {
    std::size_t kase;  // into kUncountedCases
    unsigned first;    // the group's seeds, from `first` up
};

std::vector<UncountedSeeds> uncountedSeedGroups() {
    std::vector<UncountedSeeds> groups;
    for (std::size_t k = 0; k < std::size(kUncountedCases); ++k) {
        for (unsigned first = 1; first <= kUncountedRuns; first += kSeedsPerGroup)
            groups.push_back({k, first});
    }
    return groups;
}

void PrintTo(const UncountedSeeds& group, std::ostream* out) {
    *out << kUncountedCases[group.kase].what << ", seeds from " << group.first;
}

// The case's words as a name, "EveryAnswerSentTwice_Seeds1To4".
std::string seedGroupName(const testing::TestParamInfo<UncountedSeeds>& info) {
    std::string name;
    bool wordStart = true;
    for (const char* c = kUncountedCases[info.param.kase].what; *c; ++c) {
        const auto ch = static_cast<unsigned char>(*c);
        if (!std::isalnum(ch)) {
            wordStart = true;
            continue;
        }
        name += static_cast<char>(std::exchange(wordStart, false) ? std::toupper(ch) : ch);
    }
    const unsigned last = std::min(info.param.first + kSeedsPerGroup - 1, kUncountedRuns);
    return name + "_Seeds" + std::to_string(info.param.first) + "To" + std::to_string(last);
}

// The seeds of the group whose run failed.
template <class RunSeed>
std::vector<unsigned> failingSeedsOf(const UncountedSeeds& group, RunSeed&& runSeed) {
    const unsigned runs = std::min(kSeedsPerGroup, kUncountedRuns - group.first + 1);
    std::vector<unsigned> failed;
    for (const unsigned run : failingSeeds(runs, [&](unsigned run) { runSeed(group.first + run - 1); }))
        failed.push_back(group.first + run - 1);
    return failed;
}

class MirrantUncountedStageOne : public testing::TestWithParam<UncountedSeeds> {};

TEST_P(MirrantUncountedStageOne, NeverClearsTheSourceNorEndsDoneWithAnAnswerSentTwiceOrVeryLate) {
    const UncountedCase& c = kUncountedCases[GetParam().kase];
    int done = 0;
    const auto failed = failingSeedsOf(GetParam(), [&](unsigned seed) {
        std::mt19937 rng(seed);
        StageOneWorld world(rng);
        StageOneScript script;
        if (c.wholeStage)
            script.script = randomScript(rng, c.odds, kWholeStage);
        else
            script = windowScript(rng, seed % 2 == 1, c.odds);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", script " << describeWindow(script));
        const auto result = world.run(script.script);
        world.check(result);
        if (result == CloneTransfer::Result::Done) ++done;
    });
    EXPECT_EQ(failed, std::vector<unsigned>{}) << "runs with another answer taken";
    RecordProperty(std::string("done, ") + c.what, done);
}

INSTANTIATE_TEST_SUITE_P(MirrantLateAnswers, MirrantUncountedStageOne,
                         testing::ValuesIn(uncountedSeedGroups()), seedGroupName);

class MirrantUncountedStageTwo : public testing::TestWithParam<UncountedSeeds> {};

TEST_P(MirrantUncountedStageTwo, NeverEndsDoneWithAnAnswerSentTwiceOrVeryLate) {
    const UncountedCase& c = kUncountedCases[GetParam().kase];
    std::mt19937 sourceRng(99);
    StageOneWorld first(sourceRng);
    ASSERT_EQ(first.run({}), CloneTransfer::Result::Done);
    const Bytes expected = imageOf(first.original);
    int done = 0;
    const auto failed = failingSeedsOf(GetParam(), [&](unsigned seed) {
        std::mt19937 rng(seed);
        first.messages.clear();
        StageTwoWorld world(first.transfer, first.link, first.messages, first.clock);
        const Script script = randomScript(rng, c.odds, c.wholeStage ? kWholeStage : kStageTwoFates);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", script " << describeScript(script));
        const auto result = world.run(script);
        world.checkDone(result, expected);
        if (result == CloneTransfer::Result::Done) ++done;
    });
    EXPECT_EQ(failed, std::vector<unsigned>{}) << "runs with another answer taken";
    RecordProperty(std::string("done, ") + c.what, done);
}

INSTANTIATE_TEST_SUITE_P(MirrantLateAnswers, MirrantUncountedStageTwo,
                         testing::ValuesIn(uncountedSeedGroups()), seedGroupName);

// Two answers sent twice, each timed so that its repeat is taken for the first reading of the block between
// them (0x7700, `FF 00 ...` between blocks of FF): once upwards, once downwards. Two readings of 64 bytes
// would agree on the neighbours' FF; the proving readings take no answer of another request's.
TEST(MirrantLateAnswers, ARepeatTakenForTheSameBlockInBothReadingsIsNeverProof) {
    const auto readsBlock = [](std::uint32_t address) {
        return [address](std::span<const std::uint8_t> r) {
            return r.size() > 4 && r[2] == 0x01 && (r[3] << 8 | r[4]) == static_cast<int>(address);
        };
    };
    for (const std::uint32_t again : {40u, 60u, 80u, 100u, 150u, 200u}) {
        SCOPED_TRACE(again);
        std::mt19937 rng(7);
        StageOneWorld world(rng);
        world.source.device().withState([](sim::ExpanderState& s) {
            for (std::uint32_t a = 0x7680; a < 0x7780; ++a) s.memory.setRom(a, 0xFF);
            for (std::uint32_t a = 0x7701; a < 0x7740; ++a) s.memory.setRom(a, 0x00);
        });
        world.original = settingsUpToTop(world.source);
        world.source.device().withFaults([&](sim::FaultPlan& f) {
            f.scriptTakes = [below = readsBlock(0x76C0), above = readsBlock(0x7740)](
                                std::span<const std::uint8_t> r) { return below(r) || above(r); };
        });
        const auto result = world.run({sentTwice(again), {}, sentTwice(again), {}});
        world.check(result);
        EXPECT_EQ(result, CloneTransfer::Result::Done);
    }
}

// A block write or a code change never heard, while an earlier status answer comes again in its place: the
// repeat passes every check of the answer, so only reading back tells. The fates fall on the logins, writes,
// code changes, restarts and session ends (the readings answer as asked). Never "Done" with a block not
// cleared or not written, nor with the code unchanged and no warning.
bool isRead(std::span<const std::uint8_t> request) {
    return request.size() > 2 && (request[2] == 0x00 || request[2] == 0x01);
}

std::size_t blockIndex(std::uint32_t address) {
    return (address - kCloneMemoryStart) / kCloneBlockSize;
}

struct UnheardCase {
    std::string what;
    Script script;
    bool codeChangeLost;
};

// Stage 1 over the small kind: the login, then the writes from 0x6000 up.
std::vector<UnheardCase> unheardClearingCases() {
    std::vector<UnheardCase> cases;
    for (const std::uint32_t again : {120u, 150u, 200u}) {
        const std::string after = ", the answer before it again " + std::to_string(again) + " ms later";
        // The login and the writes below `address`, the last of them answered twice.
        const auto upTo = [again](std::uint32_t address) {
            Script s(blockIndex(address));
            s.push_back(sentTwice(again));
            return s;
        };
        for (const std::uint32_t lost : {0x6040u, 0x7000u, 0x7880u}) {
            Script s = upTo(lost);
            s.push_back(kLost);
            char at[8];
            std::snprintf(at, sizeof at, "%04X", lost);
            cases.push_back({std::string("the clearing write of 0x") + at + " lost" + after, s, false});
        }
        Script busy = upTo(0x7400);
        busy.insert(busy.end(), {answeredBusy(), kLost});
        cases.push_back({"the clearing write of 0x7400 busy, then lost" + after, busy, false});
        // Every attempt at the code change lost.
        Script code = upTo(kSmallTop);
        code.insert(code.end(), 4, kLost);
        cases.push_back({"the code change lost" + after, code, true});
        // The restart's answer comes again in the window of the login with the new code, which is lost.
        code.insert(code.end(), {sentTwice(170), kLost});
        cases.push_back({"the code change lost" + after +
                             ", the login with the new code lost and the restart's "
                             "answer again in its place",
                         code, true});
    }
    return cases;
}

TEST(MirrantLateAnswers, StageOneNeverTakesAnUnheardClearingOrCodeChangeOnAStatusAnswerSentTwice) {
    for (const auto& c : unheardClearingCases()) {
        SCOPED_TRACE(c.what);
        std::mt19937 rng(3);
        StageOneWorld world(rng);
        world.source.device().withFaults([](sim::FaultPlan& f) {
            f.scriptTakes = [](std::span<const std::uint8_t> r) { return !isRead(r); };
        });
        const auto result = world.run(c.script);
        world.check(result);
        // Each block found otherwise is written again and proven: the stage ends as without the fault.
        EXPECT_EQ(result, CloneTransfer::Result::Done);
        if (c.codeChangeLost) {
            EXPECT_EQ(codeOf(world.source), makeAccessCode(kSourceCode));
        }
    }
}

TEST(MirrantLateAnswers, StageTwoNeverTakesAnUnheardWriteOrCodeChangeOnAStatusAnswerSentTwice) {
    std::mt19937 sourceRng(99);
    StageOneWorld first(sourceRng);
    ASSERT_EQ(first.run({}), CloneTransfer::Result::Done);
    const Bytes expected = imageOf(first.original);
    for (const std::uint32_t again : {120u, 150u, 200u}) {
        const std::string after = ", the answer before it again " + std::to_string(again) + " ms later";
        // The login, then the writes from the top down: 0x7880 first, 0x6000 last.
        const auto upTo = [again](std::size_t writesBefore) {
            Script s(writesBefore);
            s.push_back(sentTwice(again));
            return s;
        };
        Script lastWrite = upTo(98);
        lastWrite.push_back(kLost);
        Script busyWrite = upTo(40);
        busyWrite.insert(busyWrite.end(), {answeredBusy(), kLost});
        Script code = upTo(99);
        code.insert(code.end(), 4, kLost);
        const UnheardCase cases[] = {
            {"the write of 0x6000 lost" + after, lastWrite, false},
            {"a write busy, then lost" + after, busyWrite, false},
            {"the code change lost" + after, code, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            first.messages.clear();
            StageTwoWorld world(first.transfer, first.link, first.messages, first.clock);
            world.target.device().withFaults([](sim::FaultPlan& f) {
                f.scriptTakes = [](std::span<const std::uint8_t> r) { return !isRead(r); };
            });
            const auto result = world.run(c.script);
            world.check(result, expected);
            EXPECT_EQ(result, CloneTransfer::Result::Done);
            if (c.codeChangeLost) {
                EXPECT_EQ(codeOf(world.target), kDefaultAccessCode);
            }
        }
    }
}

// The same at random: the requests that are not reads (the logins, writes, code changes, restarts and
// session ends) lost, answered busy, answered twice 100 to 300 ms later, or carried out with their answer
// lost, the readings answered as asked. The expander holds its code as a real one does: a code change whose
// answer was lost has taken, and its retry with the old code is refused.
Script unheardScript(std::mt19937& rng) {
    Script script;
    for (std::size_t k = 0; k < 400; ++k) {
        const std::uint32_t roll = randomBelow(rng, 100);
        sim::AnswerFate fate;
        if (roll < 10)
            fate = kLost;
        else if (roll < 18)
            fate = answeredBusy();
        else if (roll < 45)
            fate = sentTwice(100 + randomBelow(rng, 201));
        else if (roll < 53)
            fate = kAnswerLost;
        script.push_back(fate);
    }
    return script;
}

TEST(MirrantLateAnswers, NeitherStageEndsDoneOnAnUnheardWriteOrCodeChangeAtRandom) {
    constexpr unsigned kRuns = 16;
    const auto writesOnly = [](sim::ExpanderSim& device) {
        device.withFaults([](sim::FaultPlan& f) {
            f.scriptTakes = [](std::span<const std::uint8_t> r) { return !isRead(r); };
        });
    };
    int done = 0;
    auto failed = failingSeeds(kRuns, [&](unsigned seed) {
        std::mt19937 rng(seed);
        StageOneWorld world(rng);
        writesOnly(world.source.device());
        const Script script = unheardScript(rng);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", script " << describeScript(script));
        const auto result = world.run(script);
        world.check(result);
        if (result == CloneTransfer::Result::Done) ++done;
    });
    EXPECT_EQ(failed, std::vector<unsigned>{}) << "stage 1 runs with an unheard write or code change taken";
    EXPECT_GT(done, static_cast<int>(kRuns) / 2);
    RecordProperty("stage 1 done", done);

    std::mt19937 sourceRng(99);
    StageOneWorld first(sourceRng);
    ASSERT_EQ(first.run({}), CloneTransfer::Result::Done);
    const Bytes expected = imageOf(first.original);
    done = 0;
    failed = failingSeeds(kRuns, [&](unsigned seed) {
        std::mt19937 rng(seed);
        first.messages.clear();
        StageTwoWorld world(first.transfer, first.link, first.messages, first.clock);
        writesOnly(world.target.device());
        const Script script = unheardScript(rng);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", script " << describeScript(script));
        const auto result = world.run(script);
        world.check(result, expected);
        if (result == CloneTransfer::Result::Done) ++done;
    });
    EXPECT_EQ(failed, std::vector<unsigned>{}) << "stage 2 runs with an unheard write or code change taken";
    EXPECT_GT(done, static_cast<int>(kRuns) / 2);
    RecordProperty("stage 2 done", done);
}

}  // namespace
}  // namespace vessari::test
