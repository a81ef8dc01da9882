// Message length, row durations and the sounding row.
#include "voicelib/message_timing.h"

#include <cstdio>
#include <cstring>

#include "voicelib/file_bytes.h"
#include "voicelib/message_file.h"

namespace vessari::voice {

double messageSeconds(const std::vector<std::filesystem::path>& files, int pauseTenths) {
    double total = 0;
    for (const auto& file : files) {
        const auto size = regularFileSize(file);
        if (!size) continue;
        // The pause is counted for any file that exists, once the total is above 0 and before its
        // header is checked. A first file that adds no time is therefore followed by no pause.
        if (total > 0) total += pauseTenths / 10.0;
        const auto head = readFileBytes(file, 0, kHeaderSize);
        const auto header = head ? readHeader(*head) : std::nullopt;
        if (header && hasTag(header->riff, "RIFF") && isMess(*header)) {
            // Seconds come from the file size: a 24044-byte message gives 24000 / 16000 = 1.5.
            total += static_cast<double>(*size - kHeaderSize) / kSampleRate;
        }
    }
    return total;
}

std::vector<long> rowDurationsMs(const std::vector<std::filesystem::path>& files) {
    std::vector<long> out;
    for (const auto& file : files) {
        const auto size = regularFileSize(file);
        out.push_back(
            size && *size >= kHeaderSize ? static_cast<long>((*size - kHeaderSize) * 1000 / kSampleRate) : 0);
    }
    return out;
}

int soundingRow(const std::vector<long>& durationsMs, int pauseTenths, long elapsedMs) {
    long end = 0;
    for (std::size_t i = 0; i < durationsMs.size(); ++i) {
        // Each row counts its own pause, the last row too. With durations 1000 and 2000 and 2
        // tenths, the rows end at 1200 and 3400, so 1500 ms gives row 1 and 3400 ms gives -1.
        end += durationsMs[i] + pauseTenths * 100L;
        if (end > elapsedMs) return static_cast<int>(i);
    }
    return -1;
}

std::string formatNumber(const std::string& pattern, double value) {
    char text[512];
    // The caller's pattern must take exactly one double; output past 511 characters is cut off.
    std::snprintf(text, sizeof text, pattern.c_str(), value);
    return text;
}

std::string formatNumber(const std::string& pattern, int value) {
    char text[512];
    std::snprintf(text, sizeof text, pattern.c_str(), value);
    return text;
}

std::string formatNumbers(const std::string& pattern, int first, int second) {
    char text[512];
    std::snprintf(text, sizeof text, pattern.c_str(), first, second);
    return text;
}

std::string formatText(const std::string& pattern, const std::string& value) {
    // The buffer fits the pattern, the value and a terminator; snprintf cuts off anything longer.
    std::vector<char> text(pattern.size() + value.size() + 1);
    std::snprintf(text.data(), text.size(), pattern.c_str(), value.c_str());
    return text.data();
}

}  // namespace vessari::voice
