// A bank saved from three rows of message files and places of a bank from elsewhere, as the save command
// writes it: every name the writer accepts is stored exactly, a place without a name is named as the device
// rows are, a repeated name is numbered (never refused for its number), the saved rows carry the names as
// stored, and each place's audio is found by its row, so no place has an empty name or shares one.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "platform/virtual_clock.h"
#include "voicelib/bank_file.h"
#include "voicelib/device_transfer.h"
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

// A message file's name as a person could give one: no separator, no NUL, not "." or "..", not a bank's.
std::string fileName(std::span<const std::uint8_t> bytes) {
    std::string name(bytes.begin(), bytes.end());
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\0', '_');
    if (name == "." || name == "..") name += "_";
    // Not a bank, and never longer than a name can be (255 bytes).
    if (isBankFile(name)) name.back() = '_';
    return name;
}

struct ForeignPlace {
    std::string name;  // Windows-1251 bytes as the bank holds them
    std::size_t size = 0;
};

fuzz::Bytes encode(const std::vector<std::string>& names, const std::vector<ForeignPlace>& bank = {}) {
    fuzz::Bytes out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        out.push_back(static_cast<std::uint8_t>(names[i].size()));
        out.insert(out.end(), names[i].begin(), names[i].end());
        out.push_back(static_cast<std::uint8_t>(i * 3 + 1));
    }
    if (bank.empty()) return out;
    for (std::size_t i = names.size(); i < kSlots; ++i) out.insert(out.end(), {0, 0});
    for (const auto& place : bank) {
        out.push_back(static_cast<std::uint8_t>(place.name.size()));
        out.insert(out.end(), place.name.begin(), place.name.end());
        out.push_back(static_cast<std::uint8_t>(place.size / 1000));
    }
    out.push_back(1);
    return out;
}

// A bank written by another program: names stored as they are, even empty or alike.
fuzz::Bytes foreignBank(const std::array<ForeignPlace, kBankPlaces>& places) {
    BankFileHeader h{};
    std::memcpy(h.mark, "BANK", 4);
    fuzz::Bytes audio;
    for (std::size_t i = 0; i < kBankPlaces; ++i) {
        h.sizes[i] = static_cast<std::int32_t>(places[i].size);
        h.names[i][0] = static_cast<std::uint8_t>(places[i].name.size());
        std::memcpy(&h.names[i][1], places[i].name.data(), places[i].name.size());
        audio.insert(audio.end(), places[i].size, static_cast<std::uint8_t>(0x50 + 0x20 * i));
    }
    fuzz::Bytes out(kBankHeaderSize + audio.size());
    std::memcpy(out.data(), &h, kBankHeaderSize);
    std::copy(audio.begin(), audio.end(), out.begin() + kBankHeaderSize);
    return out;
}

}  // namespace

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    return {encode({"Тревога.mes", "Пожар 2.mes", "exit.mes"}), encode({"Сообщение.mes", "", "Выход.mes"}),
            encode({"Tor auf.wav", "Dach.mes", "Tor zu.wav"}),
            encode({}, {{"a.mes", 3000}, {"", 2000}, {"a.mes", 1000}}),
            // Сообщение2 in Windows-1251 first, then a place without a name, then one a file replaces
            encode({"", "", "b.mes"},
                   {{"\xD1\xEE\xEE\xE1\xF9\xE5\xED\xE8\xE5\x32", 3000}, {"", 2000}, {"c.mes", 1000}})};
}

// The input, front to back (zeros past its end):
// - three rows of message files: a name's length, the name, its audio length;
// - a bank from elsewhere: for each of its three places a name's length, the name (Windows-1251), the
//   size in thousands of bytes (0 for an empty place);
// - a byte: bit 0 drops that bank on the list first (its places become the rows, then the files with a
//   name replace theirs), bit 1 runs in English;
// - rows moved onto others, a pair of bytes each, while the input lasts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto dir = fuzz::tempDir() / "rows";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    fuzz::InputReader in({data, size});
    std::array<std::string, kSlots> files;
    std::array<std::size_t, kSlots> lengths{};
    for (int i = 0; i < kSlots; ++i) {
        files[i] = fileName(in.take(in.byte()));
        lengths[i] = 1 + in.byte() % 16 * 1000;
    }
    std::array<ForeignPlace, kBankPlaces> foreign;
    for (auto& place : foreign) {
        const auto name = in.take(in.byte());
        place.name.assign(name.begin(), name.end());
        place.size = in.byte() % 16 * 1000;
    }
    const std::uint8_t how = in.byte();

    VirtualClock clock;
    fuzz::QuietMessages messages;
    const VoiceTexts texts(how & 2 ? 500 : 0);
    NoView view;
    VoiceLink link(clock, messages);
    DeviceTransfer transfer(link, messages, texts, view);

    MessageRows rows;
    if (how & 1) {
        const auto bank = dir / "elsewhere.bnk";
        fuzz::writeInput("rows/elsewhere.bnk", foreignBank(foreign));
        const OpenedBank opened = openBankFile(bank);
        fuzz::require(opened.ok(), "a bank from elsewhere opens");
        for (int i = 0; i < kSlots; ++i) {
            const auto place = static_cast<std::size_t>(i);
            if (foreign[place].size == 0) continue;
            rows[i] = {bankPlaceName(opened.header, place), bank.string(),
                       static_cast<int>(foreign[place].size / kSampleRate), i};
        }
    }
    for (int i = 0; i < kSlots; ++i) {
        if (files[i].empty()) continue;
        // A name given twice is one file, written once (as it is: a file of up to 255 bytes of name).
        const auto source = dir / files[i];
        if (!std::filesystem::exists(source)) {
            AudioBuffer audio(lengths[i], static_cast<std::uint8_t>(0x10 + 0x20 * i));
            fuzz::writeInput("rows/" + files[i], deviceMessageFile(audio));
        }
        rows[i] = {files[i], source.string(), 1};
    }
    while (!in.empty()) {
        const int from = in.byte() % kSlots, to = in.byte() % kSlots;
        if (from != to) std::swap(rows[from], rows[to]);
    }

    // The name each row's place is due before any number: a file's name, a bank place's own, or for a
    // place without one the device rows' name with its place number.
    std::array<std::string, kSlots> due;
    bool storable = true;
    for (int i = 0; i < kSlots; ++i) {
        if (rows[i].empty()) continue;
        due[i] = isBankFile(rows[i].source) ? rows[i].caption
                                            : std::filesystem::path(rows[i].source).filename().string();
        if (due[i].empty()) due[i] = texts(text_id::kMessage) + std::to_string(i + 1);
        storable = storable && bankNameStorable(due[i]);
    }
    const auto bank = dir / "bank.bnk";
    const auto saved = transfer.saveBank(rows, bank);
    fuzz::require(saved || !storable, "names a bank can keep are never refused for their numbers");
    if (!saved) return 0;  // refused, with its message

    const OpenedBank opened = openBankFile(bank);
    fuzz::require(opened.ok(), "a saved bank opens");
    for (int i = 0; i < kSlots; ++i) {
        AudioBuffer own;
        const bool hasAudio = !rows[i].empty() && loadRowAudio(rows[i], own, messages, texts) > 0;
        if (!hasAudio) continue;
        const MessageRow& row = (*saved)[i];
        fuzz::require(!row.empty(), "a row with audio is saved into the bank");
        fuzz::require(row.caption == bankPlaceName(opened.header, i),
                      "a saved row carries its name as stored");
        fuzz::require(!row.caption.empty(), "a place with audio has a name");
        for (int j = 0; j < kSlots; ++j) {
            fuzz::require(j == i || (*saved)[j].caption != row.caption, "no two places share a name");
        }
        if (std::count(due.begin(), due.end(), due[i]) == 1)
            fuzz::require(row.caption == due[i], "a name the bank accepts is stored exactly");
        else
            fuzz::require(row.caption == due[i] || row.caption.back() == ')', "a repeated name is numbered");
        AudioBuffer found;
        fuzz::require(LoadMessageAudio(bank, row.caption, found, messages, texts) > 0 && found == own,
                      "each place's audio is found by its own row");
    }
    return 0;
}
