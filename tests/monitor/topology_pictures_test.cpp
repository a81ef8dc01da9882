// The topology window's autosave counters, picture formats and background image files.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "monitor/topology_pictures.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

namespace fs = std::filesystem;

// Command 32841 selects 60 s, and the first picture is saved on the very next tick. The next one
// comes 30 ticks later, so each tick counts for 2 s here.
TEST(TopologyPictures, OneMinuteSavesOnTheNextTickThenEveryThirty) {
    TopologyAutosave autosave;
    EXPECT_EQ(autosave.Tick(), std::nullopt);  // off
    autosave.Choose(AutosavePeriodOfCommand(32841));
    EXPECT_EQ(autosave.period(), 60);
    EXPECT_EQ(autosave.Tick(), "IMG000.jpg");
    for (int t = 1; t < 30; ++t) EXPECT_EQ(autosave.Tick(), std::nullopt) << t;
    EXPECT_EQ(autosave.Tick(), "IMG001.jpg");
    // Choosing the period that is already selected turns autosave off, which shows as a period of
    // -1.
    autosave.Choose(60);  // the checked item again: off
    EXPECT_EQ(autosave.period(), -1);
    EXPECT_EQ(autosave.Tick(), std::nullopt);
}

// At 10 s a picture is saved every fifth tick, so 505 ticks save at ticks 0, 5, … 500, which is
// 101 pictures. The names run IMG000 to IMG099, and the 101st reuses IMG000.
TEST(TopologyPictures, PicturesAreReusedAfterAHundred) {
    TopologyAutosave autosave;
    autosave.Choose(AutosavePeriodOfCommand(32849));  // 10 s: every fifth tick
    std::optional<std::string> last;
    int saved = 0;
    for (int t = 0; t < 5 * 101; ++t) {
        if (auto name = autosave.Tick()) {
            last = name;
            ++saved;
        }
    }
    EXPECT_EQ(saved, 101);
    EXPECT_EQ(last, "IMG000.jpg");
}

TEST(TopologyPictures, AutosaveItemsAndFormats) {
    const int periods[][2] = {{32849, 10},   {32841, 60},    {32842, 300},   {32843, 1800}, {32844, 3600},
                              {32845, 7200}, {32846, 18000}, {32847, 43200}, {32819, 0}};
    for (const auto& p : periods) EXPECT_EQ(AutosavePeriodOfCommand(p[0]), p[1]) << p[0];
    // The extension is matched regardless of case but only as ".jpg" or ".bmp", and only in the
    // last path component; that is why "b.jpeg" and "x.jpg/b" give None.
    EXPECT_EQ(PictureFormatOf("a/b.jpg"), PictureFormat::Jpeg);
    EXPECT_EQ(PictureFormatOf("a/b.JPG"), PictureFormat::Jpeg);
    EXPECT_EQ(PictureFormatOf("b.Bmp"), PictureFormat::Bmp);
    EXPECT_EQ(PictureFormatOf("b.jpeg"), PictureFormat::None);
    EXPECT_EQ(PictureFormatOf("x.jpg/b"), PictureFormat::None);
}

class Background : public ::testing::Test {
protected:
    // The helper creates any missing parent folders before writing the whole text in binary mode.
    static void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path folder() const { return dir.path() / "CustomImages"; }
    test::TempDir dir;
};

TEST_F(Background, ReplacesTheSystemsOldPictureOnly) {
    // The file name is "Image_" followed by the system number in two lowercase hex digits, so 0x2A
    // gives "Image_2a". A different system's file, Image_2b, must survive the install.
    write(folder() / "Image_2a.bmp", "old");
    write(folder() / "Image_2b.jpg", "other system");
    write(dir.path() / "pics.v2" / "garden", "new");  // the dot of the folder is no extension
    ASSERT_TRUE(InstallBackgroundImage(dir.dir(), 0x2A, dir.path() / "pics.v2" / "garden"));
    EXPECT_FALSE(fs::exists(folder() / "Image_2a.bmp"));
    // A source without an extension gives a name that ends in a bare dot, and a source's extension
    // keeps its case, as "Image_2a.JPG" shows below.
    EXPECT_EQ(read(folder() / "Image_2a."), "new");
    EXPECT_EQ(read(folder() / "Image_2b.jpg"), "other system");
    write(dir.path() / "plan.JPG", "plan");
    ASSERT_TRUE(InstallBackgroundImage(dir.dir(), 0x2A, dir.path() / "plan.JPG"));
    EXPECT_EQ(FindBackgroundImage(folder(), 0x2A), folder() / "Image_2a.JPG");
    EXPECT_EQ(read(folder() / "Image_2a.JPG"), "plan");
}

TEST_F(Background, ChoosingTheCurrentPictureKeepsIt) {
    write(folder() / "Image_07.jpg", "current");
    fs::permissions(folder() / "Image_07.jpg", fs::perms::owner_read);
    // The source is the installed picture itself, now read-only, and installing it leaves its
    // contents as they were.
    ASSERT_TRUE(InstallBackgroundImage(dir.dir(), 7, folder() / "Image_07.jpg"));
    EXPECT_EQ(read(folder() / "Image_07.jpg"), "current");
}

TEST_F(Background, AReadOnlyOldPictureIsStillReplaced) {
    write(folder() / "Image_07.jpg", "current");
    fs::permissions(folder() / "Image_07.jpg", fs::perms::owner_read, fs::perm_options::replace);
    write(dir.path() / "new.jpg", "new");
    ASSERT_TRUE(InstallBackgroundImage(dir.dir(), 7, dir.path() / "new.jpg"));
    EXPECT_EQ(read(folder() / "Image_07.jpg"), "new");
}

TEST_F(Background, MissingFileOrFolderFails) {
    // A missing source fails, and so does a regular file named CustomImages standing where the
    // folder should be.
    EXPECT_FALSE(InstallBackgroundImage(dir.dir(), 7, dir.path() / "none.jpg"));
    const fs::path other = dir.path() / "other";
    write(other / "CustomImages", "a file where the folder should be");
    write(dir.path() / "new.jpg", "new");
    EXPECT_FALSE(InstallBackgroundImage(other / "", 7, dir.path() / "new.jpg"));
    // When the folder does not exist, the search returns an empty path rather than failing.
    EXPECT_TRUE(FindBackgroundImage(dir.path() / "nowhere", 7).empty());
}

}  // namespace
}  // namespace vessari
