// Talvoro's link against a simulated expander that answers in order as a script of fates says, on a clock of
// their own: reads of same-length blocks whose contents are never the same twice, and writes, as the link's
// callers make them. Each step says what of it breaks the link's rule; the property tests and the fuzz
// target report that their own way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/files/program_settings.h"
#include "core/link/ccom_port.h"
#include "core/link/link_protocol.h"
#include "core/model/monitor_state.h"
#include "platform/code_page.h"
#include "platform/message_service.h"
#include "platform/virtual_clock.h"
#include "sim/keypad_sim.h"
#include "sim/simulated_expander.h"

namespace vessari::test {

inline constexpr std::size_t kFarEndBlockBytes = 64;
inline constexpr int kFarEndAnswerBytes = kFarEndBlockBytes + 1;  // the status first
inline constexpr char kFarEndNoResponse[] = "No response from device!";

// Blocks of one length in RAM and in settings memory.
struct FarEndBlock {
    std::uint8_t read;
    std::uint8_t write;
    std::uint16_t address;
};
inline constexpr FarEndBlock kFarEndBlocks[] = {
    {EXP_CMD_READ_RAM, EXP_CMD_WRITE_RAM, 0x0600},
    {EXP_CMD_READ_RAM, EXP_CMD_WRITE_RAM, 0x0640},
    {EXP_CMD_READ_ROM, EXP_CMD_WRITE_ROM, 0x6100},
    {EXP_CMD_READ_ROM, EXP_CMD_WRITE_ROM, 0x6140},
};
inline constexpr std::size_t kFarEndBlockCount = std::size(kFarEndBlocks);
// A keypad's RAM is smaller: its blocks there lie within it.
inline constexpr std::uint16_t kFarEndKeypadRamBlocks[] = {0x0080, 0x00C0};

// What the link is asked to do, as Talvoro's callers do it: the engine's and the tools' exchanges (tries
// of one request), and the monitoring worker's single transactions, each a request of its own.
enum class FarEndOperation : std::uint8_t { ExchangeRead, ExchangeWrite, TransactRead };
inline constexpr std::uint8_t kFarEndOperations = 3;

struct FarEndStep {
    FarEndOperation operation;
    std::size_t block;
};

inline const char* nameOf(FarEndOperation operation) {
    switch (operation) {
        case FarEndOperation::ExchangeRead:
            return "Exchange read";
        case FarEndOperation::ExchangeWrite:
            return "Exchange write";
        default:
            return "Transact read";
    }
}

// What a step came to.
struct FarEndOutcome {
    bool write = false;
    bool done = false;                // the read reported as taken, the write as confirmed
    std::vector<std::string> faults;  // what of it breaks the link's rule; empty when nothing
};

class TalvoroFarEnd {
public:
    using Bytes = std::vector<std::uint8_t>;
    // A block's byte `i` of the `made`th contents made (bytes 0 and 1 are then the block and `made`).
    using Fill = std::function<std::uint8_t(int made, std::size_t i)>;

    // Spoken to under the keypad's header, a KM-R keypad on the line answers instead of the expander.
    enum class Device { Expander, Keypad };

    explicit TalvoroFarEnd(Fill fill, Device device = Device::Expander) : m_fill(std::move(fill)) {
        if (device == Device::Keypad) {
            m_keypad = std::make_shared<sim::KeypadSim>();
            m_keypad->openWindow();
            m_sim.device().attachKeypad(m_keypad);
            m_header = LINK_HDR_KEYPAD;
        }
        ResetProgramSettings(m_settings);
        setFieldText(m_settings.PortPath, sizeof m_settings.PortPath, m_sim.portPath());
        setFieldText(m_settings.PortName, sizeof m_settings.PortName, "COM3");
    }

    bool open() { return m_sim.ok() && m_port.Open() == kOpenOk; }
    std::uint64_t now() { return m_clock.now(); }
    // A pause between steps, as a user's.
    void pause(std::uint32_t ms) { m_clock.sleep(ms); }
    // From now on the device logs what it puts on the line.
    void logLine() { m_sim.device().logLine(true); }
    std::vector<sim::ExpanderSim::LineByte> lineLog() { return m_sim.device().lineLog(); }

    // Every block its own contents, the expander logged in, and the fates of the requests to come.
    void setUp(std::deque<sim::AnswerFate> script) {
        for (std::size_t b = 0; b < kFarEndBlockCount; ++b) store(b, contents(b));
        m_sim.device().withState([](sim::ExpanderState& s) { s.loggedIn = true; });
        m_sim.device().withFaults([&](sim::FaultPlan& f) { f.script = std::move(script); });
    }

    // Runs one step and checks what the link reported against what the device holds.
    FarEndOutcome run(const FarEndStep& step) {
        FarEndOutcome outcome;
        const auto fault = [&](bool broken, const std::string& what) {
            if (broken) outcome.faults.push_back(what);
        };
        const FarEndBlock& block = kFarEndBlocks[step.block];
        const std::uint16_t address = addressOf(step.block);
        const Bytes read{block.read, static_cast<std::uint8_t>(address >> 8),
                         static_cast<std::uint8_t>(address), kFarEndBlockBytes};
        m_messages.texts.clear();
        switch (step.operation) {
            case FarEndOperation::ExchangeRead: {
                Bytes out(kFarEndAnswerBytes, 0xEE);
                const int result = m_port.Exchange(kExchangeTries, read, out, kFarEndAnswerBytes,
                                                   kExchangeDelayMs, m_header);
                outcome.done = result == kLinkOk;
                if (outcome.done) {
                    fault(StatusNibble(out[0]) != EXP_ST_OK, "a read taken has a status other than OK");
                    fault(Bytes(out.begin() + 1, out.end()) != held(step.block),
                          "a read took another request's answer");
                }
                checkReport(result, outcome);
                break;
            }
            case FarEndOperation::ExchangeWrite: {
                outcome.write = true;
                Bytes request{block.write, static_cast<std::uint8_t>(address >> 8),
                              static_cast<std::uint8_t>(address)};
                const Bytes data = contents(step.block);
                request.insert(request.end(), data.begin(), data.end());
                Bytes out(1, 0xEE);
                const int result =
                    m_port.Exchange(kExchangeTries, request, out, 1, kExchangeDelayMs, m_header);
                outcome.done = result == kLinkOk;
                if (outcome.done)
                    fault(held(step.block) != data, "a write the device never heard was confirmed");
                checkReport(result, outcome);
                break;
            }
            case FarEndOperation::TransactRead: {
                Bytes out(kFarEndAnswerBytes, 0xEE);
                int received = 0;
                outcome.done =
                    m_port.Transact(read, out, kFarEndAnswerBytes, received, m_header) == kTransactOk;
                if (outcome.done) {
                    // An answer taken is the read's own: as long as it, and with the block's bytes.
                    fault(received != kFarEndAnswerBytes || StatusNibble(out[0]) != EXP_ST_OK ||
                              Bytes(out.begin() + 1, out.end()) != held(step.block),
                          "a read took another request's answer");
                }
                fault(!m_messages.texts.empty(), "a transaction showed a message");
                break;
            }
        }
        return outcome;
    }

private:
    // Shown messages, for the check that a failure says so once.
    class RecordedMessages final : public MessageService {
    public:
        MsgAnswer show(const std::string& text, const std::string&, MsgIcon, MsgButtons,
                       std::optional<MsgAnswer> defaultAnswer) override {
            texts.push_back(text);
            return defaultAnswer.value_or(MsgAnswer::Ok);
        }
        std::vector<std::string> texts;
    };

    // Contents no block has held before.
    Bytes contents(std::size_t block) {
        ++m_made;
        Bytes bytes(kFarEndBlockBytes);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = m_fill(m_made, i);
        bytes[0] = static_cast<std::uint8_t>(block);
        bytes[1] = static_cast<std::uint8_t>(m_made);
        return bytes;
    }

    bool inRam(std::size_t block) const { return kFarEndBlocks[block].write == EXP_CMD_WRITE_RAM; }

    std::uint16_t addressOf(std::size_t block) const {
        return m_keypad && inRam(block) ? kFarEndKeypadRamBlocks[block] : kFarEndBlocks[block].address;
    }

    // The keypad's memory or RAM where the block lies.
    std::span<std::uint8_t> keypadBlock(sim::KeypadState& s, std::size_t block) const {
        std::span<std::uint8_t> space = inRam(block) ? std::span<std::uint8_t>(s.ram) : std::span(s.memory);
        return space.subspan(addressOf(block), kFarEndBlockBytes);
    }

    void store(std::size_t block, const Bytes& bytes) {
        const FarEndBlock& b = kFarEndBlocks[block];
        if (m_keypad) {
            m_keypad->withState(
                [&](sim::KeypadState& s) { std::ranges::copy(bytes, keypadBlock(s, block).begin()); });
            return;
        }
        m_sim.device().withState([&](sim::ExpanderState& s) {
            if (b.write == EXP_CMD_WRITE_RAM)
                s.memory.writeRam(b.address, bytes);
            else
                s.memory.writeRom(b.address, bytes);
        });
    }

    // The block as the device holds it, once it has answered everything it heard.
    Bytes held(std::size_t block) {
        m_sim.settle();
        const FarEndBlock& b = kFarEndBlocks[block];
        if (m_keypad) {
            return m_keypad->withState([&](sim::KeypadState& s) {
                const auto bytes = keypadBlock(s, block);
                return Bytes(bytes.begin(), bytes.end());
            });
        }
        return m_sim.device().withState([&](sim::ExpanderState& s) {
            Bytes bytes;
            const bool inside = b.write == EXP_CMD_WRITE_RAM
                                    ? s.memory.readRam(b.address, kFarEndBlockBytes, bytes)
                                    : s.memory.readRom(b.address, kFarEndBlockBytes, bytes);
            return inside ? bytes : Bytes{};
        });
    }

    // An exchange that fails says so once, with the link's own message; one that succeeds shows nothing.
    void checkReport(int result, FarEndOutcome& outcome) {
        const std::vector<std::string> expected(result == kLinkOk ? 0 : 1, kFarEndNoResponse);
        if ((result != kLinkOk && result != kLinkNoResponse) || m_messages.texts != expected)
            outcome.faults.emplace_back("a failed exchange says that the device did not answer, once");
    }

    Fill m_fill;
    VirtualClock m_clock;
    RecordedMessages m_messages;
    ProgramSettings m_settings{};
    MonitorState m_monitor;
    sim::SimulatedExpander m_sim{m_clock};
    std::shared_ptr<sim::KeypadSim> m_keypad;
    std::uint8_t m_header = LINK_HDR_EXPANDER;
    CComPort m_port{m_clock, m_messages, m_settings, m_monitor};
    int m_made = 0;
};

}  // namespace vessari::test
