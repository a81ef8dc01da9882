// Clone files: the exact text, the extension rule, damaged and over-long files, owner-only permissions.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/support/temp_dir.h"
#include "utilities/cloner/clone_file.h"

namespace vessari {
namespace {

// Offset i holds (7 i + 3) mod 256; the CRC-16/XMODEM of these 8192 bytes is 0x4C97.
CloneMemory patternImage() {
    CloneMemory m;
    for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<std::uint8_t>(7 * i + 3);
    return m;
}

CloneMemory filledImage(std::uint8_t value) {
    CloneMemory m;
    m.fill(value);
    return m;
}

std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Reading in binary keeps each "\r\n" exactly as saveCloneFile wrote it.
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeText(const std::filesystem::path& p, const std::string& text) {
    // Truncating makes the given text the whole file, even over a longer old one.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// This runs the parser on a string stream, so no file is involved.
CloneFileStatus parse(const std::string& text, CloneMemory& image) {
    std::istringstream in(text);
    return parseCloneFile(in, image);
}

// A zero-filled stat means a file that cannot be stat'ed reads as mode 0 and fails any permission
// check.
mode_t permissions(const std::filesystem::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

class CloneFileTest : public ::testing::Test {
protected:
    // Each test has its own temporary directory, and path() names a file inside it.
    std::filesystem::path path(const char* name) const { return dir.path() / name; }
    test::TempDir dir;
};

TEST_F(CloneFileTest, SavedFileIsEightThousandLinesOfHexThenTheChecksum) {
    const auto file = path("dump.cln");
    ASSERT_EQ(saveCloneFile(file, patternImage()), 0);
    const std::string text = readText(file);
    // There are 8192 data lines plus 2 checksum lines, and each line is two hex digits and CR LF
    // (4 bytes): 8194 × 4 = 32776.
    ASSERT_EQ(text.size(), 32776u);
    // Offsets 0, 1 and 2 hold 3, 10 and 17, written as 03, 0A and 11.
    EXPECT_EQ(text.substr(0, 12), "03\r\n0A\r\n11\r\n");
    // Offset 8191: 7 x 8191 + 3 = 57340 -> 0xFC.
    EXPECT_EQ(text.substr(4 * 8191, 4), "FC\r\n");
    // The checksum lines start at byte 8192 × 4 = 32768, with the high byte 0x4C first.
    EXPECT_EQ(text.substr(32768), "4C\r\n97\r\n");
    for (std::size_t line = 0; line < 8194; ++line) {
        ASSERT_EQ(text.substr(4 * line + 2, 2), "\r\n") << line;
    }
}

TEST_F(CloneFileTest, SavedFileLoadsBackAndIsReadableByItsOwnerOnly) {
    const auto file = path("dump.cln");
    // An existing 0644 file is replaced, and the new file must be 0600 rather than keep the old
    // mode.
    writeText(file, "old");
    ::chmod(file.c_str(), 0644);
    ASSERT_EQ(saveCloneFile(file, patternImage()), 0);
    EXPECT_EQ(permissions(file), 0600u);
    CloneMemory loaded = filledImage(0);
    EXPECT_EQ(loadCloneFile(file, loaded), CloneFileStatus::Ok);
    EXPECT_EQ(loaded, patternImage());
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(CloneFileTest, AFailedSaveLeavesTheOldFile) {
    const auto file = path("missing-dir") / "dump.cln";
    // The missing parent directory comes back as its errno value; 0 would mean success.
    EXPECT_EQ(saveCloneFile(file, patternImage()), ENOENT);
    const auto keep = path("keep.cln");
    writeText(keep, "kept");
    ::chmod(dir.path().c_str(), 0500);  // no new file can be made beside it
    const int error = saveCloneFile(keep, patternImage());
    ::chmod(dir.path().c_str(), 0700);
    // Root ignores the directory's 0500 mode, so the save may succeed there, and EACCES is checked
    // only for other users.
    if (::geteuid() != 0) {
        EXPECT_EQ(error, EACCES);
    }
    // When the save failed, the old file must still hold its old text.
    if (error) {
        EXPECT_EQ(readText(keep), "kept");
    }
}

TEST_F(CloneFileTest, OneChangedDigitIsADamagedFileAndLeavesTheImage) {
    std::string text = formatCloneFile(patternImage());
    text[4 * 100 + 1] = text[4 * 100 + 1] == '0' ? '1' : '0';
    CloneMemory image = filledImage(0xEE);
    EXPECT_EQ(parse(text, image), CloneFileStatus::Damaged);
    // A damaged file leaves the caller's image exactly as it was.
    EXPECT_EQ(image, filledImage(0xEE));

    // With checksum lines that match the changed image it is valid again.
    CloneMemory changed = patternImage();
    // The changed line's value, 0xB0, is read back from the text, so changed matches the data
    // lines exactly.
    changed[100] = static_cast<std::uint8_t>(std::stoi(text.substr(400, 2), nullptr, 16));
    // This keeps the changed data lines and takes the checksum lines from a freshly formatted copy
    // of changed.
    const std::string fixed = text.substr(0, 32768) + formatCloneFile(changed).substr(32768);
    EXPECT_EQ(parse(fixed, image), CloneFileStatus::Ok);
    EXPECT_EQ(image, changed);
}

TEST_F(CloneFileTest, ShortOrMalformedFilesAreDamaged) {
    const std::string good = formatCloneFile(patternImage());
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"no second checksum line", good.substr(0, 32772)},
        {"a line of one digit", good.substr(0, 400) + "3\r\n" + good.substr(404)},
        {"a line that is not hexadecimal", good.substr(0, 400) + "G1\r\n" + good.substr(404)},
        {"an empty line", good.substr(0, 400) + "\r\n" + good.substr(400)},
        {"a checksum line that is not hexadecimal", good.substr(0, 32772) + "9Z\r\n"},
    };
    for (const auto& c : cases) {
        CloneMemory image = filledImage(0x11);
        EXPECT_EQ(parse(c.text, image), CloneFileStatus::Damaged) << c.what;
        EXPECT_EQ(image, filledImage(0x11)) << c.what;
    }
}

TEST_F(CloneFileTest, LineEndsAndTailsBeyondTheChecksumPlayNoPart) {
    const std::string good = formatCloneFile(patternImage());
    // Removing every CR leaves LF-only line ends.
    std::string unixText;
    for (char c : good) {
        if (c != '\r') unixText += c;
    }
    const std::string cases[] = {
        unixText,
        good.substr(0, good.size() - 2),  // no line end after the last line
        good + "garbage\r\n\r\nZZ\r\n",
        good.substr(0, 8) + "11trailing text\r\n" + good.substr(12),
    };
    for (const auto& text : cases) {
        CloneMemory image{};
        EXPECT_EQ(parse(text, image), CloneFileStatus::Ok);
        EXPECT_EQ(image, patternImage());
    }
}

TEST_F(CloneFileTest, AFileOfMoreLinesThanTheBufferIsRefusedWithoutReadingOn) {
    const std::string good = formatCloneFile(patternImage());
    std::string atLimit = good;
    for (std::size_t line = 8194; line < 12289; ++line) atLimit += "00\r\n";
    CloneMemory image{};
    EXPECT_EQ(parse(atLimit, image), CloneFileStatus::Ok);

    const std::string over = atLimit + "00\r\n" + std::string(100000, 'x');
    image.fill(0x22);
    std::istringstream in(over);
    EXPECT_EQ(parseCloneFile(in, image), CloneFileStatus::TooLong);
    EXPECT_EQ(image, filledImage(0x22));
    // The extra line makes the file TooLong. The parser must stop within one byte of that limit,
    // leaving the 100000 trailing characters unread.
    EXPECT_LE(static_cast<std::size_t>(in.tellg()), atLimit.size() + 1);
}

TEST_F(CloneFileTest, WhatIsNoRegularFileIsDamaged) {
    CloneMemory image = filledImage(0x33);
    // A missing path, a directory and a device file must each read as Damaged, with the image
    // untouched.
    EXPECT_EQ(loadCloneFile((dir.path() / "absent.cln").string(), image), CloneFileStatus::Damaged);
    EXPECT_EQ(loadCloneFile(dir.path().string(), image), CloneFileStatus::Damaged);
    EXPECT_EQ(loadCloneFile("/dev/zero", image), CloneFileStatus::Damaged);
    EXPECT_EQ(image, filledImage(0x33));
}

TEST(CloneFileName, AppendsTheExtensionUnlessOneOfItsThreeSpellingsIsThere) {
    const std::pair<const char*, const char*> cases[] = {
        {"dump", "dump.cln"},         {"dump.cln", "dump.cln"},
        {"dump.CLN", "dump.CLN"},     {"dump.Cln", "dump.Cln"},
        {"dump.cLn", "dump.cLn.cln"}, {"/tmp/a.b/dump", "/tmp/a.b/dump.cln"},
        {"cln", "cln.cln"},           {".cln", ".cln"},
    };
    // Only "cln", "CLN" and "Cln" after a dot count as the extension, so "cLn" gets another one. A
    // dot in a directory name does not count, and a bare "cln" gets ".cln" added.
    for (const auto& [chosen, expected] : cases) EXPECT_EQ(cloneFileName(chosen), expected) << chosen;
}

}  // namespace
}  // namespace vessari
