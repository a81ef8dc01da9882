// The program directory: beside the executable when writable, else per user.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/program_dir.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

TEST(ProgramDir, WritableExecutableDirectoryIsUsedWithSeparator) {
    test::TempDir dir;
    const auto p = programDirectory(dir.path(), "Talvoro");
    EXPECT_EQ(p, dir.path() / "");
    EXPECT_EQ(p.string().back(), '/');
}

TEST(ProgramDir, MissingExecutableDirectoryFallsBackToUserData) {
    const auto p = programDirectory("/nonexistent/vessari/bin", "Mirrant");
    EXPECT_EQ(p, userDataDirectory("Mirrant") / "");
    const char* xdg = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(xdg, nullptr);
    EXPECT_EQ(p.string().rfind(xdg, 0), 0u);  // inside this test's own data directory
}

}  // namespace
}  // namespace vessari
