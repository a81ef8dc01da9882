// Times writing 32 s of messages into the simulated voice device pacing its line at 57600 baud: the
// wall time against the time the bytes need on the line plus the pauses the transfer makes.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_directory.h"
#include "platform/clock.h"
#include "platform/message_service.h"
#include "sim/simulated_voice_device.h"
#include "voicelib/device_transfer.h"
#include "voicelib/message_file.h"

namespace {

using namespace vessari;

// The pacing rate handed to the simulated voice device; the line time below is counted at this
// rate.
constexpr std::uint32_t kBaud = 57600;

// Real time; sleeps longer than the 1 ms polls of a read are the transfer's own pauses, summed.
class PauseCountingClock final : public Clock {
public:
    std::uint64_t now() override { return m_real.now(); }
    // Only sleeps longer than 1 ms add to m_paused, while every sleep still really happens; ten
    // sleep(1) calls add 0, and one sleep(50) adds 50.
    void sleep(std::uint32_t ms) override {
        if (ms > 1) m_paused += ms;
        m_real.sleep(ms);
    }
    std::uint64_t paused() const { return m_paused; }

private:
    SystemClock m_real;
    std::uint64_t m_paused = 0;
};

// Answers Yes to every Yes/No question and Ok to any other box, printing the latter's text to
// stderr.
class YesMessages final : public MessageService {
public:
    MsgAnswer show(const std::string& text, const std::string&, MsgIcon, MsgButtons buttons, std::optional<MsgAnswer>) override {
        if (buttons == MsgButtons::YesNo) return MsgAnswer::Yes;
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return MsgAnswer::Ok;
    }
};

class QuietView final : public voice::TransferView {
public:
    void setBusy(bool) override {}
    // Reports whatever the last showProgress or hideProgress call left set.
    bool progressShown() const override { return m_shown; }
    void showProgress(int) override { m_shown = true; }
    void stepProgress() override {}
    void setTimeLeft(const std::string&) override {}
    void hideProgress() override { m_shown = false; }
    bool pump() override { return true; }
    void selectDeviceRow(int) override {}

private:
    bool m_shown = false;
};

// A WAVE file of `seconds` of a tone.
std::string toneFile(const std::filesystem::path& dir, const std::string& name, int seconds) {
    // The sample count is seconds times kSampleRate; the header is built for exactly that many
    // samples, which the loop below then writes.
    const auto audio = static_cast<std::uint32_t>(seconds * voice::kSampleRate);
    std::uint8_t header[voice::kHeaderSize];
    voice::writeHeader(voice::makeHeader(voice::FormType::Wave, audio), header);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    // A square wave around the midpoint 128 that switches every 20 samples between 68 and 188;
    // samples 20 to 39 are 188.
    for (std::uint32_t i = 0; i < audio; ++i) out.put(static_cast<char>(128 + 60 * ((i / 20) % 2 ? 1 : -1)));
    return (dir / name).string();
}

}  // namespace

int main() {
    PauseCountingClock clock;
    YesMessages messages;
    QuietView view;
    sim::SimulatedVoiceDevice device(clock);
    if (!device.ok()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    // Pacing is set before any transfer; the line time is read only once at the end, with no
    // before value subtracted, so every paced byte since the device was created counts.
    device.device().setLinePacing(kBaud);
    const auto dir = bench::makeBenchDirectory("voice_bench");
    voice::MessageRows rows;
    // The 32 s the device takes: 11 + 11 + 10 s.
    rows[0] = {"a.wav", toneFile(dir, "a.wav", 11), 11};
    rows[1] = {"b.wav", toneFile(dir, "b.wav", 11), 11};
    rows[2] = {"c.wav", toneFile(dir, "c.wav", 10), 10};

    voice::VoiceLink link(clock, messages);
    voice::VoiceTexts texts(0);
    voice::DeviceTransfer transfer(link, messages, texts, view);
    std::printf("writing 32 s of messages to the simulated voice device on %s, paced at %u baud\n",
                device.portPath().c_str(), kBaud);
    const auto start = std::chrono::steady_clock::now();
    // The transfer counts as successful only when it ends with WriteEnd::Complete; any other end
    // prints FAILED and makes the exit status 1.
    const bool ok = transfer.writeComputerRows({device.portPath(), "sim"}, rows) == voice::WriteEnd::Complete;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The summed pauses are in milliseconds, so dividing by 1000 gives seconds.
    const double pauses = static_cast<double>(clock.paused()) / 1000.0;
    const double lineTime = static_cast<double>(device.device().pacedLineMicros()) / 1e6;
    const double expected = lineTime + pauses;
    std::printf("wall %7.3f s   line %7.3f s + pauses %7.3f s = %7.3f s   ratio %.3f%s\n", wall, lineTime,
                pauses, expected, wall / expected, ok ? "" : "   (FAILED)");
    std::printf("goal: a ratio of at most 1.10\n");
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
