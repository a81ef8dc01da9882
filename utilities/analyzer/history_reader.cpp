// The history view's reads of the channel logs, piece by piece.
#include "utilities/analyzer/history_reader.h"

#include <algorithm>
#include <fstream>

#include "utilities/analyzer/channel_logs.h"

namespace vessari {
namespace {

// The maximum and minimum value of one block, in bytes throughout so the compiler can take many at once;
// on x86-64 also in the wider registers where the processor has them (chosen when the program loads; not
// under ThreadSanitizer, whose instrumented chooser would run before its runtime is up).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
std::pair<int, int>
blockRange(const std::uint8_t* block) {
    std::uint8_t high = 0;
    std::uint8_t low = 63;
    for (std::size_t i = 0; i < kOverviewBlock; ++i) {
        const auto v = static_cast<std::uint8_t>(static_cast<std::uint8_t>(block[i] + 129) & 63);
        high = v > high ? v : high;
        low = v < low ? v : low;
    }
    return {high, low};
}

}  // namespace

std::vector<HistoryPoint> readOverview(const std::filesystem::path& log,
                                       const std::function<void(std::uint64_t, std::uint64_t)>& progress,
                                       std::stop_token stop) {
    std::vector<HistoryPoint> points;
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(log, ec);
    if (ec || size <= kLogHeaderSize) return points;
    std::ifstream in(log, std::ios::binary);
    if (!in.seekg(static_cast<std::streamoff>(kLogHeaderSize))) return points;
    points.reserve(static_cast<std::size_t>((size - kLogHeaderSize) / kOverviewBlock * 2));
    std::vector<std::uint8_t> piece(kOverviewPiece);
    std::uint64_t position = kLogHeaderSize;
    std::uint64_t block = 0;
    // A log of gigabytes takes seconds: a stop (the window closing) is honoured before every piece.
    while (position < size && !stop.stop_requested()) {
        in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        position += got;
        for (std::size_t at = 0; at + kOverviewBlock <= got; at += kOverviewBlock, ++block) {
            const auto [high, low] = blockRange(piece.data() + at);
            const double x = static_cast<double>(block * kOverviewBlock);
            points.push_back({x, high});
            points.push_back({x + kOverviewBlock / 2, low});
        }
        if (progress) progress(position, size);
        if (!in) break;
    }
    return points;
}

DetailDrawing readDetail(const std::filesystem::path& log, std::int64_t start, int step) {
    DetailDrawing d;
    d.end = start;
    step = std::max(step, 1);
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(log, ec);
    if (ec || start < 0 || static_cast<std::uint64_t>(start) + kLogHeaderSize >= size) return d;
    std::ifstream in(log, std::ios::binary);
    if (!in.seekg(static_cast<std::streamoff>(start + static_cast<std::int64_t>(kLogHeaderSize)))) return d;
    // Steps run over the drawing as a whole, so every drawn x is the sample it stands for.
    std::vector<std::uint8_t> piece(kDetailPiece);
    std::vector<std::uint8_t> values;
    const auto wanted = static_cast<std::size_t>(step) * kDetailSteps;
    while (values.size() < wanted) {
        in.read(reinterpret_cast<char*>(piece.data()),
                static_cast<std::streamsize>(std::min(piece.size(), wanted - values.size())));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        values.insert(values.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
        if (!in) break;
    }
    std::int64_t j = 0;
    for (std::size_t at = 0; at < values.size(); at += static_cast<std::size_t>(step), ++j) {
        const double x = static_cast<double>(start + j * step);
        if (step <= 10) {
            d.points.push_back({x, historyValue(values[at])});
            continue;
        }
        int high = 0;
        int low = 63;
        for (std::size_t i = at; i < std::min(values.size(), at + static_cast<std::size_t>(step)); ++i) {
            high = std::max(high, historyValue(values[i]));
            low = std::min(low, historyValue(values[i]));
        }
        d.points.push_back({x, high});
        if (low != high && low < 63) d.points.push_back({x + step / 2, low});
    }
    d.end = start + j * step;
    return d;
}

}  // namespace vessari
