// The far end's script as the input: a simulated expander answers Talvoro's link in order, each answer at
// once or late by up to a second, cut at any byte, followed by noise, or its request never heard; reads of
// same-length blocks with contents of their own and writes go through CComPort on the virtual clock. A read
// reported as a success holds its own block's bytes; a write reported as confirmed is in the device.
#include <algorithm>
#include <array>
#include <deque>
#include <string>

#include "core/link/ccom_port.h"
#include "fuzz/fuzz_support.h"
#include "platform/code_page.h"
#include "platform/virtual_clock.h"
#include "sim/simulated_expander.h"

using namespace vessari;

namespace {

constexpr std::size_t kBlockBytes = 64;
constexpr int kAnswerBytes = kBlockBytes + 1;
constexpr std::size_t kMaxSteps = 8;
constexpr std::size_t kMaxFates = 40;
constexpr std::uint32_t kLateLimit = kExpanderLateLimitMs;
constexpr std::size_t kLongestAnswer = kBlockBytes + 4;

struct Block {
    std::uint8_t read;
    std::uint8_t write;
    std::uint16_t address;
};
constexpr std::array<Block, 4> kBlocks{{
    {EXP_CMD_READ_RAM, EXP_CMD_WRITE_RAM, 0x0600},
    {EXP_CMD_READ_RAM, EXP_CMD_WRITE_RAM, 0x0640},
    {EXP_CMD_READ_ROM, EXP_CMD_WRITE_ROM, 0x6100},
    {EXP_CMD_READ_ROM, EXP_CMD_WRITE_ROM, 0x6140},
}};

// An engine's or a tool's exchange (tries of one request), or a monitoring transaction.
enum class Step : std::uint8_t { ExchangeRead, ExchangeWrite, TransactRead };
constexpr std::uint8_t kStepKinds = 3;

struct Operation {
    Step step;
    std::size_t block;
};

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
    std::vector<Operation> steps;
    std::deque<sim::AnswerFate> fates;
};

Script decode(std::span<const std::uint8_t> input) {
    fuzz::InputReader in(input);
    Script s;
    const std::size_t steps = 1 + in.byte() % kMaxSteps;
    for (std::size_t i = 0; i < steps; ++i) {
        const std::uint8_t b = in.byte();
        s.steps.push_back({static_cast<Step>(b % kStepKinds), static_cast<std::size_t>(b / kStepKinds % 4)});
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
fuzz::Bytes encode(const std::vector<Operation>& steps, const std::vector<sim::AnswerFate>& fates) {
    fuzz::Bytes out{static_cast<std::uint8_t>(steps.size() - 1)};
    for (const auto& op : steps)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(op.step) + kStepKinds * op.block));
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

class FarEnd {
public:
    FarEnd() {
        ResetProgramSettings(m_settings);
        setFieldText(m_settings.PortPath, sizeof m_settings.PortPath, m_sim.portPath());
        setFieldText(m_settings.PortName, sizeof m_settings.PortName, "COM3");
    }

    bool open() { return m_sim.ok() && m_port.Open() == kOpenOk; }

    void setUp(std::deque<sim::AnswerFate> fates) {
        for (std::size_t b = 0; b < kBlocks.size(); ++b) store(b, contents(b));
        m_sim.device().withState([](sim::ExpanderState& s) { s.loggedIn = true; });
        m_sim.device().withFaults([&](sim::FaultPlan& f) { f.script = std::move(fates); });
    }

    void run(const Operation& op) {
        const Block& block = kBlocks[op.block];
        const fuzz::Bytes read{block.read, static_cast<std::uint8_t>(block.address >> 8),
                               static_cast<std::uint8_t>(block.address), kBlockBytes};
        m_messages.shown = 0;
        switch (op.step) {
            case Step::ExchangeRead: {
                fuzz::Bytes out(kAnswerBytes, 0xEE);
                const int result =
                    m_port.ExchangeDefault(kExchangeTries, read, out, kAnswerBytes, kExchangeDelayMs);
                if (result == kLinkOk) {
                    fuzz::require(StatusNibble(out[0]) == EXP_ST_OK, "a read taken has a good status");
                    fuzz::require(fuzz::Bytes(out.begin() + 1, out.end()) == held(op.block),
                                  "a read taken holds its own block's bytes");
                }
                expectReport(result);
                break;
            }
            case Step::ExchangeWrite: {
                fuzz::Bytes request{block.write, static_cast<std::uint8_t>(block.address >> 8),
                                    static_cast<std::uint8_t>(block.address)};
                const fuzz::Bytes data = contents(op.block);
                request.insert(request.end(), data.begin(), data.end());
                fuzz::Bytes out(1, 0xEE);
                const int result = m_port.ExchangeDefault(kExchangeTries, request, out, 1, kExchangeDelayMs);
                if (result == kLinkOk)
                    fuzz::require(held(op.block) == data, "a write confirmed is in the device's memory");
                expectReport(result);
                break;
            }
            case Step::TransactRead: {
                fuzz::Bytes out(kAnswerBytes, 0xEE);
                int received = 0;
                if (m_port.TransactDefault(read, out, kAnswerBytes, received) == kTransactOk) {
                    fuzz::require(received == kAnswerBytes && StatusNibble(out[0]) == EXP_ST_OK,
                                  "an answer taken is the read's own");
                    fuzz::require(fuzz::Bytes(out.begin() + 1, out.end()) == held(op.block),
                                  "a read taken holds its own block's bytes");
                }
                fuzz::require(m_messages.shown == 0, "a transaction shows nothing");
                break;
            }
        }
    }

private:
    // Contents no block has held before: the block's number, a count of the contents made, then a pattern.
    fuzz::Bytes contents(std::size_t block) {
        ++m_made;
        fuzz::Bytes bytes(kBlockBytes);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(m_made * 31 + i * 7);
        bytes[0] = static_cast<std::uint8_t>(block);
        bytes[1] = static_cast<std::uint8_t>(m_made);
        return bytes;
    }

    void store(std::size_t block, const fuzz::Bytes& bytes) {
        const Block& b = kBlocks[block];
        m_sim.device().withState([&](sim::ExpanderState& s) {
            if (b.write == EXP_CMD_WRITE_RAM)
                s.memory.writeRam(b.address, bytes);
            else
                s.memory.writeRom(b.address, bytes);
        });
    }

    fuzz::Bytes held(std::size_t block) {
        m_sim.settle();
        const Block& b = kBlocks[block];
        return m_sim.device().withState([&](sim::ExpanderState& s) {
            fuzz::Bytes bytes;
            const bool inside = b.write == EXP_CMD_WRITE_RAM
                                    ? s.memory.readRam(b.address, kBlockBytes, bytes)
                                    : s.memory.readRom(b.address, kBlockBytes, bytes);
            fuzz::require(inside, "the blocks lie in the device's memory");
            return bytes;
        });
    }

    // An exchange that fails says so once, with the link's own message.
    void expectReport(int result) {
        if (result == kLinkOk) {
            fuzz::require(m_messages.shown == 0, "an exchange that succeeds shows nothing");
            return;
        }
        fuzz::require(result == kLinkNoResponse && m_messages.shown == 1 &&
                          m_messages.last == "No response from device!",
                      "a failed exchange says that the device did not answer");
    }

    VirtualClock m_clock;
    fuzz::QuietMessages m_messages;
    ProgramSettings m_settings{};
    MonitorState m_monitor;
    sim::SimulatedExpander m_sim{m_clock};
    CComPort m_port{m_clock, m_messages, m_settings, m_monitor};
    int m_made = 0;
};

sim::AnswerFate late(std::uint32_t ms) {
    return {false, ms, std::nullopt, {}};
}

}  // namespace

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    const sim::AnswerFate lost{true, 0, std::nullopt, {}};
    const sim::AnswerFate atOnce{};
    const auto cut = [](std::size_t at) { return sim::AnswerFate{false, 0, at, {}}; };
    const sim::AnswerFate noisy{false, 0, std::nullopt, {0x00, 0xFF, 0x80}};
    const Operation readA{Step::ExchangeRead, 2}, readB{Step::ExchangeRead, 3};
    const Operation writeA{Step::ExchangeWrite, 2}, writeB{Step::ExchangeWrite, 3};
    const Operation pollA{Step::TransactRead, 0}, pollB{Step::TransactRead, 1};
    return {
        // Block A's first try 120 ms late, its retry 200 ms late, block B 60 ms late.
        encode({readA, readB}, {late(120), late(200), late(60)}),
        // The same for writes, B's request never heard.
        encode({writeA, writeB}, {late(120), late(200), lost}),
        // Monitoring reads: one late, the next never heard, the one after at once.
        encode({pollA, pollB, pollA}, {late(120), lost, atOnce}),
        // Cut answers, noise, and answers at the bound.
        encode({readA, writeB, pollB, readB},
               {cut(3), atOnce, noisy, cut(40), late(1000), late(999), atOnce}),
        encode({pollA, readB, writeA}, {late(83), late(84), late(103), cut(0), late(500), lost, late(295)}),
        encode({readA}, {}),
        {},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Script script = decode(std::span(data, size));
    FarEnd end;
    fuzz::require(end.open(), "the simulated expander's port opens");
    end.setUp(script.fates);
    for (const auto& op : script.steps) end.run(op);
    return 0;
}
