// Playing sounds and lists of sounds on the PC.
#include "voicelib/ui/playback.h"

namespace vessari::voice {

Playback::Playback(WavePlayer& player, Clock& clock) : m_player(player), m_clock(clock) {}

bool Playback::play(AudioBuffer wave, bool composition) {
    m_wave = std::move(wave);
    if (!m_player.playWave(m_wave)) return false;
    const bool wasPlaying = m_playing;
    m_playing = true;
    m_composition = composition;
    m_start = m_clock.now();
    if (!wasPlaying) emit started();
    return true;
}

void Playback::playInTurn(std::deque<Loader> items) {
    m_queue = std::move(items);
    if (!playNext()) end();
}

bool Playback::playNext() {
    // A loader may run the message queue (a device message plays on the device): the timer's ticks
    // meanwhile must not start the next item too.
    if (m_loading) return true;
    m_loading = true;
    const bool started = startNext();
    m_loading = false;
    return started;
}

bool Playback::startNext() {
    while (!m_queue.empty()) {
        AudioBuffer wave;
        auto load = std::move(m_queue.front());
        m_queue.pop_front();
        if (load(wave) && play(std::move(wave))) return true;
    }
    return false;
}

void Playback::end() {
    m_queue.clear();
    m_player.stop();
    if (!m_playing) return;
    m_playing = false;
    m_composition = false;
    emit ended();
}

void Playback::tick() {
    if (!m_playing || m_player.isPlaying()) return;
    if (playNext()) return;
    end();
}

}  // namespace vessari::voice
