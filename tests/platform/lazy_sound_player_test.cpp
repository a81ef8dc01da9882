// The sound module is loaded from the program's directory on the first sound, and only from there.
#include <gtest/gtest.h>

#include "platform/program_dir.h"
#include "platform/qt/lazy_sound_player.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

TEST(LazySoundPlayer, LoadsTheModuleBesideTheExecutable) {
    LazySoundPlayer player(executableDirectory());
    EXPECT_TRUE(player.available());
    player.play((executableDirectory() / "no such sound.wav").string());  // a missing file plays nothing
}

TEST(LazySoundPlayer, WithoutTheModuleSoundsAreOffAndPlayingDoesNothing) {
    test::TempDir dir;
    struct Case {
        std::filesystem::path moduleDir;
    } cases[] = {{dir.path()}, {"bin"}, {""}};
    for (const auto& c : cases) {
        LazySoundPlayer player(c.moduleDir);
        testing::internal::CaptureStderr();
        player.play("alarm.wav");
        player.play("alarm.wav");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(player.available()) << c.moduleDir;
        // Reported once, not on every sound.
        EXPECT_EQ(said.find("Sounds are off"), said.rfind("Sounds are off")) << said;
        EXPECT_NE(said.find("Sounds are off"), std::string::npos) << c.moduleDir;
    }
}

}  // namespace
}  // namespace vessari
