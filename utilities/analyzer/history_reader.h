// Reading the channel logs for the history view: the overview of a whole log (maximum and minimum of every
// 512 samples) and the detail drawing of a visible part.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <vector>

namespace vessari {

// A logged byte as the history draws it: the raw level modulo 64 (never negative).
constexpr int historyValue(std::uint8_t logged) {
    return (logged - 127) & 63;
}

struct HistoryPoint {
    double x;  // sample number
    int value;
};

constexpr std::size_t kOverviewBlock = 512;
constexpr std::size_t kOverviewPiece = 256000;
constexpr std::size_t kDetailPiece = 16384;
constexpr int kDetailSteps = 2000;

// The overview of a log: per whole block b of 512 samples its maximum at 512 b and its minimum at
// 512 b + 256. `progress` gets the read position and the log size after every piece. A log that cannot
// be read gives what was read before the error. A stop requested before a piece (also from `progress`)
// ends the read there with what was read so far.
std::vector<HistoryPoint> readOverview(const std::filesystem::path& log,
                                       const std::function<void(std::uint64_t, std::uint64_t)>& progress = {},
                                       std::stop_token stop = {});

struct DetailDrawing {
    std::vector<HistoryPoint> points;
    std::int64_t end = 0;  // S + j x Step after the last step j
};

// The detail drawing from sample `start` in steps of `step` samples, at most 2000 steps: single values for
// steps up to 10, above that each step's maximum and (when it differs and is below 63) its minimum.
DetailDrawing readDetail(const std::filesystem::path& log, std::int64_t start, int step);

}  // namespace vessari
