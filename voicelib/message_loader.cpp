// The loader of device-ready audio.
#include "voicelib/message_loader.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "voicelib/bank_file.h"
#include "voicelib/file_bytes.h"

namespace vessari::voice {
namespace {

// Returning -1 lets a caller report the warning and fail in one statement.
long wrongFormat(MessageService& messages, const std::string& text) {
    messages.show(text, "", MsgIcon::Warning);
    return -1;
}

// The bank, checked as every reader takes it; none (with its message where there is one) when it is
// not a bank whose places fit the file.
std::optional<OpenedBank> openCheckedBank(const std::filesystem::path& file, MessageService& messages,
                                          const VoiceTexts& texts) {
    // Three outcomes are handled. An unreadable file fails without a message, a file without the
    // bank mark gets a fixed text, and any other failed check gets the translated wrong-format
    // text.
    OpenedBank bank = openBankFile(file);
    if (bank.status == OpenedBank::Status::Unreadable) return std::nullopt;
    if (bank.status == OpenedBank::Status::NoMark) {
        wrongFormat(messages, fixed_texts::kWrongBankFormat);
        return std::nullopt;
    }
    if (!bank.ok()) {
        wrongFormat(messages, texts(text_id::kWrongFormat));
        return std::nullopt;
    }
    return bank;
}

long readBankPlace(const std::filesystem::path& file, const OpenedBank& bank, std::size_t place,
                   AudioBuffer& buffer) {
    // Offset and size come from the bank's table for this place.
    const auto audio = readFileBytes(file, bank.places[place].offset, bank.places[place].size);
    if (!audio) return -1;
    // The buffer has the place's full size and starts as silence, and the bytes read are copied to
    // its start.
    AudioBuffer out(bank.places[place].size, kSilence);
    std::copy(audio->begin(), audio->end(), out.begin());
    // The caller's buffer is replaced only here, after the read has succeeded.
    buffer = std::move(out);
    return static_cast<long>(buffer.size());
}

long loadBankPlace(const std::filesystem::path& file, const std::string& name, AudioBuffer& buffer,
                   MessageService& messages, const VoiceTexts& texts) {
    const auto bank = openCheckedBank(file, messages, texts);
    if (!bank) return -1;
    for (std::size_t i = 0; i < kBankPlaces; ++i) {
        // The first place with a matching name is used. When no name matches, a wrong-format
        // warning is shown instead.
        if (bankPlaceName(bank->header, i) == name) return readBankPlace(file, *bank, i, buffer);
    }
    return wrongFormat(messages, texts(text_id::kWrongFormat));
}

long loadMessage(const std::filesystem::path& file, std::uintmax_t fileSize, AudioBuffer& buffer,
                 MessageService& messages, const VoiceTexts& texts) {
    // Only the header is read first, so a file with the wrong format is rejected before its audio
    // is read.
    const auto head = readFileBytes(file, 0, kHeaderSize);
    if (!head) return -1;
    const auto header = readHeader(*head);
    // MESS and WAVE files are both taken here, and the size field must be at least 1.
    if (!header || !isAccepted(*header, {.allowWave = true})) {
        return wrongFormat(messages, texts(text_id::kWrongFormat));
    }
    // The audio length comes from the file size, not from dataLength: a 20044-byte file gives n =
    // 20000.
    const std::size_t n = static_cast<std::size_t>(fileSize - kHeaderSize);
    const auto audio = readFileBytes(file, kHeaderSize, n);
    if (!audio) return -1;
    // That example is padded with silence to deviceLength(20000) = 32000 bytes.
    AudioBuffer out(deviceLength(n), kSilence);
    std::copy(audio->begin(), audio->end(), out.begin());
    // Only the bytes read from a MESS file are unscrambled. WAVE audio and the silence padding are
    // already plain.
    if (isMess(*header)) scramble(std::span(out).first(audio->size()));
    buffer = std::move(out);
    return static_cast<long>(buffer.size());
}

}  // namespace

long LoadBankPlaceAudio(const std::filesystem::path& file, std::size_t place, AudioBuffer& buffer,
                        MessageService& messages, const VoiceTexts& texts) {
    // Both checks fail without a message, before the bank is opened.
    if (place >= kBankPlaces || !regularFileSize(file)) return -1;
    const auto bank = openCheckedBank(file, messages, texts);
    if (!bank) return -1;
    return readBankPlace(file, *bank, place, buffer);
}

bool isBankFile(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // Each character is lowercased through unsigned char, so bytes above 127 cannot turn into
    // negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".bnk";
}

long LoadMessageAudio(const std::filesystem::path& file, const std::string& name, AudioBuffer& buffer,
                      MessageService& messages, const VoiceTexts& texts) {
    const auto size = regularFileSize(file);
    if (!size) return -1;
    // A bank is recognised by its extension alone, not by its contents.
    if (isBankFile(file)) return loadBankPlace(file, name, buffer, messages, texts);
    // The size already found is passed on, so loadMessage does not have to ask for it again.
    return loadMessage(file, *size, buffer, messages, texts);
}

}  // namespace vessari::voice
