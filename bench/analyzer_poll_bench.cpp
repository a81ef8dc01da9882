// Wavrek's cost while it polls a simulated expander (one channel, then all thirteen), in CPU time of its GUI
// thread and of its whole process against the CPU time of the simulator process that answers it; then the
// time the history view takes to show thirteen channel logs of 4 million samples.
// CPU times come from /proc (user + system ticks), so other work on a busy machine does not count.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_directory.h"
#include "platform/clock.h"
#include "platform/message_service.h"
#include "platform/qt/secret_store.h"
#include "platform/qt/user_settings.h"
#include "utilities/analyzer/channel_logs.h"
#include "utilities/analyzer/ui/tform1.h"

namespace {

using namespace vessari;

// Prints any message the form raises to stderr and answers Ok, so no dialog stops the timed runs.
class NoMessages final : public MessageService {
public:
    MsgAnswer show(const std::string& text, const std::string&, MsgIcon, MsgButtons,
                   std::optional<MsgAnswer>) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return MsgAnswer::Ok;
    }
};

// Reads find no secret, writes fail with NoService and removals succeed, each answered at once
// within the call.
class NoSecrets final : public SecretStore {
public:
    void read(const QString&, QObject*, ReadAnswer answer) override { answer(std::nullopt, Arrival::InTime); }
    void write(const QString&, const QByteArray&, QObject*, Answer answer) override {
        answer({Failure::NoService, {}}, Arrival::InTime);
    }
    void remove(const QString&, QObject*, Answer answer) override { answer({}, Arrival::InTime); }
};

// User + system CPU seconds of /proc/<path>/stat.
double cpuSeconds(const std::string& statPath) {
    std::ifstream in(statPath);
    std::string line;
    std::getline(in, line);
    // The command name in parentheses may hold spaces or ')', so fields are split only after the
    // last ')'; the text after ") " starts at field 3, the process state.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        // Fields 14 and 15 are utime and stime in clock ticks; the loop stops after stime.
        if (i == 14) utime = std::stoull(field);
        if (i == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    // Ticks become seconds through the kernel's tick rate: 250 ticks at 100 ticks per second gives
    // 2.5 s.
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// An empty port or a pid of 0 means the start failed; main checks both.
struct Simulator {
    std::string port;
    pid_t pid = 0;
};

// The simulator program beside this one, as a process of its own.
Simulator startSimulator(const std::filesystem::path& dir) {
    // The child's stdout goes into the pipe, and the parent reads its first line as the port name.
    // If exec fails, the child exits with 127 and the pipe closes with no line, so the port stays
    // empty.
    Simulator s;
    int out[2];
    if (::pipe(out) != 0) return s;
    const std::string program = (dir / "vessari-sim").string();
    s.pid = ::fork();
    if (s.pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::execl(program.c_str(), program.c_str(), "--rssi", "1:20", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') s.port.push_back(c);
    ::close(out[0]);
    return s;
}

// The program's own event loop, as it runs; nothing of the bench's but a rare look at the chart.
void runFor(int ms) {
    // A nested event loop, so the form's timers, serial traffic and painting run for `ms`
    // milliseconds.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Samples drawn: the raw points of the live series, counted as they grow and are restarted.
class SampleCounter {
public:
    // Looks every 20 ms while the event loop runs, so a series that is cleared and refilled is
    // still counted.
    explicit SampleCounter(AnalyzerChart& chart) : m_chart(chart) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }
    // Points of series already restarted plus the current size of each series.
    std::uint64_t total() {
        look();
        std::uint64_t t = m_done;
        for (std::size_t s : m_last) t += s;
        return t;
    }

private:
    // A series that shrank since the last look was restarted, so its last size is banked. Example:
    // series 0 at 480 points, then 30: m_done gains 480, m_last holds 30, and total() gives 510.
    void look() {
        for (int i = 0; i < AnalyzerChart::kHistoryOffset; ++i) {
            const std::size_t now = m_chart.rawPoints(i).size();
            if (now < m_last[static_cast<std::size_t>(i)]) m_done += m_last[static_cast<std::size_t>(i)];
            m_last[static_cast<std::size_t>(i)] = now;
        }
    }
    AnalyzerChart& m_chart;
    QTimer m_timer;
    std::array<std::size_t, AnalyzerChart::kHistoryOffset> m_last{};
    std::uint64_t m_done = 0;
};

void pollCase(const char* name, QSettings& settings, const Simulator& sim, std::uint32_t chanel1,
              std::uint32_t chanel2, int scale, const TForm1::Options& base) {
    // Cleared first so no value from the earlier case carries into this one. Synced so the stored
    // values are on disk before the form is made.
    settings.clear();
    settings.setValue("Lng", 500);
    settings.setValue("Chanel1", chanel1);
    settings.setValue("Chanel2", chanel2);
    settings.setValue("Scale", scale);
    settings.setValue("ComName", QString::fromStdString(sim.port));
    settings.sync();
    TForm1 form(base);
    form.show();
    SampleCounter counter(form.chart());
    // The first 3 s are left out of the measurement.
    runFor(3000);  // logged in and sampling
    const std::string self = "/proc/self/stat";
    // gettid here is the thread running main, which is the GUI thread; its own stat file counts
    // only that thread's CPU.
    const std::string gui = "/proc/self/task/" + std::to_string(::gettid()) + "/stat";
    const std::string simStat = "/proc/" + std::to_string(sim.pid) + "/stat";
    // Baselines taken after the warm-up. Each difference over the 15 s run, divided by wall time,
    // gives cores: 1.5 s of GUI-thread CPU over 15 s is 0.1 cores, printed as 10.0 %.
    const double process0 = cpuSeconds(self), gui0 = cpuSeconds(gui), sim0 = cpuSeconds(simStat);
    const std::uint64_t samples0 = counter.total();
    const auto wall0 = std::chrono::steady_clock::now();
    runFor(15000);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double process = (cpuSeconds(self) - process0) / wall;
    const double guiCores = (cpuSeconds(gui) - gui0) / wall;
    const double simCores = (cpuSeconds(simStat) - sim0) / wall;
    const double rate = static_cast<double>(counter.total() - samples0) / wall;
    std::printf(
        "%-22s GUI thread %5.1f %% of a core, process %.3f cores, simulator %.3f cores, "
        "ratio %.2f, %.0f samples/s\n",
        name, guiCores * 100, process, simCores, simCores > 0 ? process / simCores : 0.0, rate);
    form.close();
}

void writeLogs(const std::filesystem::path& dir, std::uint32_t samples) {
    // A fixed seed writes the same logs on every run. Each channel draws fresh values from 0 to 63
    // into the one reused buffer.
    std::mt19937 random(1);
    std::vector<char> bytes(samples);
    for (int n = 1; n <= kAnalyzerChannels; ++n) {
        for (char& b : bytes) b = static_cast<char>(logByte(static_cast<std::uint8_t>(random() % 64)));
        std::ofstream out(logPath(dir, n), std::ios::binary);
        const auto header = logHeader(samples);
        out.write(reinterpret_cast<const char*>(header.data()), header.size());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

// Polling is off in these settings, so only the history view's work is timed.
void historyCase(QSettings& settings, TForm1::Options options, const std::filesystem::path& dir) {
    settings.clear();
    settings.setValue("Lng", 500);
    settings.setValue("Chanel1", 0x7F);  // channels 1-6 and the default code, polling off
    settings.setValue("Chanel2", 0xF7);  // channels 7-13
    settings.sync();
    options.logDir = dir;
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        TForm1 form(options);
        form.show();
        runFor(200);
        auto* enter = form.findChild<QPushButton*>("Button1");
        auto* leave = form.findChild<QPushButton*>("Button2");
        const auto start = std::chrono::steady_clock::now();
        // The time runs from the click until the pending events are handled and grab() has
        // rendered the form, so painting is included.
        enter->click();
        QApplication::processEvents();  // the view painted
        form.grab();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        leave->click();
        form.close();
    }
    std::sort(times.begin(), times.end());
    // With five sorted runs, index 2 is the median.
    std::printf("history view of 13 logs of 4 M samples: median %.0f ms, max %.0f ms (5 runs)\n",
                times[times.size() / 2], times.back());
}

}  // namespace

int main(int argc, char* argv[]) {
    const auto work = bench::makeBenchDirectory("vessari-analyzer-bench");
    // Qt's user settings go under this new directory through XDG_CONFIG_HOME, set before
    // QApplication exists, so the bench never touches the user's own settings.
    std::filesystem::create_directories(work / "config");
    ::setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    QApplication app(argc, argv);
    // The simulator is looked for beside this benchmark's own executable.
    const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();

    NoMessages messages;
    NoSecrets secrets;
    auto settings = openUserSettings("Quendal");
    TForm1::Options options;
    options.clock = &systemClock();
    options.messages = &messages;
    options.settings = settings.get();
    options.secrets = &secrets;
    // Port enumeration finds nothing; the form gets its port from the ComName setting instead.
    options.enumeratePorts = [](std::vector<SerialPortInfo>&) {};
    options.logDir = work;

    const Simulator sim = startSimulator(here);
    if (sim.port.empty() || sim.pid == 0) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    // Both cases poll the same simulator process, one after the other.
    pollCase("one channel", *settings, sim, 0xC1, 0, 5, options);
    pollCase("all thirteen channels", *settings, sim, 0xFF, 0xF7, 2, options);
    ::kill(sim.pid, SIGTERM);
    ::waitpid(sim.pid, nullptr, 0);

    // One log per channel, each of 4,000,000 samples.
    writeLogs(work, 4'000'000);
    historyCase(*settings, options, work);
    std::filesystem::remove_all(work);
    return 0;
}
