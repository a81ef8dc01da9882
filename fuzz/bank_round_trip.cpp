// A bank saved from three rows of message files, as the save command writes it: every name the writer
// accepts is stored exactly, the saved rows carry the names as stored, and each place's audio is found by
// its row, so no two places ever share a name. The input gives three file names and audio lengths.
#include <algorithm>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "platform/virtual_clock.h"
#include "voicelib/bank_file.h"
#include "voicelib/device_transfer.h"
#include "voicelib/file_bytes.h"
#include "voicelib/message_composer.h"
#include "voicelib/message_loader.h"

using namespace vessari;
using namespace vessari::voice;

namespace {

class NoView : public TransferView {
public:
    void setBusy(bool) override {}
    bool progressShown() const override { return false; }
    void showProgress(int) override {}
    void stepProgress() override {}
    void setTimeLeft(const std::string&) override {}
    void hideProgress() override {}
    bool pump() override { return true; }
    void selectDeviceRow(int) override {}
};

// A file name as a person could give one: no separator, no NUL, not "." or "..".
std::string fileName(std::span<const std::uint8_t> bytes) {
    std::string name(bytes.begin(), bytes.end());
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\0', '_');
    if (name == "." || name == "..") name += "_";
    return name;
}

fuzz::Bytes encode(const std::vector<std::string>& names) {
    fuzz::Bytes out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        out.push_back(static_cast<std::uint8_t>(names[i].size()));
        out.insert(out.end(), names[i].begin(), names[i].end());
        out.push_back(static_cast<std::uint8_t>(i * 3 + 1));
    }
    return out;
}

}  // namespace

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    return {encode({"Тревога.mes", "Пожар 2.mes", "exit.mes"}), encode({"Сообщение.mes", "", "Выход.mes"}),
            encode({"Tor auf.wav", "Dach.mes", "Tor zu.wav"})};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VirtualClock clock;
    fuzz::QuietMessages messages;
    const VoiceTexts texts;
    NoView view;
    VoiceLink link(clock, messages);
    DeviceTransfer transfer(link, messages, texts, view);

    const auto dir = fuzz::tempDir() / "rows";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    fuzz::InputReader in({data, size});
    MessageRows rows;
    std::array<std::string, kSlots> names;
    for (int i = 0; i < kSlots; ++i) {
        names[i] = fileName(in.take(in.byte() % 200));
        const std::size_t length = 1 + in.byte() % 16 * 1000;
        if (names[i].empty()) continue;
        const auto source = dir / names[i];
        // A name given twice is one file, written once.
        if (!std::filesystem::exists(source)) {
            AudioBuffer audio(length, static_cast<std::uint8_t>(0x10 + 0x20 * i));
            if (!writeWholeFile(source, deviceMessageFile(audio))) return 0;
        }
        rows[i] = {names[i], source.string(), 1};
    }
    const auto bank = dir / "bank.bnk";
    const auto saved = transfer.saveBank(rows, bank);
    if (!saved) return 0;  // refused, with its message

    const OpenedBank opened = openBankFile(bank);
    fuzz::require(opened.ok(), "a saved bank opens");
    for (int i = 0; i < kSlots; ++i) {
        AudioBuffer own;
        const bool hasAudio =
            !rows[i].empty() && LoadMessageAudio(rows[i].source, "", own, messages, texts) > 0;
        if (!hasAudio) continue;
        const MessageRow& row = (*saved)[i];
        fuzz::require(!row.empty(), "a row with audio is saved into the bank");
        fuzz::require(row.caption == bankPlaceName(opened.header, i),
                      "a saved row carries its name as stored");
        if (std::count(names.begin(), names.end(), names[i]) == 1)
            fuzz::require(row.caption == names[i], "a name the bank accepts is stored exactly");
        AudioBuffer found;
        fuzz::require(LoadMessageAudio(bank, row.caption, found, messages, texts) > 0 && found == own,
                      "each place's audio is found by its own row");
    }
    return 0;
}
