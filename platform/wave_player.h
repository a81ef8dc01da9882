// Playing a sound from a WAVE image in memory, in place of the platform's sound calls.
#pragma once

#include <cstdint>
#include <span>

namespace vessari {

class WavePlayer {
public:
    virtual ~WavePlayer() = default;
    // Starts playing a WAVE image (RIFF header, PCM data) and returns at once; a sound playing is ended
    // first. False when the image cannot be played.
    virtual bool playWave(std::span<const std::uint8_t> wave) = 0;
    virtual void stop() = 0;
    // True until the sound has played its length (also where there is no audio output to hear it).
    virtual bool isPlaying() = 0;
};

}  // namespace vessari
