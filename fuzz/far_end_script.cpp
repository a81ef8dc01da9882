// The far end's script as the input: a simulated expander answers Talvoro's link in order, each answer at
// once, late by up to a second or queued behind the ones before, cut or garbled at any byte, with noise of
// any length before and after it, or its request never heard; reads of same-length blocks with contents of
// their own and writes go through CComPort on the virtual clock, some after a pause longer than the limit. A
// read reported as a success holds its own block's bytes; a write reported as confirmed is in the device. The
// one line the link cannot survive is left out: bytes that frame as a whole answer with a right checksum that
// no request asked for (noise, or a garbled byte, completing a frame).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "core/link/link_protocol.h"
#include "fuzz/fuzz_support.h"
#include "tests/sim/answer_fates.h"
#include "tests/sim/talvoro_far_end.h"

using namespace vessari;

namespace {

constexpr std::size_t kMaxSteps = 8;
constexpr std::size_t kMaxFates = 40;
constexpr std::uint32_t kLateLimit = kExpanderLateLimitMs;
constexpr std::size_t kLongestAnswer = test::kFarEndBlockBytes + 4;
constexpr std::size_t kLongestNoise = 2 * kLongestAnswer;
// Longer than the limit: every answer owed has come or never will.
constexpr std::uint32_t kPauseMs = kLateLimit + 500;

// A fate's first byte: bit 0 lost, bit 1 late (a 16-bit lateness follows), bit 2 cut (its position
// follows), bits 3-4 the number of noise bytes after the answer (3: a count follows; the bytes follow), bit 5
// garbled (a position and a mask follow), bit 6 noise before the answer (a kind, its bytes and its lead
// follow), bit 7 queued (the lateness runs from the device's turn).
constexpr std::uint8_t kLost = 0x01;
constexpr std::uint8_t kLate = 0x02;
constexpr std::uint8_t kCut = 0x04;
constexpr int kNoiseShift = 3;
constexpr std::uint8_t kGarbled = 0x20;
constexpr std::uint8_t kNoiseBefore = 0x40;
constexpr std::uint8_t kQueued = 0x80;
// Noise before: kind bit 7 makes it a frame of the answer's header with a wrong checksum (bit 0: a read's
// count, else none; its status and data follow), else bytes as they come (1 + kind % 70 of them).
constexpr std::uint8_t kFramedNoise = 0x80;

// A step byte: kind = byte % 3, block = byte / 3 % 4, and a pause before the step when byte / 12 is odd.
// Input: the number of steps (1 + byte % 8), a byte for each step, then the fates of the requests in order,
// at most 40; requests beyond them are answered as asked.
struct Script {
    std::vector<test::FarEndStep> steps;
    std::vector<bool> pauses;
    std::deque<sim::AnswerFate> fates;
};

fuzz::Bytes takeBytes(fuzz::InputReader& in, std::size_t n) {
    fuzz::Bytes bytes;
    for (; n > 0; --n) bytes.push_back(in.byte());
    return bytes;
}

// Noise that frames as an answer to our requests, its checksum wrong by `mask`.
fuzz::Bytes framedNoise(fuzz::InputReader& in, std::uint8_t kind) {
    const std::uint8_t n = (kind & 1) ? static_cast<std::uint8_t>(test::kFarEndBlockBytes) : 0;
    fuzz::Bytes frame{SwapNibbles(LINK_HDR_EXPANDER), n};
    const fuzz::Bytes body = takeBytes(in, n + 1u);
    frame.insert(frame.end(), body.begin(), body.end());
    const std::uint8_t mask = in.byte();
    frame.push_back(static_cast<std::uint8_t>(XorChecksum(frame.data(), frame.size()) ^ (mask ? mask : 1)));
    return frame;
}

Script decode(std::span<const std::uint8_t> input) {
    fuzz::InputReader in(input);
    Script s;
    const std::size_t steps = 1 + in.byte() % kMaxSteps;
    for (std::size_t i = 0; i < steps; ++i) {
        const std::uint8_t b = in.byte();
        s.steps.push_back({static_cast<test::FarEndOperation>(b % test::kFarEndOperations),
                           static_cast<std::size_t>(b / test::kFarEndOperations % test::kFarEndBlockCount)});
        s.pauses.push_back(b / (test::kFarEndOperations * test::kFarEndBlockCount) % 2 == 1);
    }
    while (!in.empty() && s.fates.size() < kMaxFates) {
        const std::uint8_t control = in.byte();
        sim::AnswerFate fate;
        fate.lost = (control & kLost) != 0;
        if (control & kLate) fate.lateMs = in.word() % (kLateLimit + 1);
        if (control & kCut) fate.cutAfter = in.byte() % kLongestAnswer;
        std::size_t after = (control >> kNoiseShift) & 3;
        if (after == 3) after += in.byte() % kLongestNoise;
        fate.noise = takeBytes(in, after);
        if (control & kGarbled) {
            fate.garbleAt = in.byte() % kLongestAnswer;
            const std::uint8_t mask = in.byte();
            fate.garbleMask = mask ? mask : 1;
        }
        if (control & kNoiseBefore) {
            const std::uint8_t kind = in.byte();
            fate.noiseBefore = (kind & kFramedNoise) ? framedNoise(in, kind) : takeBytes(in, 1 + kind % 70);
            // The answer still begins within the limit of the device getting to its request.
            fate.noiseLeadMs = std::min<std::uint32_t>(in.word(), kLateLimit - fate.lateMs);
        }
        fate.lateFromTurn = (control & kQueued) != 0;
        // An answer lost whole costs the device no time the line could show: the answers behind it still
        // begin within the limit of their own requests.
        if (fate.cutAfter == 0u) {
            fate.lateMs = 0;
            fate.lateFromTurn = false;
            fate.noiseLeadMs = 0;
        }
        s.fates.push_back(std::move(fate));
    }
    return s;
}

// The writer of that form, for the seeds (late, cut, lost, queued and noise after; no pauses).
fuzz::Bytes encode(const std::vector<test::FarEndStep>& steps, const std::vector<sim::AnswerFate>& fates) {
    fuzz::Bytes out{static_cast<std::uint8_t>(steps.size() - 1)};
    for (const auto& op : steps)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(op.operation) +
                                                test::kFarEndOperations * op.block));
    for (const auto& fate : fates) {
        const std::size_t after = std::min<std::size_t>(fate.noise.size(), 2);
        std::uint8_t control = static_cast<std::uint8_t>(after << kNoiseShift);
        if (fate.lost) control |= kLost;
        if (fate.lateMs > 0) control |= kLate;
        if (fate.cutAfter) control |= kCut;
        if (fate.lateFromTurn) control |= kQueued;
        out.push_back(control);
        if (fate.lateMs > 0) {
            out.push_back(static_cast<std::uint8_t>(fate.lateMs));
            out.push_back(static_cast<std::uint8_t>(fate.lateMs >> 8));
        }
        if (fate.cutAfter) out.push_back(static_cast<std::uint8_t>(*fate.cutAfter));
        out.insert(out.end(), fate.noise.begin(), fate.noise.begin() + static_cast<std::ptrdiff_t>(after));
    }
    return out;
}

// Whether the line carried bytes that frame as a whole answer with a right checksum and are not an answer as
// the device made it: a frame that noise or a garbled byte completed, which no count of answers can tell
// from a real one.
bool madeUpAFrame(const std::vector<sim::ExpanderSim::LineByte>& line) {
    const std::uint8_t header = SwapNibbles(LINK_HDR_EXPANDER);
    for (std::size_t at = 0; at + 1 < line.size(); ++at) {
        const std::uint8_t n = line[at + 1].byte;
        // Any count a reader frames, not only those our requests' answers have.
        if (line[at].byte != header || n > kMaxAnswerN) continue;
        const std::size_t length = n + 4u;
        if (at + length > line.size()) continue;
        std::uint8_t x = 0;
        bool ownOnly = true;
        for (std::size_t i = at; i + 1 < at + length; ++i) {
            x ^= line[i].byte;
            ownOnly = ownOnly && line[i].answers;
        }
        ownOnly = ownOnly && line[at + length - 1].answers;
        if (x == line[at + length - 1].byte && !ownOnly) return true;
    }
    return false;
}

// Contents of a pattern of their own: a count of the contents made and the byte's place.
test::TalvoroFarEnd farEnd() {
    return test::TalvoroFarEnd([](int made, std::size_t i) {
        return static_cast<std::uint8_t>(made * 31 + static_cast<int>(i) * 7);
    });
}

// Queued answers: block A's first garbled, its retry's sound; after a pause, noise that frames as an answer
// before block B's; then block C. A retry's debt written off after a garbled answer once let the noise pay a
// debt, and C take B's answer.
fuzz::Bytes garbledThenNoise() {
    constexpr std::uint8_t queued30 = kQueued | kLate;
    // A fate a line.
    // clang-format off
    return {0x02, 0x06, 0x06 + 12 + 3, 0x00,
            kGarbled | queued30, 30, 0, 67, 0xFF,
            queued30, 30, 0,
            kNoiseBefore | queued30, 30, 0, kFramedNoise, 0x37, 0x01, 40, 0,
            queued30, 30, 0,
            queued30, 30, 0};
    // clang-format on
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
        // Block A's first answer 143 ms late and cut after 34 of its 68 bytes, its retry's cut there too:
        // the halves make a frame whose checksum holds.
        {0x00, 0x06, 0x06, 0x8F, 0x00, 0x22, 0x04, 0x22},
        garbledThenNoise(),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Script script = decode(std::span(data, size));
    test::TalvoroFarEnd end = farEnd();
    fuzz::require(end.open(), "the simulated expander's port opens");
    end.setUp(script.fates);
    end.logLine();
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        if (script.pauses[i]) end.pause(kPauseMs);
        const auto outcome = end.run(script.steps[i]);
        if (outcome.faults.empty()) continue;
        if (madeUpAFrame(end.lineLog())) return 0;
        fuzz::require(false, outcome.faults.front().c_str());
    }
    return 0;
}
