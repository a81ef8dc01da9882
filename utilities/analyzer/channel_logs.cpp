// Opening, growing and closing the channel logs.
#include "utilities/analyzer/channel_logs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/regular_file.h"

namespace vessari {
namespace {

// Little-endian, as the RIFF header stores its numbers: the low byte goes first.
void put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void put16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

// A PCM header for one channel of 8-bit samples at 2000 per second; the RIFF size is 36 plus the
// data size because it leaves out the 8 bytes of "RIFF" and the size field itself.
std::array<std::uint8_t, kLogHeaderSize> logHeader(std::uint32_t samples) {
    std::array<std::uint8_t, kLogHeaderSize> h{};
    std::memcpy(h.data(), "RIFF", 4);
    put32(h.data() + 4, 36 + samples);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, 16);
    put16(h.data() + 20, 1);
    put16(h.data() + 22, 1);
    put32(h.data() + 24, 2000);
    put32(h.data() + 28, 81);
    put16(h.data() + 32, 1);
    put16(h.data() + 34, 8);
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + 40, samples);
    return h;
}

// e.g. channel 3 in /logs gives /logs/LOGCH3.wav.
std::filesystem::path logPath(const std::filesystem::path& dir, int channel) {
    return dir / ("LOGCH" + std::to_string(channel) + ".wav");
}

// A missing or unreadable file reports 0 rather than failing.
std::uint64_t ChannelLogs::sizeOf(int channel) const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path(channel), ec);
    return ec ? 0 : size;
}

// Slots are indexed n - 1. If the file cannot be opened, the slot keeps the null that CloseLog
// left, so CloseLog and append skip that channel.
bool ChannelLogs::openOne(int n) {
    std::FILE*& file = m_files[static_cast<std::size_t>(n - 1)];
    std::uint32_t& samples = m_samples[static_cast<std::size_t>(n - 1)];
    // Only a regular file is taken: samples written into a FIFO or a device would be lost without a word,
    // and a FIFO nobody reads would stop the window at its first full buffer.
    int error = 0;
    const int fd = openRegularFileForUpdate(path(n).string(), error);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !(file = ::fdopen(fd, "r+b"))) {
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // The sizes come from the file's length: a header left stale by a crash does not count. A file too
    // short for a header starts afresh.
    if (size >= kLogHeaderSize) {
        if (std::fseek(file, 0, SEEK_END) != 0) return false;
        // e.g. a 1044-byte file counts 1000 samples, and further samples are written after its
        // last byte.
        samples = static_cast<std::uint32_t>(size - kLogHeaderSize);
    } else {
        // Truncating first drops the few stray bytes a header-less file held before the empty
        // header goes in.
        samples = 0;
        const auto header = logHeader(0);
        if (::ftruncate(fd, 0) != 0 || std::fwrite(header.data(), 1, header.size(), file) != header.size() ||
            std::fflush(file) != 0)
            return false;
    }
    // m_largest only ever grows; a shorter log never lowers it.
    m_largest = std::max<std::uint64_t>(m_largest, kLogHeaderSize + samples);
    return true;
}

// Closing first writes back the headers of a set already open. m_open is set before the opens, so
// a later CloseLog also handles a set that opened only partly.
bool ChannelLogs::OpenLog() {
    CloseLog();
    m_open = true;
    bool ok = true;
    // The open is on the left of &&, so every channel is still tried after one fails.
    for (int n = 1; n <= kAnalyzerChannels; ++n) ok = openOne(n) && ok;
    return ok;
}

// Each header is rewritten from the in-memory count before fclose; a failed write does not stop
// the close, and every file is closed even after a failure.
bool ChannelLogs::CloseLog() {
    if (!m_open) return true;
    bool ok = true;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        std::FILE*& file = m_files[i];
        if (!file) continue;  // its open has been reported
        const auto header = logHeader(m_samples[i]);
        ok = std::fseek(file, 0, SEEK_SET) == 0 &&
             std::fwrite(header.data(), 1, header.size(), file) == header.size() && ok;
        ok = std::fclose(file) == 0 && ok;
        file = nullptr;
    }
    m_open = false;
    return ok;
}

// False for a channel outside 1 to 13 or closed logs, and for a channel whose log failed to open;
// an empty span on an open log gives true without writing.
bool ChannelLogs::append(int channel, std::span<const AnalyzerSample> samples) {
    if (!m_open || channel < 1 || channel > kAnalyzerChannels) return false;
    std::FILE* file = m_files[static_cast<std::size_t>(channel - 1)];
    if (!file || samples.empty()) return file != nullptr;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(samples.size());
    // e.g. level 0 is logged as 127 and level 200 as (200 + 127) % 256 = 71.
    for (const auto& s : samples) bytes.push_back(logByte(s.level));
    // The bytes always go after the last sample, wherever an earlier read or write left the
    // position.
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0)
        return false;
    std::uint32_t& count = m_samples[static_cast<std::size_t>(channel - 1)];
    // The count grows only after both the write and the flush succeeded.
    count += static_cast<std::uint32_t>(bytes.size());
    m_largest = std::max<std::uint64_t>(m_largest, kLogHeaderSize + count);
    return true;
}

}  // namespace vessari
