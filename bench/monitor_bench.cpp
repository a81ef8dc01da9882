// Times the monitoring against the simulator pacing its line at 57600 baud: worker steps per second, and the
// Events tab's reading of a whole event log into a protocol log of about 2 MB. Each is the wall time against
// the time the bytes need on the line plus the waits the steps make.
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench/bench_directory.h"
#include "bench/quiet_monitor_page.h"
#include "bench/wait_counting_clock.h"
#include "core/app_state.h"
#include "core/model/access_code.h"
#include "core/ui/ccancel_dialog.h"
#include "monitor/monitor_worker.h"
#include "monitor/ui/cevent_page.h"
#include "platform/code_page.h"
#include "sim/simulated_expander.h"

namespace {

using namespace vessari;

// The rate handed to setLinePacing below; the line time that Measure reports is what the simulated
// device counts while it paces its bytes at this rate.
constexpr std::uint32_t kBaud = 57600;
// Set whole into the simulated device, and split into a high byte (0x5A) and a low byte (0x3C) for
// the worker's inputs, so both sides hold the same code.
constexpr std::uint16_t kSystemCode = 0x5A3C;
// Timed steps only; the steps-per-second figure is kSteps divided by the wall seconds that report
// returns.
constexpr int kSteps = 300;

using bench::WaitCountingClock;
using bench::QuietPage;

// Answers every box with Ok so no run waits on a dialog, and echoes the text to stderr so an
// unexpected message stays visible.
class PrintedMessages final : public MessageService {
public:
    MsgAnswer show(const std::string& text, const std::string&, MsgIcon, MsgButtons, std::optional<MsgAnswer>) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return MsgAnswer::Ok;
    }
};

class NoSound final : public SoundPlayer {
public:
    void play(const std::string&) override {}
};

class NoMainWindow final : public MainWindowLink {
public:
    void UpdateTitle() override {}
};

// Members are initialised in declaration order, so clock and device must stay above slept0 and
// line0, which read them; the start time is taken last, once both counts are snapshotted.
struct Measure {
    WaitCountingClock& clock;
    sim::ExpanderSim& device;
    std::uint64_t slept0 = clock.slept();
    std::uint64_t line0 = device.pacedLineMicros();
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    // Compares wall seconds with the line seconds plus the wait seconds accrued since
    // construction; for example, 2.0 s of line, 0.5 s of waits and 2.8 s of wall give a ratio of
    // 1.12. It returns the wall time so the caller can derive a rate.
    double report(const char* name) const {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Dividing by 1000 and by 1e6 turns the clock's wait count and the device's microseconds
        // into seconds for the printed line.
        const double waits = static_cast<double>(clock.slept() - slept0) / 1000.0;
        const double line = static_cast<double>(device.pacedLineMicros() - line0) / 1e6;
        std::printf("%-34s wall %7.3f s   line %7.3f s + waits %7.3f s = %7.3f s   ratio %.3f\n", name, wall,
                    line, waits, line + waits, wall / (line + waits));
        return wall;
    }
};

// Writes 256 eight-byte records into the simulated device's memory, then sets one RAM byte; only
// bytes 5 and 6 vary, so for i = 13 they are 0x08 and 0x0D.
void fillEventLog(sim::ExpanderSim& device) {
    device.withState([](sim::ExpanderState& s) {
        for (int i = 0; i < 256; ++i) {
            const std::uint8_t record[8] = {0x10,
                                            0x85,
                                            0x03,
                                            0x01,
                                            0x00,
                                            static_cast<std::uint8_t>(i & 0xF8),
                                            static_cast<std::uint8_t>(i),
                                            0x07};
            // Records are packed back to back, so the last one (i = 255) ends at 0x6800 + 0x800 -
            // 1 = 0x6FFF.
            s.memory.writeRom(0x6800 + 8 * i, std::span(record));
        }
        s.memory.setRam(0x0050, 0);
    });
}

// About 2 MB of lines with keys of their own.
void fillProtocolLog(const std::filesystem::path& path) {
    // Binary mode writes each "\n" unchanged, so the file size is simply the line length times the
    // line count.
    std::ofstream out(path, std::ios::binary);
    char line[160];
    // Each formatted line comes to about 155 bytes, which fits the 160-byte buffer, so 15,000
    // lines make roughly 2.3 MB.
    for (int i = 0; i < 15'000; ++i) {
        std::snprintf(line, sizeof line,
                      "Code:5a 01 Jan 00:00:00\t%-50s Ostra:0  Partition:1  Address:5            "
                      "TYPE:Tamrel-R {%020x}\n",
                      "Security alarm", i);
        out << line;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Uses the offscreen platform only when none is already chosen, so the benchmark runs without
    // a display.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    WaitCountingClock clock;
    PrintedMessages messages;
    sim::SimulatedExpander line(clock);
    if (!line.ok()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    // Pacing is set before any traffic, so every byte of the timed work is counted in
    // pacedLineMicros.
    line.device().setLinePacing(kBaud);
    line.device().withState([](sim::ExpanderState& s) { s.setSystemCode(kSystemCode); });
    std::printf("monitoring through the simulator on %s, paced at %u baud\n", line.portPath().c_str(), kBaud);

    // Worker steps: a CN with 20 devices, its session already open after the first step.
    {
        ProgramSettings settings{};
        ResetProgramSettings(settings);
        // Points the worker's port at the simulator's pseudo-terminal rather than at a real
        // device.
        setFieldText(settings.PortPath, sizeof settings.PortPath, line.portPath());
        auto monitor = std::make_unique<MonitorState>();
        ResetMonitorState(*monitor, clock.tickCount());
        CComPort port(clock, messages, settings, *monitor);
        LinkBusy busy;
        QuietPage page;
        MonitorWorker worker(port, busy, *monitor, clock, page, messages);
        MonitorInputs in;
        in.SystemCode = kSystemCode >> 8;
        in.SystemCodeLow = kSystemCode & 0xFF;
        in.CnAccessCode = kDefaultAccessCode;
        in.ExpanderPresent = 1;
        in.HighestDevice[0] = 20;
        worker.setInputs(in);
        worker.setExchangeOn(true);
        // These two steps run before Measure is built, so the set-up traffic and its waits are
        // kept out of the timed figures.
        worker.PollStep();
        worker.PollStep();
        const Measure m{clock, line.device()};
        for (int i = 0; i < kSteps; ++i) worker.PollStep();
        const double wall = m.report("worker steps");
        // page.last holds the last status text the worker set, printed as a check of where the
        // steps ended.
        std::printf("%-34s %.1f steps/s (%s)\n", "", kSteps / wall, page.last.c_str());
        worker.setExchangeOn(false);
        worker.PollStep();
    }

    // The whole log, 256 records of two lines each, into a protocol log of about 2 MB.
    const std::filesystem::path dir = bench::makeBenchDirectory("vessari-monitor-bench");
    // The protocol log is written before the reading starts, so the reading works against a file
    // that is already about 2 MB; the printed sizes show what the reading added.
    fillProtocolLog(dir / "ProtocolFilt.txt");
    fillEventLog(line.device());
    {
        AppState state(clock, messages);
        // Appending an empty path leaves a trailing separator, so programDir names the directory
        // itself.
        state.programDir = dir / "";
        ResetProgramSettings(state.settings);
        setFieldText(state.settings.PortPath, sizeof state.settings.PortPath, line.portPath());
        // Turns the protocol-log setting on, so the reading writes into ProtocolFilt.txt.
        SettingsFlags::ProtocolLog::assign(state.settings.Flags, 1);
        state.newSystem();
        NoMainWindow mainWindow;
        NoSound sound;
        CEventPage page(state, mainWindow, nullptr, &sound);
        // The program's window is on the screen already: its first showing (fonts) is not the reading's.
        page.resize(900, 500);
        page.show();
        {
            // Started and pumped once, then destroyed at the end of the block, so the dialog's
            // first display is not part of the timed reading.
            CCancelDialog warmUp(&page);
            warmUp.Start();
            QApplication::processEvents();
        }
        const std::uintmax_t before = std::filesystem::file_size(dir / "ProtocolFilt.txt");
        const Measure m{clock, line.device()};
        // The timed work: the whole event log read through the page.
        page.OnSelectAll();
        m.report("whole log, 2 MB protocol log");
        std::printf("%-34s %s; protocol log %ju -> %ju bytes\n", "", state.statusText().c_str(), before,
                    std::filesystem::file_size(dir / "ProtocolFilt.txt"));
    }
    // Removes the generated protocol log together with the rest of the bench directory.
    std::filesystem::remove_all(dir);
    std::printf("goal: a ratio of at most 1.15\n");
    return 0;
}
