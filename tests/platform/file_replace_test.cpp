// Whole-file writes: the temporary file's name fits beside every name a file system takes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/file_replace.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

TEST(FileReplace, TheTemporaryNameKeepsTheFolderAndFitsOneFileName) {
    const std::string longName(255, 'n');
    const struct {
        std::string path;
        std::string pattern;
    } cases[] = {
        {"/d/plant.sts", "/d/plant.sts.XXXXXX"},
        {"plant.sts", "plant.sts.XXXXXX"},
        {"/d/" + std::string(248, 'n'), "/d/" + std::string(248, 'n') + ".XXXXXX"},
        {"/d/" + std::string(249, 'n'), "/d/" + std::string(248, 'n') + ".XXXXXX"},
        {"/d/" + longName, "/d/" + std::string(248, 'n') + ".XXXXXX"},
        {longName, std::string(248, 'n') + ".XXXXXX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.size());
        EXPECT_EQ(replacementPattern(c.path), c.pattern);
    }
}

// Every length of name up to the longest one is written, and nothing else is left in the folder.
TEST(FileReplace, FilesOfEveryNameLengthAreWritten) {
    for (const std::size_t length : {1u, 100u, 247u, 248u, 249u, 250u, 254u, 255u}) {
        SCOPED_TRACE(length);
        test::TempDir dir;
        const auto path = (dir.path() / std::string(length, 'b')).string();
        const std::string content = "bank " + std::to_string(length);
        ASSERT_EQ(replaceFile(path, content, 0644), 0);
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
        int entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
        EXPECT_EQ(entries, 1);
    }
}

}  // namespace
}  // namespace vessari
