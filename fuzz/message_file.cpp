// Message files (*.mes) as the loader and the message composer read them; a message saved from the
// device loads back as its audio padded with silence to the device's length.
#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "voicelib/message_composer.h"
#include "voicelib/message_loader.h"

using namespace vessari;
using namespace vessari::voice;

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    AudioBuffer audio(2000);
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<std::uint8_t>(0x80 + (i % 40) - 20);
    std::vector<Bytes> out{deviceMessageFile(audio), deviceMessageFile({})};
    AudioBuffer wave(audio);
    MakeWaveHeader(wave, 300);  // a playable WAVE file the loader also takes
    out.push_back(Bytes(wave.begin(), wave.begin() + kHeaderSize + 300));
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietMessages messages;
    const VoiceTexts texts;
    const auto file = fuzz::writeInput("input.mes", {data, size});
    AudioBuffer buffer{1, 2, 3};
    LoadMessageAudio(file, "", buffer, messages, texts);
    const auto phrases = readMessPhrases({file, file});
    composeMessageFile(phrases, data && size ? data[0] % 20 : 0);
    composePlayable(phrases, 3);

    // The input as audio read from the device, saved as a message file and loaded again.
    const std::span<const std::uint8_t> audio(data, std::min<std::size_t>(size, 3 * kSampleRate));
    const auto saved = fuzz::writeInput("saved.mes", deviceMessageFile(audio));
    AudioBuffer loaded;
    const long length = LoadMessageAudio(saved, "", loaded, messages, texts);
    fuzz::require(length == static_cast<long>(deviceLength(audio.size())) &&
                      loaded.size() == static_cast<std::size_t>(length),
                  "a saved message loads at the device's length");
    fuzz::require(std::equal(audio.begin(), audio.end(), loaded.begin()) &&
                      std::all_of(loaded.begin() + static_cast<long>(audio.size()), loaded.end(),
                                  [](std::uint8_t b) { return b == kSilence; }),
                  "a saved message loads as its audio, then silence");
    return 0;
}
