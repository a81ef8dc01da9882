// A monitoring test fixture: the worker on the test thread, talking through a pty to a simulated
// expander, on the virtual clock, with a page that records what the worker shows.
#pragma once

#include <string>
#include <vector>

#include "core/model/access_code.h"
#include "monitor/monitor_worker.h"
#include "tests/core/link/link_fixture.h"

namespace vessari::test {

// Each page call is appended in order to its own vector, so a test can check what the worker
// showed and in what sequence.
class RecordingPage final : public MonitorPageLink {
public:
    void showExchangeSwitch(bool on) override { switchShown.push_back(on); }
    void setStatusText(const std::string& text) override { statuses.push_back(text); }
    void setIndexText(const std::string& text) override { indexTexts.push_back(text); }
    void addEventLine(const EventLine& line) override { lines.push_back(line); }
    void playEventSound(int kind) override { sounds.push_back(kind); }

    std::vector<bool> switchShown;
    std::vector<std::string> statuses;
    std::vector<std::string> indexTexts;
    std::vector<EventLine> lines;
    std::vector<int> sounds;
};

// The tests split this into SystemCode 0x12 and SystemCodeLow 0x34 for the worker, and give the
// whole value to the simulated expander, so the two sides match.
constexpr std::uint16_t kMonitoredSystem = 0x1234;

// The request frame of `data` with header 0xDA.
inline Bytes requestFrame(const Bytes& data) {
    // The length byte is the data size minus one, so data must not be empty. The XOR checksum
    // covers the header, the length and the data.
    Bytes frame{LINK_HDR_EXPANDER, static_cast<std::uint8_t>(data.size() - 1)};
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(XorChecksum(frame.data(), frame.size()));
    return frame;
}
// The address is sent high byte first, and count is cut to a single byte.
inline Bytes ramRead(std::uint16_t address, int count) {
    return requestFrame({EXP_CMD_READ_RAM, static_cast<std::uint8_t>(address >> 8),
                         static_cast<std::uint8_t>(address & 0xFF), static_cast<std::uint8_t>(count)});
}
inline Bytes romRead(std::uint16_t address, int count) {
    return requestFrame({EXP_CMD_READ_ROM, static_cast<std::uint8_t>(address >> 8),
                         static_cast<std::uint8_t>(address & 0xFF), static_cast<std::uint8_t>(count)});
}

class MonitorTest : public LinkTest {
protected:
    MonitorTest() {
        // The monitor state starts at the virtual clock's current tick, so timings are measured
        // from the fixture's creation.
        ResetMonitorState(monitor, clock.tickCount());
        inputs.SystemCode = 0x12;
        inputs.SystemCodeLow = 0x34;
        inputs.CnAccessCode = kDefaultAccessCode;
        inputs.ExpanderPresent = 0x0001;
        inputs.SyncTime = true;
        inputs.PlaySounds = true;
        worker.setInputs(inputs);
        // Exchange is switched on here, so the worker talks to the expander without each test
        // enabling it.
        worker.setExchangeOn(true);
        device().withState([](sim::ExpanderState& s) { s.setSystemCode(kMonitoredSystem); });
    }

    // The worker opens the port itself.
    void SetUp() override { ASSERT_TRUE(sim.ok()); }

    void setRam(std::uint16_t address, const Bytes& bytes) {
        device().withState([&](sim::ExpanderState& s) { s.memory.writeRam(address, bytes); });
    }
    std::uint8_t ram(std::uint16_t address) {
        return device().withState([&](sim::ExpanderState& s) { return s.memory.ram(address); });
    }
    void setInputs(const MonitorInputs& in) {
        inputs = in;
        worker.setInputs(in);
    }
    // Frames since the last call.
    std::vector<Bytes> takeWire() {
        auto frames = wire();
        device().clearRequests();
        return frames;
    }
    std::int32_t counter() {
        // The lock is taken because the worker updates NoLinkCounter under the same mutex.
        std::lock_guard lock(monitor.mutex);
        return monitor.NoLinkCounter;
    }

    RecordingPage page;
    MonitorInputs inputs;
    LinkBusy busy;
    // The worker is declared last, so page and busy are already constructed when it receives
    // references to them.
    MonitorWorker worker{port, busy, monitor, clock, page, messages};
};

}  // namespace vessari::test
