// Times the history view's overview of 13 channel logs of 4 million samples each against a plain read of
// the same files in the same pieces.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include "bench/bench_directory.h"
#include "utilities/analyzer/channel_logs.h"
#include "utilities/analyzer/history_reader.h"

namespace {

using namespace vessari;

// Odd, so the median is one middle run: with 21 times, index 21 / 2 = 10 is the eleventh of the
// sorted list.
constexpr int kLogs = 13;
constexpr std::uint32_t kSamples = 4'000'000;
constexpr int kRuns = 21;

void writeLogs(const std::filesystem::path& dir) {
    std::mt19937 random(1);
    std::vector<char> samples(kSamples);
    for (int n = 1; n <= kLogs; ++n) {
        // Seeded with 1, so every run of the benchmark writes the same bytes; each sample is
        // logByte of a value from 0 to 63.
        for (char& s : samples) s = static_cast<char>(logByte(static_cast<std::uint8_t>(random() % 64)));
        std::ofstream out(logPath(dir, n), std::ios::binary);
        const auto header = logHeader(kSamples);
        out.write(reinterpret_cast<const char*>(header.data()), header.size());
        out.write(samples.data(), samples.size());
    }
}

std::uint64_t plainRead(const std::filesystem::path& dir) {
    std::uint64_t total = 0;
    std::vector<char> piece(kOverviewPiece);
    for (int n = 1; n <= kLogs; ++n) {
        std::ifstream in(logPath(dir, n), std::ios::binary);
        in.seekg(kLogHeaderSize);
        // The last piece may be short: read then fails, but gcount is still above 0, so its bytes
        // are counted before the loop stops.
        while (in.read(piece.data(), piece.size()) || in.gcount() > 0) {
            total += static_cast<std::uint64_t>(in.gcount());
            total += static_cast<unsigned char>(piece[0]);  // touch what was read
        }
    }
    return total;
}

std::uint64_t overview(const std::filesystem::path& dir) {
    std::uint64_t points = 0;
    // Sums the points of each log's overview, so the result of the build is used and feeds the
    // sink.
    for (int n = 1; n <= kLogs; ++n) points += readOverview(logPath(dir, n)).size();
    return points;
}

// Adding the result to the shared sink keeps the work from being dropped as unused; the time comes
// back in milliseconds.
double timed(const std::function<std::uint64_t()>& work, std::uint64_t& sink) {
    const auto start = std::chrono::steady_clock::now();
    sink += work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes its copy by value, so sorting leaves the caller's list in the order of the runs.
double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    const auto dir = bench::makeBenchDirectory("vessari-history-bench");
    writeLogs(dir);
    std::uint64_t sink = plainRead(dir);  // the files in the page cache for both
    // Taken in turns, so a busy moment of the machine falls on both alike.
    std::vector<double> reads, builds;
    for (int i = 0; i < kRuns; ++i) {
        reads.push_back(timed([&] { return plainRead(dir); }, sink));
        builds.push_back(timed([&] { return overview(dir); }, sink));
    }
    const double read = median(reads);
    const double built = median(builds);
    // The last figure is the sink modulo 10, printed only so the sums are used.
    std::printf(
        "13 logs of %u samples: plain read %.1f ms, overview %.1f ms, ratio %.2f (median of %d; %llu)\n",
        kSamples, read, built, built / read, kRuns, static_cast<unsigned long long>(sink % 10));
    // Removes the generated logs once the figures are printed.
    std::filesystem::remove_all(dir);
    return 0;
}
