// Qt Multimedia playback of WAVE images.
#include "platform/qt/qt_wave_player.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>
#include <optional>

namespace vessari {
namespace {

// Reads the bytes as little-endian. p[3] is widened to 32 bits before the shift by 24, because a
// byte above 127 shifted into an int's sign bit would overflow the int.
std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

struct Pcm {
    QAudioFormat format;
    std::span<const std::uint8_t> data;
    std::uint64_t durationMs = 0;
};

// The fmt and data chunks of a PCM WAVE image of 8 or 16 bits.
std::optional<Pcm> parseWave(std::span<const std::uint8_t> wave) {
    if (wave.size() < 12 || std::memcmp(wave.data(), "RIFF", 4) != 0 ||
        std::memcmp(wave.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    Pcm pcm;
    std::size_t at = 12;
    int bits = 0;
    // Each RIFF chunk is a 4-byte id, a 4-byte little-endian size and that many bytes of body. The
    // loop stops when fewer than 8 bytes remain for a header.
    while (at + 8 <= wave.size()) {
        const std::uint32_t size = le32(wave.data() + at + 4);
        const std::size_t body = at + 8;
        // A chunk whose stated size is larger than what remains of the image is cut to the bytes
        // that are actually present.
        const std::size_t available = std::min<std::size_t>(size, wave.size() - body);
        if (std::memcmp(wave.data() + at, "fmt ", 4) == 0 && available >= 16) {
            // A format tag other than 1 (PCM) rejects the whole image.
            if (le16(wave.data() + body) != 1) return std::nullopt;
            pcm.format.setChannelCount(le16(wave.data() + body + 2));
            pcm.format.setSampleRate(static_cast<int>(le32(wave.data() + body + 4)));
            bits = le16(wave.data() + body + 14);
            // Every depth except 8 is given Int16 here; the data chunk then rejects any depth
            // other than 8 or 16.
            pcm.format.setSampleFormat(bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
        } else if (std::memcmp(wave.data() + at, "data", 4) == 0) {
            // A data chunk that comes before any usable fmt chunk finds bits still 0, so the image
            // is rejected.
            if ((bits != 8 && bits != 16) || pcm.format.sampleRate() <= 0 || pcm.format.channelCount() <= 0)
                return std::nullopt;
            pcm.data = wave.subspan(body, available);
            const auto bytesPerSecond =
                static_cast<std::uint64_t>(pcm.format.sampleRate()) * pcm.format.channelCount() * (bits / 8);
            // For example, 22050 Hz mono 16-bit audio gives 22050 × 1 × 2 = 44100 bytes per
            // second, so 88200 data bytes last 2000 ms.
            pcm.durationMs = pcm.data.size() * 1000 / bytesPerSecond;
            return pcm;
        }
        // Bodies of odd size are padded by one byte: with a size of 5, the next chunk starts at
        // body + 6.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace

// The player stays silent if asked to, or if there is no default audio output when it is built.
QtWavePlayer::QtWavePlayer(Clock& clock, Output output)
    : m_clock(clock), m_silent(output == Output::Silent || QMediaDevices::defaultAudioOutput().isNull()) {}

QtWavePlayer::~QtWavePlayer() {
    stop();
}

bool QtWavePlayer::playWave(std::span<const std::uint8_t> wave) {
    stop();
    const auto pcm = parseWave(wave);
    if (!pcm) return false;
    // The deadline is set even for audible playback, so isPlaying() can still time the sound if
    // the sink is dropped below.
    m_silentUntil = m_clock.now() + pcm->durationMs;
    if (m_silent) return true;
    // The samples are copied because the span belongs to the caller, while the sink keeps reading
    // from m_buffer after this call returns.
    m_pcm =
        QByteArray(reinterpret_cast<const char*>(pcm->data.data()), static_cast<qsizetype>(pcm->data.size()));
    m_buffer.setBuffer(&m_pcm);
    m_buffer.open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), pcm->format);
    m_sink->start(&m_buffer);
    // An output that refuses the format still leaves the sound its length, silently.
    if (m_sink->error() != QAudio::NoError) m_sink.reset();
    return true;
}

void QtWavePlayer::stop() {
    // With the deadline at 0, the clock-based branch of isPlaying() answers false straight away.
    m_silentUntil = 0;
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
    }
    if (m_buffer.isOpen()) m_buffer.close();
}

bool QtWavePlayer::isPlaying() {
    // Without a sink, whether the output was silent or refused the format, the sound counts as
    // playing until its computed length has passed.
    if (!m_sink) return m_clock.now() < m_silentUntil;
    // The sink goes idle once the buffer is played out.
    const auto state = m_sink->state();
    return state == QAudio::ActiveState || state == QAudio::SuspendedState;
}

}  // namespace vessari
