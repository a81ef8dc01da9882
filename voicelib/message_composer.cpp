// Message composition and the phrase and device-message conversions.
#include "voicelib/message_composer.h"

#include <algorithm>
#include <cstring>

#include "voicelib/file_bytes.h"

namespace vessari::voice {
namespace {

// A phrase's audio without its tail; a phrase shorter than its tail adds none.
std::span<const std::uint8_t> phraseAudio(const std::vector<std::uint8_t>& phrase) {
    // A phrase needs 44 + 100 = 144 bytes to add anything; a 1144-byte phrase gives the 1000 bytes
    // starting at offset 44.
    if (phrase.size() < kHeaderSize + kPhraseTail) return {};
    return std::span(phrase).subspan(kHeaderSize, phrase.size() - kHeaderSize - kPhraseTail);
}

// Header of the first phrase, then the audio and pauses; `pauseByte` is what silence is stored as.
std::vector<std::uint8_t> joinPhrases(const std::vector<std::vector<std::uint8_t>>& phrases, int pauseTenths,
                                      std::uint8_t pauseByte) {
    // The header comes from the first phrase, so there must be at least one phrase and it must
    // have at least 44 bytes; both callers return early on an empty list.
    std::vector<std::uint8_t> out(phrases.front().begin(), phrases.front().begin() + kHeaderSize);
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        // Pauses go only between phrases, never before the first or after the last; 3 tenths add 3
        // x 1600 = 4800 bytes.
        if (i > 0 && pauseTenths > 0) out.insert(out.end(), pauseTenths * kTenthBytes, pauseByte);
        const auto audio = phraseAudio(phrases[i]);
        out.insert(out.end(), audio.begin(), audio.end());
    }
    // This cannot be empty, because out already holds the first 44 bytes.
    auto header = *readHeader(out);
    // The copied lengths belong to the first phrase alone, so both are recomputed: the whole size,
    // and that size less the header.
    header.totalLength = static_cast<std::uint32_t>(out.size());
    header.dataLength = static_cast<std::uint32_t>(out.size() - kHeaderSize);
    writeHeader(header, out);
    return out;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> readMessPhrases(const std::vector<std::filesystem::path>& files) {
    std::vector<std::vector<std::uint8_t>> phrases;
    for (const auto& file : files) {
        auto bytes = readWholeFile(file);
        if (!bytes) continue;
        const auto header = readHeader(*bytes);
        // The default rule takes only "MESS" files with a size field of at least 1. Unreadable and
        // rejected files are skipped silently, so the result can be shorter than files and its
        // indices need not match theirs.
        if (header && isAccepted(*header, {})) phrases.push_back(std::move(*bytes));
    }
    return phrases;
}

std::optional<std::vector<std::uint8_t>> composeMessageFile(
    const std::vector<std::vector<std::uint8_t>>& phrases, int pauseTenths) {
    if (phrases.empty()) return std::nullopt;
    // Silence is stored scrambled like the audio, so unscrambling the whole message turns the
    // pauses back into kSilence.
    return joinPhrases(phrases, pauseTenths, kSilence ^ kScrambleByte);
}

std::optional<AudioBuffer> composePlayable(const std::vector<std::vector<std::uint8_t>>& phrases,
                                           int pauseTenths) {
    if (phrases.empty()) return std::nullopt;
    // The work is done on a copy, so the caller's phrases stay scrambled for composeMessageFile.
    auto plain = phrases;
    for (auto& phrase : plain) {
        // Everything after the header is unscrambled, tail included, and phraseAudio drops the
        // tail afterwards.
        if (phrase.size() > kHeaderSize) scramble(std::span(phrase).subspan(kHeaderSize));
    }
    auto out = joinPhrases(plain, pauseTenths, kSilence);
    // Offsets 8 and 36 are formType and the data tag. The first phrase's header says "MESS" and
    // may say "DAT2", so both are set again for a player.
    std::memcpy(out.data() + 8, "WAVE", 4);
    std::memcpy(out.data() + 36, "data", 4);
    return out;
}

bool convertPhraseFile(const std::filesystem::path& file) {
    auto bytes = readWholeFile(file);
    if (!bytes) return false;
    auto header = readHeader(*bytes);
    // Only WAVE files are taken here. The size field is not checked.
    if (!header || !isWave(*header) || !isAccepted(*header, {.allowWave = true, .checkSize = false})) {
        return false;
    }
    // Only the copy is changed, then written over the first 44 bytes of the file image.
    std::memcpy(header->formType, "MESS", 4);
    writeHeader(*header, *bytes);
    // Audio tagged "DAT2" is kept byte for byte; any other is scrambled from offset 44 to the end.
    if (!hasTag(header->data, "DAT2")) scramble(std::span(*bytes).subspan(kHeaderSize));
    return writeWholeFile(file, *bytes);
}

std::vector<std::uint8_t> deviceMessageFile(std::span<const std::uint8_t> audio) {
    std::vector<std::uint8_t> out(kHeaderSize + audio.size());
    writeHeader(makeHeader(FormType::Mess, static_cast<std::uint32_t>(audio.size())), out);
    std::copy(audio.begin(), audio.end(), out.begin() + kHeaderSize);
    // Scrambling happens after the copy, so the stored bytes are XORed the way readMessPhrases and
    // loadMessage expect.
    scramble(std::span(out).subspan(kHeaderSize));
    return out;
}

}  // namespace vessari::voice
