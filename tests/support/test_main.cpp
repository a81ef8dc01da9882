// The one test main: offscreen Qt, a QApplication, and private user directories for every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>

#include <cstdlib>
#include <filesystem>
#include <memory>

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

}  // namespace

int main(int argc, char** argv) {
    // Forced here too, so the tests never need a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The process's own directories, for what Qt keeps before the first test starts.
    std::unique_ptr<vessari::test::TempDir> processHome;
    PrivateDirectories::usePrivateDirectories(processHome);

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateDirectories);
    return RUN_ALL_TESTS();
}
