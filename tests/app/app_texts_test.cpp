// Title, File menu and duration texts of the main window.
#include <gtest/gtest.h>

#include "app/app_texts.h"

namespace vessari {
namespace {

// The title shows only the last path component, followed by * while the buffer is unsaved.
TEST(AppTexts, Title) {
    struct Case {
        const char* buffer;
        bool saved;
        const char* title;
    };
    const Case cases[] = {
        {"New...", false, "Talvoro, Ver. 5.10 - New...*"},
        {"New...", true, "Talvoro, Ver. 5.10 - New..."},
        {"/home/eng/sites/plant.sts", true, "Talvoro, Ver. 5.10 - plant.sts"},
        {"/home/eng/sites/plant.sts", false, "Talvoro, Ver. 5.10 - plant.sts*"},
        {"plant.sts", true, "Talvoro, Ver. 5.10 - plant.sts"},
        {"", true, "Talvoro, Ver. 5.10 - "},
    };
    // Each case is run with version byte 0x5A, which shows as 5.10. The line after checks that
    // 0x61 shows as 6.1.
    for (const auto& c : cases) EXPECT_EQ(formatWindowTitle(0x5A, c.buffer, c.saved), c.title) << c.buffer;
    EXPECT_EQ(formatWindowTitle(0x61, "x", true), "Talvoro, Ver. 6.1 - x");
}

// The short form drops the seconds once there are hours. Hours never carry over into days: 90061 s
// shows as 25h1'1''.
TEST(AppTexts, FormatDuration) {
    struct Case {
        std::uint32_t seconds;
        const char* full;
        const char* shortForm;
    };
    const Case cases[] = {
        {0, "0''", "0''"},           {7, "7''", "7''"},           {59, "59''", "59''"},
        {60, "1'0''", "1'0''"},      {125, "2'5''", "2'5''"},     {3599, "59'59''", "59'59''"},
        {3600, "1h0'0''", "1h0'"},   {3725, "1h2'5''", "1h2'"},   {90061, "25h1'1''", "25h1'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDuration(c.seconds, false), c.full) << c.seconds;
        EXPECT_EQ(FormatDuration(c.seconds, true), c.shortForm) << c.seconds;
    }
}

TEST(AppTexts, LastSystemMenuPathIsShortenedAbove100Characters) {
    const std::string name = "/plant.sts";
    // The name is 10 characters, so the path gets 85 'a's, bringing it to exactly 100.
    const std::string exactly100 = "/srv/" + std::string(100 - 5 - name.size(), 'a') + name;
    ASSERT_EQ(exactly100.size(), 100u);
    EXPECT_EQ(shortenedMenuPath(exactly100), exactly100);
    const std::string longer = "/srv/" + std::string(120, 'b') + "/deep" + name;
    // A longer path keeps its first component, here the root "/", then "..." and the file name.
    EXPECT_EQ(shortenedMenuPath(longer), "/.../plant.sts");
    // A relative path keeps "srv/" as its first component.
    EXPECT_EQ(shortenedMenuPath("srv/" + std::string(120, 'b') + name), "srv/.../plant.sts");
}

TEST(AppTexts, SaveMenuText) {
    // With no file, the menu text names no system.
    EXPECT_EQ(saveMenuText(""), "Save system\tCtrl+S");
    EXPECT_EQ(saveMenuText("/home/eng/plant.sts"), "Save system ''plant.sts''\tCtrl+S");
}

}  // namespace
}  // namespace vessari
