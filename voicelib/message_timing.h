// Lengths and times of a composed message: its total, each row's duration, the row sounding now.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vessari::voice {

// The pause choices in tenths of a second.
inline constexpr int kPauseTenths[] = {0, 1, 2, 3, 4, 6, 8};

// Seconds of the rows' message files (a pause before every one but the first that adds to a total above
// 0); files that are missing or no message files add nothing.
double messageSeconds(const std::vector<std::filesystem::path>& files, int pauseTenths);

// Each row's duration in milliseconds, (file length - 44) x 1000 / 16000; 0 for a missing file.
std::vector<long> rowDurationsMs(const std::vector<std::filesystem::path>& files);

// The first row whose end (the durations and one pause per row so far) is still ahead `elapsedMs` after
// the start; -1 when all have ended.
int soundingRow(const std::vector<long>& durationsMs, int pauseTenths, long elapsedMs);

// printf-style formatting of one number, as the captions use it.
std::string formatNumber(const std::string& pattern, double value);
std::string formatNumber(const std::string& pattern, int value);
std::string formatNumbers(const std::string& pattern, int first, int second);
std::string formatText(const std::string& pattern, const std::string& value);

}  // namespace vessari::voice
