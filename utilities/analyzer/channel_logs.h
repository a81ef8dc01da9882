// The channel logs LOGCH1.wav to LOGCH13.wav: one byte per sample behind a 44-byte WAV header kept in
// memory per channel while the logs are open.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include "utilities/analyzer/analyzer_controls.h"

namespace vessari {

constexpr std::size_t kLogHeaderSize = 44;

// The header of a log holding `samples` samples.
std::array<std::uint8_t, kLogHeaderSize> logHeader(std::uint32_t samples);
// The byte a raw level is logged as.
constexpr std::uint8_t logByte(std::uint8_t level) {
    return static_cast<std::uint8_t>((level + 127) % 256);
}
// "LOGCH<n>.wav" in `dir`.
std::filesystem::path logPath(const std::filesystem::path& dir, int channel);

class ChannelLogs {
public:
    explicit ChannelLogs(std::filesystem::path dir) : m_dir(std::move(dir)) {}
    ~ChannelLogs() { CloseLog(); }
    ChannelLogs(const ChannelLogs&) = delete;
    ChannelLogs& operator=(const ChannelLogs&) = delete;

    // Opens every log, creating the missing ones; false when any of them failed.
    bool OpenLog();
    // Writes each header back and closes; false when any of them failed. Harmless when closed.
    bool CloseLog();
    bool isOpen() const { return m_open; }

    // Appends the samples' log bytes; the header sizes grow only when the whole write succeeded.
    bool append(int channel, std::span<const AnalyzerSample> samples);

    // The largest log size seen (bytes, header included).
    std::uint64_t largestSize() const { return m_largest; }
    // The size of a log as it stands on disk (0 when it cannot be sized).
    std::uint64_t sizeOf(int channel) const;
    const std::filesystem::path& dir() const { return m_dir; }
    std::filesystem::path path(int channel) const { return logPath(m_dir, channel); }

private:
    bool openOne(int channel);

    std::filesystem::path m_dir;
    bool m_open = false;
    std::array<std::FILE*, kAnalyzerChannels> m_files{};
    std::array<std::uint32_t, kAnalyzerChannels> m_samples{};
    std::uint64_t m_largest = 0;
};

}  // namespace vessari
