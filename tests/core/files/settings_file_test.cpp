// The settings file: first start, other versions, short files and unusable directories.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/files/settings_file.h"
#include "tests/support/fifo_trap.h"
#include "tests/support/file_contents.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    // Each test starts from the defaults and points the file at an empty temporary directory, so
    // talvoro.ini does not exist until the test writes one.
    void SetUp() override {
        ResetProgramSettings(settings);
        file.setDirectory(dir.dir());
    }
    test::TempDir dir;
    test::ScriptedMessages messages;
    ProgramSettings settings{};
    SettingsFile file{settings, messages};
};

TEST_F(SettingsFileTest, FirstStartWritesTheDefaults) {
    // With no file present, loading writes the default record, whose 1376 bytes match those
    // checked byte by byte in the defaults test.
    file.LoadSettingsFile();
    const auto bytes = test::readFileBytes(dir.path() / "talvoro.ini");
    ASSERT_EQ(bytes.size(), 1376u);
    EXPECT_EQ(bytes[0], 0x5A);
    EXPECT_EQ(bytes[0x10C], 0xD8);
    EXPECT_EQ(bytes[0x10D], 0xBA);
    EXPECT_EQ(bytes[0x420], 5);
    EXPECT_EQ(std::memcmp(bytes.data() + 0x438, "COM1\0", 5), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 0x538, "COM1\0", 5), 0);
    EXPECT_EQ(bytes[0x558], 229);
    EXPECT_EQ(settings.Flags, 0xBAD8u);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(SettingsFileTest, AnotherVersionIsReplacedByTheDefaultsSilently) {
    std::vector<char> old(1376, 0x11);
    // A first byte other than 0x5A is another version; the rest is 0x11, so byte 1 reading 0
    // afterwards shows the file was rewritten with the defaults.
    old[0] = 0x5B;
    std::ofstream(dir.path() / "talvoro.ini", std::ios::binary).write(old.data(), 1376);
    settings.RssiPeriod = 77;
    file.LoadSettingsFile();
    EXPECT_EQ(settings.RssiPeriod, 5);
    EXPECT_EQ(test::readFileBytes(dir.path() / "talvoro.ini")[1], 0);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(SettingsFileTest, SavedRecordIsReadBackAndAShortFileKeepsTheRest) {
    settings.RssiPeriod = 42;
    settings.ActiveTab = 3;
    file.Save();
    ProgramSettings other{};
    ResetProgramSettings(other);
    SettingsFile reader(other, messages);
    reader.setDirectory(dir.dir());
    reader.LoadSettingsFile();
    EXPECT_EQ(other.RssiPeriod, 42);
    EXPECT_EQ(other.ActiveTab, 3);

    // The 0x5A version byte, then 2 at offset 4, which reads back as PortIndex; everything past
    // the sixth byte keeps its value in memory, so RssiPeriod stays 99.
    const std::uint8_t shortFile[6] = {0x5A, 0, 0, 0, 2, 0};
    std::filesystem::remove(dir.path() / "talvoro.ini");
    std::ofstream(dir.path() / "talvoro.ini", std::ios::binary)
        .write(reinterpret_cast<const char*>(shortFile), 6);
    other.RssiPeriod = 99;
    reader.LoadSettingsFile();
    EXPECT_EQ(other.PortIndex, 2);
    EXPECT_EQ(other.RssiPeriod, 99);
}

TEST_F(SettingsFileTest, StringsAreTerminatedAndTheLastSystemFlagFollowsTheFile) {
    // Every byte after the version is 'x', so no string in the record has a terminator of its own;
    // loading must place one in each string's last position.
    std::vector<char> raw(1376, 'x');
    raw[0] = 0x5A;
    std::ofstream(dir.path() / "talvoro.ini", std::ios::binary).write(raw.data(), 1376);
    file.LoadSettingsFile();
    EXPECT_EQ(settings.PortName[31], '\0');
    EXPECT_EQ(settings.PortPath[255], '\0');
    EXPECT_EQ(settings.LastSystemPath[259], '\0');
    EXPECT_EQ(settings.Flags & 1u, 0u);  // "xxx..." does not open

    const auto system = dir.path() / "plant.sts";
    std::ofstream(system) << "x";
    std::strcpy(settings.LastSystemPath, system.c_str());
    // Saving checks the last system path again: now that plant.sts exists and opens, bit 0 of
    // Flags becomes 1.
    file.Save();
    EXPECT_EQ(settings.Flags & 1u, 1u);
}

TEST_F(SettingsFileTest, AFailedWriteKeepsTheOldFileWhole) {
    settings.RssiPeriod = 42;
    file.Save();
    const auto before = test::readFileBytes(dir.path() / "talvoro.ini");
    settings.RssiPeriod = 43;

    // A 100-byte file size limit is below the 1376-byte record, so the write fails with EFBIG, and
    // the file from the earlier save must survive unchanged.
    ASSERT_TRUE(test::withFileSizeLimit(100, [&] { file.Save(); }));

    EXPECT_EQ(test::readFileBytes(dir.path() / "talvoro.ini"), before);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{std::to_string(EFBIG).append(" : System error.")});
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);  // no temporary file left behind
}

TEST_F(SettingsFileTest, FifosNeverHoldUpTheStart) {
    // As the last system, a FIFO is no file that opens.
    test::FifoTrap lastSystem(dir.path() / "last.sts");
    std::strcpy(settings.LastSystemPath, lastSystem.path().c_str());
    file.LoadSettingsFile();
    EXPECT_FALSE(lastSystem.blocked());
    EXPECT_EQ(settings.Flags & 1u, 0u);

    // As the settings file, it is replaced by a file with the record.
    std::filesystem::remove(dir.path() / "talvoro.ini");
    test::FifoTrap ini(dir.path() / "talvoro.ini");
    file.LoadSettingsFile();
    EXPECT_FALSE(ini.blocked());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "talvoro.ini"));
    EXPECT_EQ(test::readFileBytes(dir.path() / "talvoro.ini").size(), 1376u);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(SettingsFileTest, AnUnusableDirectoryIsReportedOnce) {
    // The empty last component makes the path end in a separator; the directory does not exist,
    // and one load plus two saves must still produce only one message.
    file.setDirectory(dir.path() / "missing" / "");
    file.LoadSettingsFile();
    file.Save();
    file.Save();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "2 : System error.");
    EXPECT_EQ(settings.Version, 0x5A);  // the program runs on with the record in memory
}

}  // namespace
}  // namespace vessari
