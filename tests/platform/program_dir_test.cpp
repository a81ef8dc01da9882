// The program directory: beside the executable when writable, else per user.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/program_dir.h"
#include "tests/support/scoped_env.h"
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

// Without a home, the per-user files go to vessari-<uid> in the temporary directory only when that is a
// directory of the user's own; else the program keeps to its own directory, where saving fails and says so.
TEST(ProgramDir, WithoutAHomeOnlyATemporaryDirectoryOfTheUsersOwnHoldsItsFiles) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir, const fs::path& elsewhere)> plant;
        bool used;
    };
    const std::vector<Case> cases = {
        {"nothing there", [](const fs::path&, const fs::path&) {}, true},
        {"the user's own directory",
         [](const fs::path& dir, const fs::path&) {
             fs::create_directory(dir);
             fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
         },
         true},
        {"a directory open to everyone",
         [](const fs::path& dir, const fs::path&) {
             fs::create_directory(dir);
             fs::permissions(dir, fs::perms::all, fs::perm_options::replace);
         },
         false},
        {"a symbolic link to a directory of the user's",
         [](const fs::path& dir, const fs::path& elsewhere) { fs::create_directory_symlink(elsewhere, dir); },
         false},
    };
    const fs::path exeDir = "/nonexistent/vessari/bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir temp;
        test::ScopedEnv tmpdir("TMPDIR", temp.path().c_str());
        test::ScopedEnv home("HOME", nullptr);
        test::ScopedEnv data("XDG_DATA_HOME", nullptr);
        const fs::path dir = temp.path() / ("vessari-" + std::to_string(::geteuid()));
        const fs::path elsewhere = temp.path() / "elsewhere";
        fs::create_directory(elsewhere);
        fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
        c.plant(dir, elsewhere);

        const fs::path p = programDirectory(exeDir, "Mirrant");
        if (c.used) {
            EXPECT_EQ(userDataDirectory("Mirrant"), dir / "Mirrant");
            EXPECT_EQ(p, dir / "Mirrant" / "");
            EXPECT_TRUE(fs::is_directory(p));
            struct stat st {};
            ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        } else {
            EXPECT_EQ(userDataDirectory("Mirrant"), fs::path());
            EXPECT_EQ(p, exeDir / "");
            EXPECT_TRUE(fs::is_empty(elsewhere));  // nothing made through the link
        }
    }
}

}  // namespace
}  // namespace vessari
