// Reading PCM WAVE files and resampling them for the phrase library.
#include "voicelib/wave_import.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vessari::voice {
namespace {

// Reads a little-endian 32-bit value at byte offset at; the top byte is cast before shifting so
// that its bit 31 is not shifted inside a signed int.
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// index counts samples, not bytes. 8-bit data is unsigned with 128 as zero, and 16-bit data is
// signed at byte index * 2. Both are scaled to about -1 to 1, so byte 0 gives -1.0.
float sampleAt(std::span<const std::uint8_t> data, std::size_t index, int bits) {
    if (bits == 8) return (data[index] - 128) / 128.0f;
    return static_cast<std::int16_t>(le16(data, index * 2)) / 32768.0f;
}

}  // namespace

// Walks the chunks from offset 12. The fmt chunk must come before data, because data returns at
// once and needs channels, rate and bits already set.
std::optional<PcmRecording> readPcmWave(std::span<const std::uint8_t> file) {
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
        std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::uint16_t channels = 0, bits = 0;
    std::uint32_t rate = 0;
    std::size_t at = 12;
    while (at + 8 <= file.size()) {
        const std::uint32_t size = le32(file, at + 4);
        const std::size_t body = at + 8;
        // espeak-ng writes a data size of its own when it writes to a pipe; take what is there.
        const std::size_t available = std::min<std::size_t>(size, file.size() - body);
        if (std::memcmp(file.data() + at, "fmt ", 4) == 0 && available >= 16) {
            // Format tag 1 means integer PCM; any other tag rejects the file.
            if (le16(file, body) != 1) return std::nullopt;
            channels = le16(file, body + 2);
            rate = le32(file, body + 4);
            bits = le16(file, body + 14);
        } else if (std::memcmp(file.data() + at, "data", 4) == 0) {
            if (channels == 0 || rate == 0 || (bits != 8 && bits != 16)) return std::nullopt;
            const auto data = file.subspan(body, available);
            // Stereo 16-bit data gives 4 bytes a frame; a partial frame at the end is dropped.
            const std::size_t frameBytes = channels * (bits / 8u);
            PcmRecording r;
            r.rate = rate;
            for (std::size_t f = 0; f + frameBytes <= data.size(); f += frameBytes) {
                float sum = 0;
                for (std::size_t c = 0; c < channels; ++c) sum += sampleAt(data.subspan(f), c, bits);
                r.samples.push_back(sum / static_cast<float>(channels));
            }
            return r;
        }
        // Chunks are padded to an even size. The declared size is used, not available, so a
        // cut-short chunk ends the loop.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

AudioBuffer toLibraryAudio(const PcmRecording& recording) {
    AudioBuffer out;
    if (recording.rate == 0 || recording.samples.empty()) return out;
    // step is source samples per output sample, e.g. 44100 / 16000 = 2.75625.
    const double step = static_cast<double>(recording.rate) / kSampleRate;
    const std::size_t count = static_cast<std::size_t>(recording.samples.size() / step);
    for (std::size_t i = 0; i < count; ++i) {
        const double position = i * step;
        const auto left = static_cast<std::size_t>(position);
        // right is held at the last sample so the final position never reads past the end.
        const std::size_t right = std::min(left + 1, recording.samples.size() - 1);
        const double t = position - left;
        const double v = recording.samples[left] * (1 - t) + recording.samples[right] * t;
        // With v = 0.5, 128 + 63.5 = 191.5 rounds to 192; clamping keeps bytes within 1 to 255.
        const long byte = std::lround(128 + std::clamp(v, -1.0, 1.0) * 127);
        out.push_back(static_cast<std::uint8_t>(byte));
    }
    return out;
}

}  // namespace vessari::voice
