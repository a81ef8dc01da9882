// What CalvineRLib is playing on the PC: one sound from the audio buffer, or a list played in turn
// (a bank's places, the computer list), checked every 500 ms for its end.
#pragma once

#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/clock.h"
#include "platform/wave_player.h"
#include "voicelib/message_file.h"

namespace vessari::voice {

class Playback : public QObject {
    Q_OBJECT
public:
    // One item of a list played in turn: it fills the buffer with a playable image, false to skip it.
    using Loader = std::function<bool(AudioBuffer& wave)>;

    Playback(WavePlayer& player, Clock& clock);

    bool playing() const { return m_playing; }
    bool composition() const { return m_composition; }
    std::uint64_t startTime() const { return m_start; }
    Clock& clock() { return m_clock; }

    // Plays a WAVE image; `composition` switches the row highlighting on.
    bool play(AudioBuffer wave, bool composition = false);
    // Plays the items one after another, each after the previous has ended.
    void playInTurn(std::deque<Loader> items);
    // Ends what plays (the rest of a list too).
    void end();
    // The 500 ms check: a sound found ended starts the next of a list, or ends the playing state.
    void tick();

signals:
    void started();
    void ended();

private:
    bool playNext();
    bool startNext();

    WavePlayer& m_player;
    Clock& m_clock;
    AudioBuffer m_wave;
    std::deque<Loader> m_queue;
    bool m_playing = false;
    bool m_composition = false;
    bool m_loading = false;
    std::uint64_t m_start = 0;
};

}  // namespace vessari::voice
