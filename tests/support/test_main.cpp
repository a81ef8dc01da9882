// The one test main: offscreen Qt, a QApplication, and private user directories for every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "tests/support/temp_dir.h"

namespace {

// The tests of one binary share a process; each still gets its own configuration, data and
// runtime directories, so no settings file or announced port outlives the test that made it.
class PrivateDirectories : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { usePrivateDirectories(m_home); }
    void OnTestEnd(const ::testing::TestInfo&) override { m_home.reset(); }

    static void usePrivateDirectories(std::unique_ptr<vessari::test::TempDir>& home) {
        home = std::make_unique<vessari::test::TempDir>();
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
            const auto dir = home->path() / name;
            std::filesystem::create_directories(dir);
            std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
            ::setenv(name, dir.c_str(), 1);
        }
        // QSettings takes the user directory once per process; it is told the new one.
        const auto config = QString::fromStdString((home->path() / "XDG_CONFIG_HOME").string());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    }

private:
    std::unique_ptr<vessari::test::TempDir> m_home;
};

// The tests' temporary directories go into a directory of this process beside the build, not into the
// machine's temporary folder: a file or print dialog lists every folder above the file it shows, and Qt
// leaves that listing running past the dialog when it takes over a second (a long temporary folder under the
// sanitizers), to be cut off by the leak check at exit.
std::filesystem::path usePrivateTemporaryDirectory(const char* argv0) {
    std::error_code ec;
    const auto base = std::filesystem::absolute(argv0, ec).parent_path().parent_path() / "test-tmp";
    std::filesystem::create_directories(base, ec);
    std::string pattern = (base / "process-XXXXXX").string();
    if (ec || !::mkdtemp(pattern.data())) return {};  // the machine's temporary folder, then
    ::setenv("TMPDIR", pattern.c_str(), 1);
    return pattern;
}

// Qt's own threads that end once let go: its global pool's, which fill large areas of a painting (a chart
// does), and the file dialogs' directory readers. Known by the names Qt gives them (older versions name a
// thread by its class, which the system cuts to 15 characters).
int endingQtThreads() {
    static const std::set<std::string> kNames = {"Thread (pooled)", "QThreadPoolThre", "QFileInfoGather"};
    int count = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        count += static_cast<int>(kNames.count(name));
    }
    return count;
}

// Qt lets those threads go when their owner ends (the pool's with the application), but they are detached
// and end on their own a moment later; the leak check at exit, which stops every thread of the process,
// crashes its tracer when one ends meanwhile. So main returns only once they are gone.
void awaitQtThreadsEnd() {
    // Only a hang guard: a thread ends within microseconds of being let go.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (endingQtThreads() > 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

int main(int argc, char** argv) {
    // Forced here too, so the tests never need a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::filesystem::path temporary = usePrivateTemporaryDirectory(argv[0]);
    int result = 0;
    {
        // The process's own directories, for what Qt keeps before the first test starts.
        std::unique_ptr<vessari::test::TempDir> processHome;
        PrivateDirectories::usePrivateDirectories(processHome);

        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateDirectories);
        result = RUN_ALL_TESTS();
    }
    awaitQtThreadsEnd();  // the application has let them go
    // Empty once every test's directory is gone; anything left is kept for a look.
    std::error_code ec;
    if (!temporary.empty()) std::filesystem::remove(temporary, ec);
    return result;
}
