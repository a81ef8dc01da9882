// WAVE recordings as the import takes them: the fmt and data chunks, then the library's audio.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "voicelib/wave_import.h"

using namespace vessari;
using namespace vessari::voice;

namespace {

fuzz::Bytes pcmWave(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, std::size_t frames) {
    const std::uint32_t align = channels * bits / 8u;
    const auto dataSize = static_cast<std::uint32_t>(frames * align);
    fuzz::Bytes out(44 + dataSize);
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
    auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(out.data() + at, &v, 2); };
    std::memcpy(out.data(), "RIFF", 4);
    put32(4, 36 + dataSize);
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, channels);
    put32(24, rate);
    put32(28, rate * align);
    put16(32, static_cast<std::uint16_t>(align));
    put16(34, bits);
    std::memcpy(out.data() + 36, "data", 4);
    put32(40, dataSize);
    for (std::size_t i = 44; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 37);
    return out;
}

}  // namespace

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    // Our own writer makes only 16 kHz 8-bit mono; the import takes any PCM recording.
    AudioBuffer own(500, 0x90);
    MakeWaveHeader(own, own.size());
    return {own, pcmWave(44100, 2, 16, 300), pcmWave(8000, 1, 8, 200), pcmWave(22050, 1, 16, 100)};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto recording = readPcmWave({data, size});
    if (!recording) return 0;
    // Only short results are converted: a header may announce any rate, and the fuzzer is after the
    // reading, not after converting hours of silence.
    if (recording->rate == 0 || recording->samples.size() * double(kSampleRate) / recording->rate > 1e6)
        return 0;
    const AudioBuffer audio = toLibraryAudio(*recording);
    (void)audio;
    return 0;
}
