// Turning an ordinary PCM WAVE recording (any rate, 8 or 16 bits, mono or stereo) into the library's
// audio: 16000 samples a second, 8-bit unsigned, mono.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "voicelib/message_file.h"

namespace vessari::voice {

struct PcmRecording {
    std::uint32_t rate = 0;
    std::vector<float> samples;  // mono, -1 to 1
};

// The fmt and data chunks of a PCM WAVE file; none for anything else.
std::optional<PcmRecording> readPcmWave(std::span<const std::uint8_t> file);

// Linear interpolation to 16 kHz, then 8-bit unsigned (silence 0x80).
AudioBuffer toLibraryAudio(const PcmRecording& recording);

}  // namespace vessari::voice
