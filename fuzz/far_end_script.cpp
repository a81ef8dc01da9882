// The far end's script as the input: a simulated expander answers Talvoro's link in order, each answer at
// once or late by up to a second, cut at any byte, followed by noise, or its request never heard; reads of
// same-length blocks with contents of their own and writes go through CComPort on the virtual clock. A read
// reported as a success holds its own block's bytes; a write reported as confirmed is in the device.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tests/sim/answer_fates.h"
#include "tests/sim/talvoro_far_end.h"

using namespace vessari;

namespace {

constexpr std::size_t kMaxSteps = 8;
constexpr std::size_t kMaxFates = 40;
constexpr std::uint32_t kLateLimit = kExpanderLateLimitMs;
constexpr std::size_t kLongestAnswer = test::kFarEndBlockBytes + 4;

// A fate's first byte: bit 0 lost, bit 1 late (a 16-bit lateness follows), bit 2 cut (its position
// follows), bits 3-4 the number of noise bytes (they follow).
constexpr std::uint8_t kLost = 0x01;
constexpr std::uint8_t kLate = 0x02;
constexpr std::uint8_t kCut = 0x04;
constexpr int kNoiseShift = 3;

// Noise never begins an answer (0xAD, or 0x5E for a keypad): noise that forms a whole answer is a device
// answering twice, which no rule of order survives. Such a byte stands for its neighbour. Nor does noise
// follow a cut answer (its bytes are read and dropped): cut bytes with noise behind them are an answer
// garbled, whose bytes the far end could make pass any checksum.
std::uint8_t noiseByte(std::uint8_t b) {
    return b == 0xAD || b == 0x5E ? static_cast<std::uint8_t>(b ^ 1) : b;
}

// Input: the number of steps (1 + byte % 8), a byte for each step (kind = byte % 3, block = byte / 3 % 4),
// then the fates of the requests in order, at most 40; requests beyond them are answered as asked.
struct Script {
    std::vector<test::FarEndStep> steps;
    std::deque<sim::AnswerFate> fates;
};

Script decode(std::span<const std::uint8_t> input) {
    fuzz::InputReader in(input);
    Script s;
    const std::size_t steps = 1 + in.byte() % kMaxSteps;
    for (std::size_t i = 0; i < steps; ++i) {
        const std::uint8_t b = in.byte();
        s.steps.push_back({static_cast<test::FarEndOperation>(b % test::kFarEndOperations),
                           static_cast<std::size_t>(b / test::kFarEndOperations % test::kFarEndBlockCount)});
    }
    while (!in.empty() && s.fates.size() < kMaxFates) {
        const std::uint8_t control = in.byte();
        sim::AnswerFate fate;
        fate.lost = (control & kLost) != 0;
        if (control & kLate) fate.lateMs = in.word() % (kLateLimit + 1);
        if (control & kCut) fate.cutAfter = in.byte() % kLongestAnswer;
        for (int n = (control >> kNoiseShift) & 3; n > 0; --n) {
            const std::uint8_t noise = noiseByte(in.byte());
            if (!fate.cutAfter) fate.noise.push_back(noise);
        }
        s.fates.push_back(std::move(fate));
    }
    return s;
}

// The writer of that form, for the seeds.
fuzz::Bytes encode(const std::vector<test::FarEndStep>& steps, const std::vector<sim::AnswerFate>& fates) {
    fuzz::Bytes out{static_cast<std::uint8_t>(steps.size() - 1)};
    for (const auto& op : steps)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(op.operation) +
                                                test::kFarEndOperations * op.block));
    for (const auto& fate : fates) {
        std::uint8_t control = static_cast<std::uint8_t>(fate.noise.size() << kNoiseShift);
        if (fate.lost) control |= kLost;
        if (fate.lateMs > 0) control |= kLate;
        if (fate.cutAfter) control |= kCut;
        out.push_back(control);
        if (fate.lateMs > 0) {
            out.push_back(static_cast<std::uint8_t>(fate.lateMs));
            out.push_back(static_cast<std::uint8_t>(fate.lateMs >> 8));
        }
        if (fate.cutAfter) out.push_back(static_cast<std::uint8_t>(*fate.cutAfter));
        out.insert(out.end(), fate.noise.begin(), fate.noise.end());
    }
    return out;
}

// Contents of a pattern of their own: a count of the contents made and the byte's place.
test::TalvoroFarEnd farEnd() {
    return test::TalvoroFarEnd([](int made, std::size_t i) {
        return static_cast<std::uint8_t>(made * 31 + static_cast<int>(i) * 7);
    });
}

}  // namespace

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    using test::cutAfter, test::kLost, test::lateBy;
    using Operation = test::FarEndOperation;
    const sim::AnswerFate atOnce{};
    const sim::AnswerFate noisy{false, 0, std::nullopt, {0x00, 0xFF, 0x80}};
    const test::FarEndStep readA{Operation::ExchangeRead, 2}, readB{Operation::ExchangeRead, 3};
    const test::FarEndStep writeA{Operation::ExchangeWrite, 2}, writeB{Operation::ExchangeWrite, 3};
    const test::FarEndStep pollA{Operation::TransactRead, 0}, pollB{Operation::TransactRead, 1};
    return {
        // Block A's first try 120 ms late, its retry 200 ms late, block B 60 ms late.
        encode({readA, readB}, {lateBy(120), lateBy(200), lateBy(60)}),
        // The same for writes, B's request never heard.
        encode({writeA, writeB}, {lateBy(120), lateBy(200), kLost}),
        // Monitoring reads: one late, the next never heard, the one after at once.
        encode({pollA, pollB, pollA}, {lateBy(120), kLost, atOnce}),
        // Cut answers, noise, and answers at the bound.
        encode({readA, writeB, pollB, readB},
               {cutAfter(3), atOnce, noisy, cutAfter(40), lateBy(1000), lateBy(999), atOnce}),
        encode({pollA, readB, writeA},
               {lateBy(83), lateBy(84), lateBy(103), cutAfter(0), lateBy(500), kLost, lateBy(295)}),
        encode({readA}, {}),
        {},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Script script = decode(std::span(data, size));
    test::TalvoroFarEnd end = farEnd();
    fuzz::require(end.open(), "the simulated expander's port opens");
    end.setUp(script.fates);
    for (const auto& step : script.steps) {
        const auto outcome = end.run(step);
        if (!outcome.faults.empty()) fuzz::require(false, outcome.faults.front().c_str());
    }
    return 0;
}
