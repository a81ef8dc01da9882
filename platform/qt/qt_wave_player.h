// Sounds through Qt Multimedia: PCM from memory on the default audio output; without an output a
// sound still lasts its length, silently.
#pragma once

#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <memory>

#include "platform/clock.h"
#include "platform/wave_player.h"

namespace vessari {

class QtWavePlayer final : public WavePlayer {
public:
    enum class Output { Default, Silent };

    // The clock times silent sounds.
    explicit QtWavePlayer(Clock& clock, Output output = Output::Default);
    ~QtWavePlayer() override;

    bool playWave(std::span<const std::uint8_t> wave) override;
    void stop() override;
    bool isPlaying() override;

private:
    Clock& m_clock;
    bool m_silent;
    QByteArray m_pcm;
    QBuffer m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
    std::uint64_t m_silentUntil = 0;
};

}  // namespace vessari
