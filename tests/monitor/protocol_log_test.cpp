// The protocol log file: its lines, keys, duplicates and the cut of an over-long file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "monitor/protocol_log.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

// Binary mode keeps the line feeds exactly as given, so byte counts match the file size.
void writeAll(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

TEST(ProtocolLog, KeyAndLineLayout) {
    const EventLine line{{0x10, 0x85, 0x01, 0x01, 0x00, 0x0B, 0x8A, 0x07}, 0x12, 37};
    // The key is the event code 0x12 as "12", the 37 as hex "25", and then the eight event bytes
    // in lower-case hex.
    EXPECT_EQ(EventKey(line), "122510850101000b8a07");
    const EventCells cells{"02 Jan 14:10:07", "Security alarm", "0", "1", "5", "Tamrel-R"};
    EXPECT_EQ(ProtocolLogLine(0x12, cells, EventKey(line)),
              "Code:12 02 Jan 14:10:07\tSecurity alarm" + std::string(36, ' ') +
                  " Ostra:0  Partition:1  Address:5            TYPE:Tamrel-R {122510850101000b8a07}\n");
    // Widths count characters, not bytes.
    const EventCells degrees{"t", "e", "0", "°", "Ж", "ТМ"};
    // "°" is two bytes in UTF-8 but takes one column, like each letter of "ТМ".
    const std::string text = ProtocolLogLine(0, degrees, "k");
    EXPECT_NE(text.find("Partition:°  Address:Ж            TYPE:ТМ       {k" + std::string(19, ' ') + "}"),
              std::string::npos);
}

TEST(ProtocolLog, ADuplicateKeyWritesNoSecondLine) {
    test::TempDir dir;
    ProtocolLog log(dir.path() / "ProtocolFilt.txt");
    int error = 0;
    EXPECT_EQ(log.add("00112233445566778899", "line one {00112233445566778899}\n", error),
              ProtocolLog::Result::Written);
    // The key alone decides the duplicate; the different text is not written.
    EXPECT_EQ(log.add("00112233445566778899", "line again {00112233445566778899}\n", error),
              ProtocolLog::Result::Duplicate);
    EXPECT_EQ(log.add("aa112233445566778899", "line two {aa112233445566778899}\n", error),
              ProtocolLog::Result::Written);
    EXPECT_EQ(test::readFileText(log.path()),
              "line one {00112233445566778899}\nline two {aa112233445566778899}\n");
}

TEST(ProtocolLog, AFileChangedByAnotherProgramIsReadAgain) {
    test::TempDir dir;
    ProtocolLog log(dir.path() / "ProtocolFilt.txt");
    int error = 0;
    EXPECT_EQ(log.add("00000000000000000001", "a {00000000000000000001}\n", error),
              ProtocolLog::Result::Written);
    // Another program rewrites the file behind the log.
    writeAll(log.path(), "other {00000000000000000002}\n");
    // The log reads the file's keys again: key 2 is now in it, and key 1 is gone.
    EXPECT_EQ(log.add("00000000000000000002", "b {00000000000000000002}\n", error),
              ProtocolLog::Result::Duplicate);
    EXPECT_EQ(log.add("00000000000000000001", "a {00000000000000000001}\n", error),
              ProtocolLog::Result::Written);
    EXPECT_EQ(test::readFileText(log.path()), "other {00000000000000000002}\na {00000000000000000001}\n");
}

TEST(ProtocolLog, AnOverLongFileLosesItsOldestTenthOnWholeLines) {
    test::TempDir dir;
    const auto path = dir.path() / "ProtocolFilt.txt";
    // 2,097,153 bytes: lines of 100 bytes, the first line feed at or after 209,715 ends at byte 209,799.
    std::string content;
    while (content.size() + 100 <= 2'097'100) content.append(99, 'x') += '\n';
    content += std::string(2'097'153 - content.size(), 'y');
    ASSERT_EQ(content.size(), 2'097'153u);
    writeAll(path, content);
    ProtocolLog log(path);
    int error = 0;
    // The file is cut before the new line is added.
    EXPECT_EQ(log.add("k", "new {k}\n", error), ProtocolLog::Result::Written);
    // Everything up to and including the line feed at byte 209,799 is dropped, so the file keeps
    // whole lines.
    EXPECT_EQ(test::readFileText(path), content.substr(209'800) + "new {k}\n");

    // No line feed after the cut point: the file is cut right there.
    writeAll(path, std::string(2'097'153, 'z'));
    EXPECT_EQ(log.add("k", "new {k}\n", error), ProtocolLog::Result::Written);
    // With no line feed the cut is at byte 209,715; the 8-byte new line is then added.
    EXPECT_EQ(test::readFileText(path).size(), 2'097'153u - 209'715u + 8u);
}

// Two lines go in after `before`: the first brings the file over the limit, the second's cut must keep it.
TEST(ProtocolLog, TheCutNeverLosesTheNewestLine) {
    constexpr std::size_t kUnder = 2'097'150;  // two bytes below the limit
    std::string ruled;  // 100-byte lines up to 100,000 bytes, then no line feed to the limit
    while (ruled.size() < 100'000) ruled.append(99, 'x') += '\n';
    // The line feeds end at byte 100,000, well before the cut point at 209,715.
    ruled += std::string(kUnder - ruled.size(), 'y');
    const struct {
        const char* name;
        std::string before;
        std::size_t keepFrom;  // of before + first line
    } cases[] = {
        {"no line feed at all", std::string(kUnder, 'z'), 209'715},
        {"no line feed after the cut point", ruled, 209'715},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto path = dir.path() / "ProtocolFilt.txt";
        writeAll(path, c.before);
        ProtocolLog log(path);
        int error = 0;
        const std::string first = "first {00000000000000000001}\n";
        const std::string second = "second {00000000000000000002}\n";
        // Two bytes under the limit nothing is cut, so the 29-byte first line goes in and takes
        // the file over it.
        ASSERT_EQ(log.add("00000000000000000001", first, error), ProtocolLog::Result::Written);
        ASSERT_EQ(test::readFileText(path), c.before + first);
        // Now over the limit, the file is cut at 209,715 in both cases, because neither has a line
        // feed after that point.
        ASSERT_EQ(log.add("00000000000000000002", second, error), ProtocolLog::Result::Written);
        const std::string expected = (c.before + first).substr(c.keepFrom) + second;
        EXPECT_TRUE(test::readFileText(path) == expected)
            << test::readFileText(path).size() << " bytes instead of " << expected.size();
        // The first line is still known as written.
        EXPECT_EQ(log.add("00000000000000000001", first, error), ProtocolLog::Result::Duplicate);
    }
}

// The folder does not exist, so the file cannot be opened.
TEST(ProtocolLog, AFileThatCannotBeOpenedGivesTheSystemError) {
    test::TempDir dir;
    ProtocolLog log(dir.path() / "missing" / "ProtocolFilt.txt");
    int error = 0;
    EXPECT_EQ(log.add("k", "x\n", error), ProtocolLog::Result::OpenFailed);
    // The system error from the failed open is handed back through `error`.
    EXPECT_EQ(error, ENOENT);
}

}  // namespace
}  // namespace vessari
