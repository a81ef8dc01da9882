// Channel logs: the exact header bytes, appends, sizes taken from the file's length, and fresh files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "tests/support/fifo_trap.h"
#include "tests/support/temp_dir.h"
#include "utilities/analyzer/channel_logs.h"

namespace vessari {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file as raw bytes, so the header and each sample byte can be compared exactly.
Bytes fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, so it is closed and flushed at the end of this statement, before any
// ChannelLogs opens the file.
void writeFile(const std::filesystem::path& p, const Bytes& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The expected bytes are pinned literally rather than rebuilt from logHeader, so a change to any
// header field shows up here.
TEST(ChannelLogsTest, HeaderBytesAsTheFormatGivesThem) {
    const auto h = logHeader(3);
    const Bytes expected{'R', 'I', 'F', 'F', 39, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm', 't',
                         ' ', 16,  0,   0,   0,  1, 0,   1,   0,   0xD0, 0x07, 0,   0,   81,  0,
                         0,   0,   1,   0,   8,  0, 'd', 'a', 't', 'a',  3,    0,   0,   0};
    EXPECT_EQ(Bytes(h.begin(), h.end()), expected);
    // These three pairs pin the sample-to-byte mapping that the append tests rely on; for example,
    // 200 becomes 71.
    EXPECT_EQ(logByte(200), 71);
    EXPECT_EQ(logByte(0), 127);
    EXPECT_EQ(logByte(129), 0);
}

// The thirteen logs are each opened as a bare 44-byte header. Appending three samples to log 5
// grows it to 44 + 3 = 47 bytes, and close rewrites its header for 3 samples.
TEST(ChannelLogsTest, OpenCreatesEveryLogAndCloseWritesTheGrownSizes) {
    test::TempDir dir;
    ChannelLogs logs(dir.path());
    ASSERT_TRUE(logs.OpenLog());
    for (int n = 1; n <= 13; ++n) EXPECT_EQ(std::filesystem::file_size(logPath(dir.path(), n)), 44u);
    // Only the first field of each sample reaches the file: 200, 10 and 0 become 71, 137 and 127,
    // and the second fields 0, 2 and 4 leave no trace.
    const std::vector<AnalyzerSample> samples{{200, 0}, {10, 2}, {0, 4}};
    ASSERT_TRUE(logs.append(5, samples));
    // largestSize already counts the appended bytes before close, so it follows the file's length
    // rather than the header.
    EXPECT_EQ(logs.largestSize(), 47u);
    ASSERT_TRUE(logs.CloseLog());
    const Bytes bytes = fileBytes(logPath(dir.path(), 5));
    ASSERT_EQ(bytes.size(), 47u);
    const auto h = logHeader(3);
    EXPECT_TRUE(std::equal(h.begin(), h.end(), bytes.begin()));
    EXPECT_EQ(Bytes(bytes.begin() + 44, bytes.end()), (Bytes{71, 137, 127}));
}

// Log 1's header says 0 samples, but its length says 100. OpenLog trusts the length, so
// largestSize is 144, and one more sample gives 145 bytes with a header for 101.
TEST(ChannelLogsTest, SizesComeFromTheFilesLengthAndAShortFileStartsAfresh) {
    test::TempDir dir;
    // A crash left the header at 0 samples with 100 behind it.
    const auto stale = logHeader(0);
    Bytes one(stale.begin(), stale.end());
    one.resize(144, 0x50);
    writeFile(logPath(dir.path(), 1), one);
    // Ten bytes cannot hold the 44-byte header, so this log is expected to be rewritten as a bare
    // header holding no samples.
    writeFile(logPath(dir.path(), 2), Bytes(10, 0xEE));
    ChannelLogs logs(dir.path());
    ASSERT_TRUE(logs.OpenLog());
    EXPECT_EQ(logs.largestSize(), 144u);
    ASSERT_TRUE(logs.append(1, std::vector<AnalyzerSample>{{1, 0}}));
    ASSERT_TRUE(logs.CloseLog());
    const Bytes first = fileBytes(logPath(dir.path(), 1));
    const auto h = logHeader(101);
    ASSERT_EQ(first.size(), 145u);
    EXPECT_TRUE(std::equal(h.begin(), h.end(), first.begin()));
    const Bytes second = fileBytes(logPath(dir.path(), 2));
    const auto bare = logHeader(0);
    EXPECT_EQ(second, Bytes(bare.begin(), bare.end()));
}

// Each form is built before OpenLog. One appended sample of 200 must then leave 44 + samples + 1
// bytes, a header counting samples + 1, and a last byte of 71.
TEST(ChannelLogsTest, EveryFormOfARegularLogIsTakenAndGrows) {
    struct Form {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;  // makes LOGCH1.wav
        std::uint32_t samples;                                   // held before the append
    };
    const auto header = logHeader(0);
    const std::vector<Form> forms = {
        {"missing", [](const std::filesystem::path&) {}, 0},
        {"bare header",
         [&](const std::filesystem::path& p) { writeFile(p, Bytes(header.begin(), header.end())); }, 0},
        {"with samples",
         [&](const std::filesystem::path& p) {
             Bytes b(header.begin(), header.end());
             b.insert(b.end(), 5, 0x50);
             writeFile(p, b);
         },
         5},
        {"too short for a header", [](const std::filesystem::path& p) { writeFile(p, Bytes(10, 0xEE)); }, 0},
        {"a link to a log elsewhere",
         [&](const std::filesystem::path& p) {
             // The link points at a regular file, so it is accepted; writes and the later read
             // both go through the link to that target.
             const auto target = p.parent_path() / "elsewhere.wav";
             writeFile(target, Bytes(header.begin(), header.end()));
             std::filesystem::create_symlink(target, p);
         },
         0},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        test::TempDir dir;
        const auto log = logPath(dir.path(), 1);
        form.make(log);
        ChannelLogs logs(dir.path());
        ASSERT_TRUE(logs.OpenLog());
        ASSERT_TRUE(logs.append(1, std::vector<AnalyzerSample>{{200, 0}}));
        ASSERT_TRUE(logs.CloseLog());
        const Bytes bytes = fileBytes(log);
        ASSERT_EQ(bytes.size(), 44u + form.samples + 1);
        const auto h = logHeader(form.samples + 1);
        EXPECT_TRUE(std::equal(h.begin(), h.end(), bytes.begin()));
        EXPECT_EQ(bytes.back(), 71);
    }
}

// OpenLog reports the refused log, but it still opens the other twelve.
TEST(ChannelLogsTest, WhatIsNoRegularFileIsRefusedAtOpeningWithoutWaitingOnIt) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    };
    const std::vector<Case> cases = {
        {"directory", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
        {"device", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/null", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        c.make(logPath(dir.path(), 1));
        ChannelLogs logs(dir.path());
        EXPECT_FALSE(logs.OpenLog());
        // The other logs are open and grow; the refused one takes nothing, and its close is not reported
        // again.
        for (int n = 2; n <= 13; ++n) EXPECT_EQ(std::filesystem::file_size(logPath(dir.path(), n)), 44u) << n;
        // Appends to the refused log fail, while appends to the others succeed.
        EXPECT_FALSE(logs.append(1, std::vector<AnalyzerSample>{{1, 0}}));
        EXPECT_TRUE(logs.append(2, std::vector<AnalyzerSample>{{1, 0}}));
        // CloseLog succeeds because the refusal was already reported at open.
        EXPECT_TRUE(logs.CloseLog());
    }
    // A FIFO: samples written into it would be lost, and once its buffer is full the writer would wait.
    test::TempDir dir;
    // The FIFO is checked apart from the loop, because it needs a reader check afterwards to prove
    // nothing was written into it.
    test::FifoTrap fifo(logPath(dir.path(), 1));
    ChannelLogs logs(dir.path());
    EXPECT_FALSE(logs.OpenLog());
    EXPECT_FALSE(logs.append(1, std::vector<AnalyzerSample>{{1, 0}}));
    EXPECT_TRUE(logs.CloseLog());
    // blocked() staying false shows that opening did not wait on the FIFO.
    EXPECT_FALSE(fifo.blocked());
    // A non-blocking read end opens even with no writer. A read on an empty FIFO then returns 0 or
    // -1, never a byte.
    const int reader = ::open(fifo.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "bytes went into the FIFO";
    ::close(reader);
}

// With the directory missing, no log can be created: open and append fail, and close has nothing
// left to report.
TEST(ChannelLogsTest, AnUnwritableDirectoryFailsTheOpen) {
    ChannelLogs logs("/nonexistent/dir");
    EXPECT_FALSE(logs.OpenLog());
    EXPECT_FALSE(logs.append(1, std::vector<AnalyzerSample>{{1, 0}}));
    EXPECT_TRUE(logs.CloseLog());
}

}  // namespace
}  // namespace vessari
