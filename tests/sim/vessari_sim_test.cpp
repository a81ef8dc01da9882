// The vessari-sim program: prints and announces its pty, answers on it as an expander or as the CN of a
// network, and withdraws on SIGTERM.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/link/link_protocol.h"
#include "platform/port_announcement.h"
#include "platform/program_dir.h"
#include "platform/serial_port.h"
#include "tests/support/hang_guard.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace vessari {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Starts the program with its output on a pipe; reads the first line.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args) {
        int pipeFds[2];
        int errorFds[2];
        if (::pipe(pipeFds) != 0) return;
        if (::pipe(errorFds) != 0) {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_adddup2(&actions, errorFds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, errorFds[0]);
        args.insert(args.begin(), VESSARI_SIM_EXE);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&m_pid, VESSARI_SIM_EXE, &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        ::close(errorFds[1]);
        m_out = pipeFds[0];
        m_err = errorFds[0];
    }
    ~SimProcess() {
        if (m_pid > 0) stop();
        if (m_out >= 0) ::close(m_out);
        if (m_err >= 0) ::close(m_err);
    }

    std::string firstLine() { return lineOf(m_out); }
    // The next line of what it tells a person beside the path.
    std::string errorLine() { return lineOf(m_err); }
    pid_t pid() const { return m_pid; }
    void signal(int number) { ::kill(m_pid, number); }
    int stop() {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return status;
    }

private:
    static std::string lineOf(int fd) {
        std::string line;
        char c = 0;
        while (::read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
        return line;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
};

// A read that expects an answer ends when the answer is in; only a hang waits this long.
constexpr auto kPatientMs = static_cast<std::uint32_t>(std::chrono::milliseconds(test::kHangGuard).count());

// The line to a simulator running in its own process on real time: patient, since a busy machine may be slow.
class PatientLine {
public:
    explicit PatientLine(const std::string& path) : m_line(systemClock()) {
        m_opened = m_line.open(path, {}) == SerialPort::OpenResult::Ok;
        SerialPort::Timeouts patient;
        patient.readConstant = kPatientMs;
        m_line.setTimeouts(patient);
    }
    bool opened() const { return m_opened; }
    // Sends a whole frame and returns what came back, at most `answerSize` bytes.
    Bytes ask(const Bytes& request, std::size_t answerSize) {
        EXPECT_EQ(m_line.write(request), request.size());
        Bytes answer(answerSize);
        answer.resize(m_line.read(answer));
        return answer;
    }
    void close() { m_line.close(); }
    // A shorter wait where no answer is the expected outcome.
    void setReadConstant(std::uint32_t ms) {
        SerialPort::Timeouts t;
        t.readConstant = ms;
        m_line.setTimeouts(t);
    }

private:
    SerialPort m_line;
    bool m_opened = false;
};

TEST(VessariSim, ServesAndAnnouncesItsPtyUntilTerminated) {
    SimProcess sim({"--system-code", "12AB", "--access-code", "1234"});
    const std::string path = sim.firstLine();
    ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;

    const auto ports = listAnnouncedPorts();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].path, path);

    PatientLine line(path);
    ASSERT_TRUE(line.opened());
    auto ask = [&](const Bytes& request, std::size_t answerSize) { return line.ask(request, answerSize); };
    EXPECT_EQ(ask({0xDA, 0x03, 0x00, 0x00, 0x00, 0x01, 0xD8}, 4), (Bytes{0xAD, 0x00, 0x40, 0xED}));
    // Login with 1234, then the identity block's system code.
    EXPECT_EQ(ask({0xDA, 0x04, 0x07, 0x12, 0x34, 0xA5, 0x5A, 0x00}, 4), (Bytes{0xAD, 0x00, 0x80, 0x2D}));
    EXPECT_EQ(ask({0xDA, 0x03, 0x01, 0x60, 0x00, 0x02, 0xBA}, 6),
              (Bytes{0xAD, 0x02, 0x80, 0x12, 0xAB, 0x96}));
    line.close();

    const int status = sim.stop();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(listAnnouncedPorts().empty());
}

TEST(VessariSim, Usr1ExchangesTheExpanderForABlankOne) {
    SimProcess sim({"--system-code", "12AB", "--access-code", "1234", "--identity", "41"});
    const std::string path = sim.firstLine();
    PatientLine line(path);
    ASSERT_TRUE(line.opened());
    auto ask = [&](const Bytes& request, std::size_t answerSize) { return line.ask(request, answerSize); };
    const Bytes readSystemCode{0xDA, 0x03, 0x01, 0x60, 0x00, 0x02, 0xBA};
    EXPECT_EQ(ask({0xDA, 0x04, 0x07, 0x12, 0x34, 0xA5, 0x5A, 0x00}, 4), (Bytes{0xAD, 0x00, 0x80, 0x2D}));
    EXPECT_EQ(ask(readSystemCode, 6), (Bytes{0xAD, 0x02, 0x80, 0x12, 0xAB, 0x96}));

    sim.signal(SIGUSR1);
    EXPECT_EQ(sim.firstLine(), "exchanged for a blank expander");
    // The new one takes the default code and reads as cleared; its kind is the same.
    EXPECT_EQ(ask({0xDA, 0x03, 0x00, 0x00, 0x4C, 0x01, 0x94}, 4), (Bytes{0xAD, 0x00, 0x40, 0xED}));
    EXPECT_EQ(ask({0xDA, 0x04, 0x07, 0x47, 0x25, 0xA5, 0x5A, 0x44}, 4), (Bytes{0xAD, 0x00, 0x80, 0x2D}));
    EXPECT_EQ(ask(readSystemCode, 6), (Bytes{0xAD, 0x02, 0x80, 0xFF, 0x00, 0xD0}));
    EXPECT_EQ(ask({0xDA, 0x03, 0x00, 0x00, 0x4C, 0x01, 0x94}, 5), (Bytes{0xAD, 0x01, 0x80, 0x41, 0x6D}));
    line.close();
}

TEST(VessariSim, AskedFaultsShowOnTheLine) {
    // The first answer's checksum is broken, the next one is whole; then one poll goes unanswered.
    SimProcess sim({"--fault", "broken-checksum:1", "--fault", "silence:1:2"});
    PatientLine line(sim.firstLine());
    ASSERT_TRUE(line.opened());
    const Bytes poll{0xDA, 0x03, 0x00, 0x00, 0x00, 0x01, 0xD8};
    const Bytes answer = line.ask(poll, 4);
    ASSERT_EQ(answer.size(), 4u);
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 3), (Bytes{0xAD, 0x00, 0x40}));
    EXPECT_NE(answer[3], 0xED);
    EXPECT_EQ(line.ask(poll, 4), (Bytes{0xAD, 0x00, 0x40, 0xED}));
    line.setReadConstant(300);
    EXPECT_EQ(line.ask(poll, 4), Bytes{});
    line.setReadConstant(kPatientMs);
    EXPECT_EQ(line.ask(poll, 4), (Bytes{0xAD, 0x00, 0x40, 0xED}));
    line.close();
}

TEST(VessariSim, KeypadOnTheLineAnswersUntilTheClosingWriteAndUsr2OpensItAgain) {
    SimProcess sim({"--keypad"});
    PatientLine line(sim.firstLine());
    ASSERT_TRUE(line.opened());
    const Bytes identity{0xE5, 0x03, 0x01, 0x81, 0x00, 0x08, 0x6E};
    const Bytes newKeypad{0x5E, 0x08, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xD6};
    EXPECT_EQ(line.ask(identity, 12), newKeypad);
    EXPECT_EQ(line.ask({0xE5, 0x03, 0x02, 0x00, 0x1A, 0x7F, 0x81}, 4), (Bytes{0x5E, 0x00, 0x80, 0xDE}));
    line.setReadConstant(300);
    EXPECT_EQ(line.ask(identity, 12), Bytes{});
    sim.signal(SIGUSR2);
    EXPECT_EQ(sim.firstLine(), "the keypad's synchronisation window is open");
    line.setReadConstant(kPatientMs);
    EXPECT_EQ(line.ask(identity, 12), newKeypad);
    line.close();
}

// Without a runtime directory it announces its port in a directory of the user's own in the temporary
// directory; where that is not one, it serves all the same and says in one line why no port list shows it.
TEST(VessariSim, WithoutARuntimeDirectoryAnnouncesOnlyInADirectoryOfTheUsersOwn) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir, const fs::path& elsewhere)> plant;
        std::string why;  // after the directory's path; empty when the port is announced
    };
    const std::vector<Case> cases = {
        {"nothing there", [](const fs::path&, const fs::path&) {}, ""},
        {"a symbolic link",
         [](const fs::path& dir, const fs::path& elsewhere) { fs::create_directory_symlink(elsewhere, dir); },
         " is a symbolic link"},
        {"a directory open to everyone",
         [](const fs::path& dir, const fs::path&) {
             fs::create_directory(dir);
             fs::permissions(dir, fs::perms::all, fs::perm_options::replace);
         },
         " is open to other users (mode 0777)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WithoutRuntimeDirectory shell;
        const fs::path dir = shell.temp.path() / ("vessari-sim-" + std::to_string(::geteuid()));
        const fs::path elsewhere = shell.temp.path() / "elsewhere";
        fs::create_directory(elsewhere);
        c.plant(dir, elsewhere);

        SimProcess sim({"--system-code", "12AB"});
        const std::string path = sim.firstLine();
        ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;
        EXPECT_EQ(sim.errorLine().rfind("vessari-sim: process ", 0), 0u);
        PatientLine line(path);
        ASSERT_TRUE(line.opened());
        EXPECT_EQ(line.ask({0xDA, 0x03, 0x00, 0x00, 0x00, 0x01, 0xD8}, 4), (Bytes{0xAD, 0x00, 0x40, 0xED}));
        const auto ports = listAnnouncedPorts();
        if (c.why.empty()) {
            ASSERT_EQ(ports.size(), 1u);
            EXPECT_EQ(ports[0].path, path);
        } else {
            EXPECT_TRUE(ports.empty());
        }
        line.close();
        EXPECT_EQ(WEXITSTATUS(sim.stop()), 0);
        EXPECT_EQ(sim.errorLine(),
                  c.why.empty() ? ""
                                : "vessari-sim: the port could not be announced, so no port list shows it: " +
                                      dir.string() + c.why);
        EXPECT_TRUE(fs::is_empty(elsewhere));
        EXPECT_TRUE(listAnnouncedPorts().empty());
    }
}

// It says what is wrong, and where the options are listed, rather than the whole usage.
TEST(VessariSim, RefusesOptionsItCannotServe) {
    test::TempDir dir;
    const std::string notes = (dir.path() / "notes.txt").string();
    std::ofstream(notes) << "# Site\n";
    const std::string demo = (executableDirectory() / "DemoSystem.sts").string();
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"--access-code", "12x4"}, "vessari-sim: the access code is four hexadecimal digits: '12x4'"},
        {{"--demo", "--demo"}, "vessari-sim: --demo and --demo: give --demo once"},
        {{"--routing", "dynamic", "--node", "4", "--node", "4"},
         "vessari-sim: --node 4 and --node 4: two nodes numbered 4"},
        {{"--system-file", notes},
         "vessari-sim: not a system file saved by Talvoro: " + notes +
             " (no container, and 7 bytes where a bare model has 492120)"},
        {{"--system-code", "1234", "--system-file", demo},
         "vessari-sim: --system-code 1234 and --system-file " + demo +
             ": both give the system code; give one"},
        {{"--voice", "tovn", "--voice", "calvine-r"},
         "vessari-sim: --voice tovn and --voice calvine-r: give --voice once"},
    };
    for (const auto& [args, said] : cases) {
        SCOPED_TRACE(said);
        SimProcess sim(args);
        EXPECT_EQ(sim.firstLine(), "");
        EXPECT_EQ(sim.errorLine(), said);
        EXPECT_EQ(sim.errorLine(), "vessari-sim --help lists every option.");
        const int status = sim.stop();
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
    }
}

// Every kind of device names its process beside the path, for the signals a person sends it; with a keypad,
// the signal that opens the keypad's window again too.
TEST(VessariSim, NamesItsProcessIdAfterThePathInEveryMode) {
    const std::vector<std::pair<std::vector<std::string>, bool>> modes{
        {{}, false}, {{"--demo"}, false}, {{"--keypad"}, true}, {{"--voice", "tovn"}, false}};
    for (const auto& [args, keypad] : modes) {
        SimProcess sim(args);
        ASSERT_EQ(sim.firstLine().rfind("/dev/", 0), 0u);
        const std::string line = sim.errorLine();
        const std::string pid = std::to_string(sim.pid());
        EXPECT_EQ(line.rfind("vessari-sim: process " + pid + ";", 0), 0u) << line;
        EXPECT_NE(line.find("Ctrl+C stops it"), std::string::npos) << line;
        EXPECT_EQ(line.find("kill -USR2 " + pid + " opens the keypad's window again") != std::string::npos,
                  keypad)
            << line;
    }
}

TEST(VessariSim, ServesAnnouncedVoiceDevice) {
    SimProcess sim({"--voice", "tovn", "--voice-version", "2.07"});
    const std::string path = sim.firstLine();
    ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;
    const auto ports = listAnnouncedPorts();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].description, "Vessari simulated voice device");
    PatientLine line(path);
    ASSERT_TRUE(line.opened());
    EXPECT_EQ(line.ask({0xE5, 0x04, 0xE1}, 1), Bytes{0xE2});
    const Bytes version = line.ask({0x7D, 0x00, 0x12, 0x6F}, 9);
    ASSERT_EQ(version.size(), 9u);
    EXPECT_EQ(version[3], 2);
    EXPECT_EQ(version[4], 7);
    // the empty directory of a new device
    EXPECT_EQ(line.ask({0xD7, 0x04, 0x03, 0x00, 0x00, 0x00, 0x08, 0xD8}, 12),
              (Bytes{0x7D, 0x08, 0x80, 0x00, 0x04, 0x00, 0x00, 0x04, 0x00, 0x00, 0x80, 0x75}));
    line.close();
    EXPECT_EQ(WEXITSTATUS(sim.stop()), 0);
}

Bytes frame(Bytes data) {
    Bytes f{LINK_HDR_EXPANDER, static_cast<std::uint8_t>(data.size() - 1)};
    for (std::uint8_t b : data) f.push_back(b);
    f.push_back(XorChecksum(f.data(), f.size()));
    return f;
}

TEST(VessariSim, ServesTheCentralNodeOfANetwork) {
    SimProcess sim(
        {"--routing", "static", "--system-code", "5A3C", "--node", "5:1.3.0.1.2", "--node", "9:1.0.0.0.0"});
    const std::string path = sim.firstLine();
    ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;
    PatientLine line(path);
    ASSERT_TRUE(line.opened());
    // Data bytes in, the answer's data bytes out (header, length and checksum stripped).
    auto ask = [&](const Bytes& data, std::size_t answerData) {
        const Bytes answer = line.ask(frame(data), answerData + 3);
        return answer.size() == answerData + 3 ? Bytes(answer.begin() + 2, answer.end() - 1) : Bytes{};
    };
    ASSERT_EQ(ask({EXP_CMD_LOGIN, 0x47, 0x25, 0xA5, 0x5A}, 1), Bytes{0x80});
    // the CN: system code, number 0, identity 0x58; its address table names expander 5; it hears 5 and 9
    EXPECT_EQ(ask({EXP_CMD_READ_ROM, 0x60, 0x00, 0x03}, 4), (Bytes{0x80, 0x5A, 0x3C, 0x00}));
    EXPECT_EQ(ask({EXP_CMD_READ_RAM, 0x00, 0x4C, 0x01}, 2), (Bytes{0x80, 0x58}));
    EXPECT_EQ(ask({EXP_CMD_READ_ROM, 0x67, 0x8A, 0x02}, 3), (Bytes{0x80, 0x71, 0x80}));
    EXPECT_EQ(ask({EXP_CMD_READ_RAM, 0x00, 0xBC, 0x02}, 3), (Bytes{0x80, 0x21, 0x02}));
    // a radio read of expander 5's identity byte, answered in the buffer within a moment of real time
    Bytes request{EXP_CMD_WRITE_RAM, 0x03, 0xE0, 0x09, 0x71, 0x80, 0x01, 0x4C, 0x10};
    request.resize(3 + 16, 0);
    ASSERT_EQ(ask(request, 1), Bytes{0x80});
    Bytes answer;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            answer = ask({EXP_CMD_READ_RAM, 0x05, 0x50, 0x10}, 17);
            return answer.size() == 17 && answer[1] != 0;
        },
        "the radio answer in the buffer"));
    const Bytes expected = {0x80, 0x0A, 0x00, 0x05, 0x4C, 0xF0, 0x58, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(answer, expected);
    line.close();
    EXPECT_EQ(WEXITSTATUS(sim.stop()), 0);
}

// An answer frame of the expander carrying `data` (the status first).
Bytes answerFrame(Bytes data) {
    Bytes f{0xAD, static_cast<std::uint8_t>(data.size() - 1)};
    for (std::uint8_t b : data) f.push_back(b);
    f.push_back(XorChecksum(f.data(), f.size()));
    return f;
}

// A slow answer comes as late as asked, 200 ms when not told, and the answers behind it wait for it: all
// come in the order of their requests. Real time is measured only from below, which no busy machine undoes.
TEST(VessariSim, ASlowAnswerComesAsLateAsAskedAndTheAnswersBehindItWait) {
    const struct {
        const char* fault;
        std::chrono::milliseconds late;
    } cases[] = {{"slow:1:1", std::chrono::milliseconds(200)},
                 {"slow@300:1:1", std::chrono::milliseconds(300)},
                 // One request at a time: the three reads' answers come 40 ms after one another (within
                 // the line's gap between bytes, so that one read takes them all).
                 {"queued@40:3:1", std::chrono::milliseconds(120)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        SimProcess sim(
            {"--system-code", "12AB", "--access-code", "1234", "--identity", "41", "--fault", c.fault});
        PatientLine line(sim.firstLine());
        ASSERT_TRUE(line.opened());
        EXPECT_EQ(line.ask(frame({EXP_CMD_LOGIN, 0x12, 0x34, 0xA5, 0x5A}), 4), answerFrame({0x80}));
        // Three reads of one byte at once, each answer as long as the others: the system code's two bytes,
        // then the identity. The first answer is the slow one.
        Bytes requests = frame({EXP_CMD_READ_ROM, 0x60, 0x00, 0x01});
        for (const Bytes& next :
             {frame({EXP_CMD_READ_ROM, 0x60, 0x01, 0x01}), frame({EXP_CMD_READ_RAM, 0x00, 0x4C, 0x01})})
            requests.insert(requests.end(), next.begin(), next.end());
        Bytes expected;
        for (std::uint8_t byte : {0x12, 0xAB, 0x41}) {
            const Bytes answer = answerFrame({0x80, byte});
            expected.insert(expected.end(), answer.begin(), answer.end());
        }
        const auto sent = std::chrono::steady_clock::now();
        EXPECT_EQ(line.ask(requests, expected.size()), expected);
        EXPECT_GE(std::chrono::steady_clock::now() - sent, c.late);
        line.close();
        EXPECT_EQ(WEXITSTATUS(sim.stop()), 0);
    }
}

}  // namespace
}  // namespace vessari
