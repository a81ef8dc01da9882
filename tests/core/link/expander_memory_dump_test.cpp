// The memory dump against the simulated expander: its frames, its two files and its failures.
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/link/expander_memory_dump.h"
#include "tests/core/link/link_fixture.h"
#include "tests/support/temp_dir.h"

namespace vessari::test {
namespace {

// Reads the whole file in binary mode, so bytes are not translated; a missing file gives an empty
// string because the stream fails at once.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits on newlines with getline, which keeps empty lines in the middle but adds no entry after a
// final newline.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class DumpTest : public LinkTest {
protected:
    // An assertion failure here stops the test before it touches the port, so no test runs against
    // a simulator that failed to start.
    void SetUp() override { ASSERT_TRUE(sim.ok()); }
    // Each test gets its own directory, so a file left by one test cannot satisfy another.
    TempDir dir;
};

TEST_F(DumpTest, WritesEverySettingsBlockAndRamBlockIntoTheTwoFiles) {
    device().withState([](sim::ExpanderState& s) {
        s.setIdentity(0x48);
        s.memory.setRom(0x6010, 0x12);
        s.memory.setRom(0x7FFF, 0x34);
        s.memory.setRam(0x0FBF, 0x56);
    });
    EXPECT_EQ(DumpExpanderMemory(port, dir.dir()), 0);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(messages.texts().empty());

    const auto frames = wire();
    // Poll and login, then 128 ROM blocks of 64 bytes (0x6000 to 0x7FFF) and 63 RAM blocks (0x0000
    // to 0x0FBF).
    ASSERT_EQ(frames.size(), 2u + 128u + 63u);
    EXPECT_EQ(frames[0], (Bytes{0xDA, 0x03, 0x00, 0x00, 0x00, 0x01, 0xD8}));
    EXPECT_EQ(frames[1], (Bytes{0xDA, 0x04, 0x07, 0x47, 0x25, 0xA5, 0x5A, 0x44}));
    EXPECT_EQ(frames[2], (Bytes{0xDA, 0x03, 0x01, 0x60, 0x00, 0x40, 0xF8}));
    EXPECT_EQ(frames.back(), (Bytes{0xDA, 0x03, 0x00, 0x0F, 0x80, 0x40, 0x16}));  // no end of session

    // The .hex file holds the ROM alone from 0x6000 at offset 0, so offset 0x10 is 0x6010 and
    // 0x1FFF is 0x7FFF.
    const std::string raw = readText(dir.path() / "ROM_RAM.hex");
    ASSERT_EQ(raw.size(), 8192u);
    EXPECT_EQ(static_cast<std::uint8_t>(raw[0x10]), 0x12);
    EXPECT_EQ(static_cast<std::uint8_t>(raw[0x1FFF]), 0x34);

    const auto lines = linesOf(readText(dir.path() / "ROM_RAM.txt"));
    // "ROM:", 512 lines of 16 bytes, two empty lines, " RAM:", 252 lines.
    ASSERT_EQ(lines.size(), 1u + 512u + 2u + 1u + 252u);
    EXPECT_EQ(lines[0], "ROM:");
    EXPECT_EQ(lines[2], "6010: 12 00 00 00 00 00 00 00 ff 00 00 00 00 00 00 00 ");
    EXPECT_EQ(lines[512], "7ff0: ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff 34 ");
    EXPECT_EQ(lines[513], "");
    EXPECT_EQ(lines[514], "");
    EXPECT_EQ(lines[515], " RAM:");
    EXPECT_EQ(lines[516].substr(0, 6), "0000: ");
    // The last RAM line starts at 251 × 16 = 0x0FB0, so the byte at 0x0FBF ends it.
    EXPECT_EQ(lines.back(), "0fb0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 56 ");
}

TEST_F(DumpTest, SilentExpanderIsGivenUpAfterFiveAttempts) {
    device().injectFault(sim::Fault::Silence);
    const auto before = clock.now();
    EXPECT_EQ(DumpExpanderMemory(port, dir.dir()), 2);
    EXPECT_EQ(wire().size(), 5u);
    // Five attempts must take at least 80 + 5 × 200 = 1080 ms of simulated time.
    EXPECT_GE(clock.now() - before, 80u + 5u * 200u);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from expander!"});
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "ROM_RAM.txt"));
}

TEST_F(DumpTest, RefusedLoginAndFailedReadEndWithTheirResults) {
    device().withState([](sim::ExpanderState& s) { s.accessCode = makeAccessCode(0x1111); });
    EXPECT_EQ(DumpExpanderMemory(port, dir.dir()), 1);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "ROM_RAM.hex"));

    // Clearing the pause left by the refusal lets the second login go through at once.
    device().withState([](sim::ExpanderState& s) {
        s.accessCode = kDefaultAccessCode;
        s.loginPauseUntil = 0;
    });
    messages.clear();
    // Poll, login and ten blocks pass; the eleventh block is never answered.
    device().injectFault(sim::Fault::Silence, sim::FaultPlan::kAlways, 12);
    EXPECT_EQ(DumpExpanderMemory(port, dir.dir()), 2);
    EXPECT_FALSE(port.IsOpen());
    // Ten blocks of 64 bytes reach the .hex file before the failure, and 640 / 16 = 40 text lines
    // follow "ROM:".
    EXPECT_EQ(readText(dir.path() / "ROM_RAM.hex").size(), 640u);
    EXPECT_EQ(linesOf(readText(dir.path() / "ROM_RAM.txt")).size(), 1u + 40u);
}

}  // namespace
}  // namespace vessari::test
