// The loader of device-ready audio.
#include "voicelib/message_loader.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "voicelib/bank_file.h"
#include "voicelib/file_bytes.h"

namespace vessari::voice {
namespace {

long wrongFormat(MessageService& messages, const std::string& text) {
    messages.show(text, "", MsgIcon::Warning);
    return -1;
}

long loadBankPlace(const std::filesystem::path& file, const std::string& name, AudioBuffer& buffer,
                   MessageService& messages, const VoiceTexts& texts) {
    const OpenedBank bank = openBankFile(file);
    if (bank.status == OpenedBank::Status::Unreadable) return -1;
    if (bank.status == OpenedBank::Status::NoMark)
        return wrongFormat(messages, fixed_texts::kWrongBankFormat);
    if (!bank.ok()) return wrongFormat(messages, texts(text_id::kWrongFormat));
    for (std::size_t i = 0; i < kBankPlaces; ++i) {
        if (bankPlaceName(bank.header, i) != name) continue;
        const auto audio = readFileBytes(file, bank.places[i].offset, bank.places[i].size);
        if (!audio) return -1;
        AudioBuffer out(bank.places[i].size, kSilence);
        std::copy(audio->begin(), audio->end(), out.begin());
        buffer = std::move(out);
        return static_cast<long>(buffer.size());
    }
    return wrongFormat(messages, texts(text_id::kWrongFormat));
}

long loadMessage(const std::filesystem::path& file, std::uintmax_t fileSize, AudioBuffer& buffer,
                 MessageService& messages, const VoiceTexts& texts) {
    const auto head = readFileBytes(file, 0, kHeaderSize);
    if (!head) return -1;
    const auto header = readHeader(*head);
    if (!header || !isAccepted(*header, {.allowWave = true})) {
        return wrongFormat(messages, texts(text_id::kWrongFormat));
    }
    const std::size_t n = static_cast<std::size_t>(fileSize - kHeaderSize);
    const auto audio = readFileBytes(file, kHeaderSize, n);
    if (!audio) return -1;
    AudioBuffer out(deviceLength(n), kSilence);
    std::copy(audio->begin(), audio->end(), out.begin());
    if (isMess(*header)) scramble(std::span(out).first(audio->size()));
    buffer = std::move(out);
    return static_cast<long>(buffer.size());
}

}  // namespace

bool isBankFile(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".bnk";
}

long LoadMessageAudio(const std::filesystem::path& file, const std::string& name, AudioBuffer& buffer,
                      MessageService& messages, const VoiceTexts& texts) {
    const auto size = regularFileSize(file);
    if (!size) return -1;
    if (isBankFile(file)) return loadBankPlace(file, name, buffer, messages, texts);
    return loadMessage(file, *size, buffer, messages, texts);
}

}  // namespace vessari::voice
