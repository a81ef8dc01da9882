// The radio level log against its bytes: the new file, the rings' headers and samples, the slot numbers,
// the gate of a sampling period, the file names and the read-back across the ring's wrap.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "monitor/rssi_log.h"
#include "platform/virtual_clock.h"
#include "tests/editor/test_models.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

// Bit of the flags word that turns logging on; with flags 0 an append writes nothing, as the
// "option off" case shows.
constexpr std::uint32_t kLogOn = 1u << 5;
// With this bit added to kLogOn, samples go to a file named after the system code, such as
// RSSI_LOG_1A.dat, instead of RSSI_LOG.dat.
constexpr std::uint32_t kPerSystem = 1u << 13;

// Compares against one static buffer of 10,485,760 zero bytes, the full size of a new log, so a
// file of any other length compares unequal and the check also proves the size.
bool allZero(const std::vector<std::uint8_t>& bytes) {
    static const std::vector<std::uint8_t> zeros(10485760, 0);
    return bytes == zeros;
}

// Byte offset of `offset` within ring `slot`. Each ring is 8192 bytes: a 4-byte header
// (WriteIndex, then SampleCount, each two bytes, low byte first) and 8188 samples from offset 4,
// so the 10 MiB file holds 1280 rings. Example: at(7, 4) = 7 × 8192 + 4 = 57348.
std::size_t at(int slot, int offset) {
    return static_cast<std::size_t>(slot) * 8192 + static_cast<std::size_t>(offset);
}

class RssiLog : public ::testing::Test {
protected:
    // The CN (expander 0) and expander 5 under it each get one device, 3 and 7, and each level the
    // sample carries gets its own value so every ring's byte in the expected image can be told
    // apart.
    RssiLog() {
        test::setDynamic(*m, false);
        m->SystemCode = 0x1A;
        m->SystemCodeLow = 0x55;
        test::addExpander(*m, 0, 0);
        test::addExpander(*m, 5, 0x100);  // the CN's child on branch 1
        test::addDevice(*m, 0, 3, 2);
        test::addDevice(*m, 5, 7, 2);
        // Matches SystemCode 0x1A and SystemCodeLow 0x55 above; a connected code that differs in
        // either byte makes the append write nothing.
        t.ConnectedSystemCode = 0x1A55;
        t.CurrentLevel = 0x20;
        t.CurrentNoise = 9;
        t.CurrentTraffic = 40;
        t.ExpanderLevels[0][0] = 0x1C;
        t.DeviceRssi[0][3] = 0x85;
        t.DeviceRssi[5][7] = 0x11;
        t.ExpanderNoise[0] = 7;
        t.ExpanderNoise[5] = 8;
    }
    std::filesystem::path file() const { return dir.dir() / "RSSI_LOG.dat"; }
    // Builds the sample from the fixture's model and tables with the given flags and mean traffic,
    // and writes it into the temporary directory.
    void append(std::uint32_t flags = kLogOn, double mean = 12.34) {
        AppendRssiLog(dir.dir(), RssiLogSample{*m, flags, t, mean}, clock);
    }

    test::TempDir dir;
    VirtualClock clock;
    std::unique_ptr<SystemModel> m = test::emptyModel();
    MonitorLinkCopy t;
};

TEST_F(RssiLog, NewFileIsTenMegabytesOfZerosAndAnExistingOneIsLeftAlone) {
    const std::uint64_t start = clock.now();
    CreateRssiLog(file(), clock);
    EXPECT_TRUE(allZero(test::readFileBytes(file())));
    EXPECT_EQ(clock.now() - start, 100u);  // 10 ms after each of the ten blocks

    { std::ofstream(file(), std::ios::binary | std::ios::in) << 'x'; }
    // Called on a file that already exists, the create leaves the byte the test wrote in place
    // rather than zeroing the file.
    CreateRssiLog(file(), clock);
    EXPECT_EQ(test::readFileBytes(file())[0], 'x');
}

TEST_F(RssiLog, FirstAppendWritesPositionZeroAndHeaderOneOneInEachRingUsed) {
    CreateRssiLog(file(), clock);
    // The log exists beforehand, so this sample is written and not lost in creating the file.
    append();
    std::vector<std::uint8_t> expected(10485760, 0);
    const struct {
        int slot;
        std::uint8_t value;
    } rings[] = {
        {0, 0x20},           // level
        {1, 9},              // noise
        {2, 40},             // traffic
        {3, 61},             // mean traffic 12.34 x 5, truncated
        {64 * 5 + 5, 0x1C},  // expander 5 as heard by the CN on branch 1
        {0 + 5 + 3, 0x85},   // device 3 of the CN, bit 7 kept
        {1029, 7},           // the CN's noise
        {64 * 5 + 5 + 7, 0x11},
        {1029 + 5, 8},
    };
    // Each ring used gets only the low bytes of its two header words set to 1 and its first sample
    // at offset 4; every other byte of the 10 MiB image stays zero, so a stray write anywhere
    // fails the comparison.
    for (const auto& r : rings) {
        expected[at(r.slot, 0)] = 1;  // WriteIndex 1
        expected[at(r.slot, 2)] = 1;  // SampleCount 1
        expected[at(r.slot, 4)] = r.value;
    }
    EXPECT_TRUE(test::readFileBytes(file()) == expected);
}

TEST_F(RssiLog, SamplesOutOfRangeOrOfAnotherSystemAppendNothing) {
    const struct {
        const char* name;
        void (*change)(SystemModel&, MonitorLinkCopy&, std::uint32_t&);
    } cases[] = {
        {"level above 0x41", [](SystemModel&, MonitorLinkCopy& t, std::uint32_t&) { t.CurrentLevel = 0x42; }},
        {"traffic above 100",
         [](SystemModel&, MonitorLinkCopy& t, std::uint32_t&) { t.CurrentTraffic = 101; }},
        {"no link", [](SystemModel&, MonitorLinkCopy& t, std::uint32_t&) { t.CurrentLevel = 0xFF; }},
        {"another system",
         [](SystemModel&, MonitorLinkCopy& t, std::uint32_t&) { t.ConnectedSystemCode = 0x2B55; }},
        {"only the high byte equal",
         [](SystemModel&, MonitorLinkCopy& t, std::uint32_t&) { t.ConnectedSystemCode = 0x001A; }},
        {"option off", [](SystemModel&, MonitorLinkCopy&, std::uint32_t& f) { f = 0; }},
        {"no expander",
         [](SystemModel& m, MonitorLinkCopy&, std::uint32_t&) {
             // Clearing both expanders' headers leaves the model with no expander for any ring to
             // belong to.
             m.Expanders[0].ExpanderHeader = 0;
             m.Expanders[5].ExpanderHeader = 0;
         }},
    };
    CreateRssiLog(file(), clock);
    // Each case edits a fresh copy of the model, the tables and the flags, so only one condition
    // is off at a time, and the file must still be all zeros after every case.
    for (const auto& c : cases) {
        auto model = std::make_unique<SystemModel>(*m);
        MonitorLinkCopy tables = t;
        std::uint32_t flags = kLogOn;
        c.change(*model, tables, flags);
        AppendRssiLog(dir.dir(), RssiLogSample{*model, flags, tables, 1.0}, clock);
        EXPECT_TRUE(allZero(test::readFileBytes(file()))) << c.name;
    }
    // The limits themselves are accepted.
    t.CurrentLevel = 0x41;
    // Level 0x41 and traffic 100 are inclusive bounds: the sample is written and the level ring's
    // first sample reads 0x41.
    t.CurrentTraffic = 100;
    append();
    EXPECT_EQ(test::readFileBytes(file())[at(0, 4)], 0x41);
}

TEST_F(RssiLog, MissingFileIsCreatedAndThatSampleLost) {
    // With no file, the first append only creates the log, so the image is still all zeros; the
    // second append writes its sample.
    append();
    EXPECT_TRUE(allZero(test::readFileBytes(file())));
    append();
    EXPECT_EQ(test::readFileBytes(file())[at(0, 4)], 0x20);
}

TEST_F(RssiLog, OneFilePerSystemCodeWhenAsked) {
    // Each file needs two appends, the first of them only creating it.
    append(kLogOn | kPerSystem);
    append(kLogOn | kPerSystem);
    m->SystemCode = 0x2B;
    t.ConnectedSystemCode = 0x2B55;
    t.CurrentLevel = 0x30;
    append(kLogOn | kPerSystem);
    append(kLogOn | kPerSystem);
    EXPECT_EQ(test::readFileBytes(dir.dir() / "RSSI_LOG_1A.dat")[at(0, 4)], 0x20);
    EXPECT_EQ(test::readFileBytes(dir.dir() / "RSSI_LOG_2B.dat")[at(0, 4)], 0x30);
    EXPECT_FALSE(std::filesystem::exists(file()));
    // Without kPerSystem the path is the plain RSSI_LOG.dat whatever the model's system code.
    EXPECT_EQ(RssiLogPath(dir.dir(), *m, kLogOn), file());
}

TEST_F(RssiLog, RingWrapsAfter8188SamplesAndReadsBackNewestLast) {
    CreateRssiLog(file(), clock);
    RssiLogHandle f(std::fopen(file().c_str(), "r+b"));
    // 8188 puts fill each sample position of ring 7 once and bring WriteIndex past 8187 back to 0;
    // the values repeat only every 251 samples, so neighbouring positions differ.
    for (int k = 0; k < 8188; ++k) ASSERT_TRUE(RssiLogPut(f.get(), 7, static_cast<std::uint8_t>(k % 251)));
    f.reset();
    auto bytes = test::readFileBytes(file());
    // WriteIndex back at 0, SampleCount saturated at 8,187.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + at(7, 0), bytes.begin() + at(7, 4)),
              (std::vector<std::uint8_t>{0x00, 0x00, 0xFB, 0x1F}));
    // The last of the 8188 puts lands at position 8187, the ring's final byte.
    EXPECT_EQ(bytes[at(7, 4 + 8187)], 8187 % 251);
    EXPECT_EQ(bytes[at(8, 0)], 0);  // the next slot untouched

    f.reset(std::fopen(file().c_str(), "r+b"));
    ASSERT_TRUE(RssiLogPut(f.get(), 7, 0xEE));  // overwrites the oldest sample, position 0
    f.reset();
    bytes = test::readFileBytes(file());
    EXPECT_EQ(bytes[at(7, 4)], 0xEE);
    // The write at position 0 moves WriteIndex from 0 to 1.
    EXPECT_EQ(bytes[at(7, 0)], 1);

    const RssiLogHandle reader = OpenRssiLog(file());
    ASSERT_TRUE(reader);
    std::vector<std::uint8_t> out(8188, 0xAA);
    // The read fills `out` from its end, newest last: with WriteIndex 1 the newest sample sits at
    // position 0, then come positions 8187 down to 2, 8187 samples in all; position 1, the next to
    // be overwritten, is not returned, and out[0] keeps its fill.
    const int count = RssiLogGetSlot(reader.get(), 7, std::span<std::uint8_t, 8188>(out.data(), 8188));
    EXPECT_EQ(count, 8187);
    EXPECT_EQ(out[8187], 0xEE);        // newest, at position 0
    EXPECT_EQ(out[8186], 8187 % 251);  // position 8187 across the wrap
    EXPECT_EQ(out[1], 2 % 251);        // the oldest kept, position 2
    EXPECT_EQ(out[0], 0xAA);           // not a sample
    // Ring 9 was never written, so its zero header yields no samples.
    EXPECT_EQ(RssiLogGetSlot(reader.get(), 9, std::span<std::uint8_t, 8188>(out.data(), 8188)), 0);
}

TEST_F(RssiLog, DamagedHeaderKeepsTheWriteInsideItsRing) {
    CreateRssiLog(file(), clock);
    {
        std::fstream io(file(), std::ios::binary | std::ios::in | std::ios::out);
        // WriteIndex and SampleCount of ring 7 both become 0xFFFF, far past the 8188 positions.
        io.seekp(static_cast<std::streamoff>(at(7, 0)));
        io.write("\xFF\xFF\xFF\xFF", 4);
    }
    RssiLogHandle f(std::fopen(file().c_str(), "r+b"));
    ASSERT_TRUE(RssiLogPut(f.get(), 7, 0x33));
    f.reset();
    const auto bytes = test::readFileBytes(file());
    // The sample lands at position 0, WriteIndex becomes 1 and the count is held at 8187 (0x1FFB),
    // so the write stays within ring 7 and ring 8 stays zero.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + at(7, 0), bytes.begin() + at(7, 5)),
              (std::vector<std::uint8_t>{0x01, 0x00, 0xFB, 0x1F, 0x33}));
    EXPECT_EQ(bytes[at(8, 0)], 0);
}

TEST_F(RssiLog, MissingOrShortFileReadsNothing) {
    // With no file the handle is empty.
    EXPECT_FALSE(OpenRssiLog(file()));
    { std::ofstream(file(), std::ios::binary) << std::string(9000, '\1'); }
    const RssiLogHandle reader = OpenRssiLog(file());
    std::vector<std::uint8_t> out(8188, 0);
    // Ring 1 spans bytes 8192 to 16383 and the 9000-byte file ends inside it, so the read returns
    // 0 and writes no byte of `out`.
    EXPECT_EQ(RssiLogGetSlot(reader.get(), 1, std::span<std::uint8_t, 8188>(out.data(), 8188)), 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 8188);
}

}  // namespace
}  // namespace vessari
