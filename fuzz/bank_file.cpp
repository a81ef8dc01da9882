// Bank files (*.bnk) from anywhere as the explorer and a drop on the device read them: the header, the
// places' layout, and each place's audio found by its name.
#include "voicelib/bank_file.h"
#include "fuzz/fuzz_support.h"
#include "voicelib/message_loader.h"

using namespace vessari;
using namespace vessari::voice;

// Three seed banks: one of three places with audio of different lengths under Cyrillic and Latin
// names, one of a single entry, and one made from no entries at all.
std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    const std::vector<BankEntry> three{{"Тревога.mes", AudioBuffer(300, 0x11)},
                                       {"exit.wav", AudioBuffer(200, 0x22)},
                                       {"Пожар 2.mes", AudioBuffer(100, 0x33)}};
    const std::vector<BankEntry> one{{"Сообщение1", AudioBuffer(500, 0x44)}};
    return {makeBankFile(three), makeBankFile(one), makeBankFile({})};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietMessages messages;
    const VoiceTexts texts;
    const auto file = fuzz::writeInput("input.bnk", {data, size});
    const OpenedBank bank = openBankFile(file);
    // Input that does not open as a bank ends the run with no checks; only an opened bank has its
    // places tested.
    if (!bank.ok()) return 0;
    fuzz::require(bank.places.size() == kBankPlaces, "an opened bank has its three places");
    for (std::size_t place = 0; place < kBankPlaces; ++place) {
        const auto& p = bank.places[place];
        // The size is compared with what remains after the offset, not offset plus size, so a huge
        // size cannot wrap the sum; the offset is checked first so the subtraction never wraps.
        fuzz::require(p.offset <= size && p.size <= size - p.offset, "a place lies inside its file");
        AudioBuffer audio;
        // Each place is loaded through the message loader by the name its header gives, as a drop
        // would ask for it; a negative length is a failed load, any other must match the audio it
        // filled.
        const long length = LoadMessageAudio(file, bankPlaceName(bank.header, place), audio, messages, texts);
        fuzz::require(length < 0 || static_cast<std::size_t>(length) == audio.size(),
                      "a loaded place's length is its audio's");
    }
    return 0;
}
