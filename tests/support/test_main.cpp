// The one test main: offscreen Qt, a QApplication, and private per-process user directories.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>

#include "tests/support/temp_dir.h"

int main(int argc, char** argv) {
    // Forced here too, so listing the tests at build time never needs a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // Each test process gets its own configuration, data and runtime directories: no shared settings file.
    vessari::test::TempDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
        const auto dir = home.path() / name;
        std::filesystem::create_directories(dir);
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        ::setenv(name, dir.c_str(), 1);
    }

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
