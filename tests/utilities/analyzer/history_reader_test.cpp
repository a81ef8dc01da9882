// The history view's reads: values modulo 64, the overview's block maxima and minima, the detail steps.
#include <gtest/gtest.h>

#include <fstream>
#include <stop_token>

#include "tests/support/temp_dir.h"
#include "utilities/analyzer/channel_logs.h"
#include "utilities/analyzer/history_reader.h"

namespace vessari {
namespace {

// A log of the given raw levels.
std::filesystem::path writeLog(const test::TempDir& dir, const std::vector<int>& levels) {
    // Writes channel 1's log in the directory: a header carrying the sample count, then one byte
    // per level through logByte, which is the form the reader decodes.
    const auto path = logPath(dir.path(), 1);
    std::ofstream out(path, std::ios::binary);
    const auto h = logHeader(static_cast<std::uint32_t>(levels.size()));
    out.write(reinterpret_cast<const char*>(h.data()), h.size());
    for (int level : levels) out.put(static_cast<char>(logByte(static_cast<std::uint8_t>(level))));
    return path;
}

TEST(HistoryReaderTest, ValuesAreTheLevelModulo64NeverNegative) {
    EXPECT_EQ(historyValue(logByte(40)), 40);
    EXPECT_EQ(historyValue(logByte(200)), 200 % 64);
    // historyValue(0) is (0 - 127) & 63 = 1. Masking with 63 keeps every value in 0..63, where
    // -127 % 64 would give -63.
    EXPECT_EQ(historyValue(0), (0 - 127) & 63);  // C's % would give -63
    EXPECT_GE(historyValue(100), 0);
}

TEST(HistoryReaderTest, OverviewDrawsEachWholeBlocksMaximumAndMinimum) {
    test::TempDir dir;
    std::vector<int> levels;
    // Each whole 512-sample block yields two points: its maximum at the block's start and its
    // minimum 256 samples later. Block 0 rises from 3 to 40, giving (0, 40) and (256, 3). Block 1
    // is flat at 10.
    for (int i = 0; i < 512; ++i) levels.push_back(3 + i * 37 / 511);  // rising 3..40
    for (int i = 0; i < 512; ++i) levels.push_back(10);
    for (int i = 0; i < 100; ++i) levels.push_back(60);  // no whole block: left out
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    const auto points = readOverview(writeLog(dir, levels), [&](auto at, auto all) {
        progress.push_back({at, all});
    });
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[0].value, 40);
    EXPECT_EQ(points[1].x, 256);
    EXPECT_EQ(points[1].value, 3);
    EXPECT_EQ(points[2].x, 512);
    EXPECT_EQ(points[3].value, 10);
    ASSERT_FALSE(progress.empty());
    // The last progress report has reached the end: the position read equals the total.
    EXPECT_EQ(progress.back().first, progress.back().second);
}

TEST(HistoryReaderTest, OverviewBlocksCountOnAcrossPieces) {
    test::TempDir dir;
    std::vector<int> levels(kOverviewPiece + 1024, 5);
    // Sample kOverviewPiece + 600 falls in the block that starts at kOverviewPiece + 512, so block
    // positions must carry on across pieces. The maximum point of that last block, second from the
    // end, holds the 33.
    levels[kOverviewPiece + 600] = 33;
    const auto points = readOverview(writeLog(dir, levels));
    ASSERT_EQ(points.size(), (kOverviewPiece / 512 + 2) * 2);
    const auto& last = points[points.size() - 2];
    EXPECT_EQ(last.x, kOverviewPiece + 512);
    EXPECT_EQ(last.value, 33);
}

TEST(HistoryReaderTest, AStopEndsTheOverviewBeforeItsNextPiece) {
    test::TempDir dir;
    // A log of 64 pieces, sparse: it takes no room.
    const auto log = writeLog(dir, {});
    // The header counts no samples, yet the file is grown to 64 pieces of zero bytes past it, and
    // the reader reads them.
    std::filesystem::resize_file(log, kLogHeaderSize + 64 * kOverviewPiece);
    std::stop_source stop;
    int pieces = 0;
    const auto points = readOverview(
        log,
        [&](std::uint64_t, std::uint64_t) {
            ++pieces;
            stop.request_stop();  // as the window's close does between two pieces
        },
        stop.get_token());
    // The stop requested in the first progress call is seen before the second piece, leaving only
    // one piece's points, two per block.
    EXPECT_EQ(pieces, 1);
    EXPECT_EQ(points.size(), kOverviewPiece / kOverviewBlock * 2);
    // Asked before the first piece, nothing is read.
    pieces = 0;
    // The token is already stopped, so no piece is read and the progress callback is never called.
    EXPECT_TRUE(readOverview(
                    log, [&](std::uint64_t, std::uint64_t) { ++pieces; }, stop.get_token())
                    .empty());
    EXPECT_EQ(pieces, 0);
}

TEST(HistoryReaderTest, DetailStepsOfTenDrawSingleValuesAndOfElevenMaximaAndMinima) {
    test::TempDir dir;
    std::vector<int> levels;
    // Level 2 at samples 5, 16, 27, …, and 30 everywhere else.
    for (int i = 0; i < 100; ++i) levels.push_back(i % 11 == 5 ? 2 : 30);
    const auto log = writeLog(dir, levels);
    // Step 10 from 4 takes single samples 4, 14, …, 94. The end is where the next step would
    // begin, 104.
    const DetailDrawing ten = readDetail(log, 4, 10);
    ASSERT_EQ(ten.points.size(), 10u);  // samples 4, 14, ... 94
    EXPECT_EQ(ten.points[0].x, 4);
    EXPECT_EQ(ten.points[0].value, 30);
    EXPECT_EQ(ten.points[9].x, 94);
    EXPECT_EQ(ten.end, 104);
    // Step 11 from 0 gives the step's maximum, then its minimum: samples 0..10 hold 30 at 0 and 2
    // at 5.
    const DetailDrawing eleven = readDetail(log, 0, 11);
    ASSERT_GE(eleven.points.size(), 2u);
    EXPECT_EQ(eleven.points[0].x, 0);
    EXPECT_EQ(eleven.points[0].value, 30);
    EXPECT_EQ(eleven.points[1].x, 5);
    EXPECT_EQ(eleven.points[1].value, 2);
    // Start 100 lies past the last sample (99), and -1 lies before the first; both draw nothing.
    EXPECT_TRUE(readDetail(log, 100, 1).points.empty());
    EXPECT_TRUE(readDetail(log, -1, 1).points.empty());
}

TEST(HistoryReaderTest, DetailStopsAfter2000Steps) {
    test::TempDir dir;
    const auto log = writeLog(dir, std::vector<int>(5000, 7));
    // Step 1 over 5000 samples stops at 2000 points, and the end reports 2000, the sample after
    // the last one drawn.
    const DetailDrawing d = readDetail(log, 0, 1);
    EXPECT_EQ(d.points.size(), 2000u);
    EXPECT_EQ(d.end, 2000);
}

}  // namespace
}  // namespace vessari
