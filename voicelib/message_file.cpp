// Message file headers, the scramble and the playable buffer.
#include "voicelib/message_file.h"

#include <algorithm>
#include <cstring>

namespace vessari::voice {
namespace {

// Exactly four bytes are copied and no terminator is added, so the tag must hold at least four
// characters; each call here passes four.
void setTag(char (&field)[4], std::string_view tag) {
    std::memcpy(field, tag.data(), 4);
}

}  // namespace

MessageFileHeader makeHeader(FormType form, std::uint32_t audioLength) {
    // Value-initialising zeroes every field that the lines below do not set.
    MessageFileHeader h{};
    setTag(h.riff, "RIFF");
    h.totalLength = audioLength + static_cast<std::uint32_t>(kHeaderSize);
    setTag(h.formType, form == FormType::Mess ? "MESS" : "WAVE");
    setTag(h.fmt, "fmt ");
    h.fmtSize = 16;
    h.format = 1;
    h.channels = 1;
    h.sampleRate = kSampleRate;
    h.byteRate = kSampleRate;
    h.blockAlign = 1;
    h.bitsPerSample = 8;
    setTag(h.data, "data");
    h.dataLength = audioLength;
    return h;
}

std::optional<MessageFileHeader> readHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize) return std::nullopt;
    MessageFileHeader h;
    // A byte copy works because the static_asserts fix the layout to the file's 44 bytes and the
    // byte order to little-endian.
    std::memcpy(&h, bytes.data(), kHeaderSize);
    return h;
}

void writeHeader(const MessageFileHeader& header, std::span<std::uint8_t> bytes) {
    // A span shorter than 44 bytes gets only the start of the header.
    std::memcpy(bytes.data(), &header, std::min(bytes.size(), kHeaderSize));
}

bool hasTag(const char (&field)[4], std::string_view tag) {
    // The length test comes first, so a shorter tag never reads past its end.
    return tag.size() == 4 && std::memcmp(field, tag.data(), 4) == 0;
}

bool isMess(const MessageFileHeader& h) {
    return hasTag(h.formType, "MESS");
}

bool isWave(const MessageFileHeader& h) {
    return hasTag(h.formType, "WAVE");
}

bool isAccepted(const MessageFileHeader& h, Acceptance rule) {
    if (!hasTag(h.riff, "RIFF")) return false;
    if (!isMess(h) && !(rule.allowWave && isWave(h))) return false;
    if (rule.checkSize && h.totalLength < 1) return false;
    // Only the byte rate is compared; channels, bits per sample and the sample rate field are not.
    return h.byteRate == kSampleRate;
}

void scramble(std::span<std::uint8_t> audio) {
    // XOR with the same byte undoes itself: 0x80 becomes 0x25, and 0x25 becomes 0x80 again.
    for (auto& b : audio) b ^= kScrambleByte;
}

void MakeWaveHeader(AudioBuffer& buffer, std::size_t n) {
    // The header reports at most the buffer's size, yet every byte stays: for a 50000-byte buffer
    // and n = 32000 the header says 32000 and the buffer grows to 50044.
    n = std::min(n, buffer.size());
    std::uint8_t header[kHeaderSize];
    writeHeader(makeHeader(FormType::Wave, static_cast<std::uint32_t>(n)), header);
    buffer.insert(buffer.begin(), header, header + kHeaderSize);
}

std::size_t deviceLength(std::size_t audioLength) {
    // The length is rounded up to whole seconds first: 20000 becomes 32000, and 1 becomes 16000.
    std::size_t length = (audioLength + kSampleRate - 1) / kSampleRate * kSampleRate;
    // Then it is rounded up to 256-byte blocks: 32000 is already 125 x 256 and stays, while 16000
    // becomes 63 x 256 = 16128. Zero stays zero.
    if (length % 256 != 0) length = (length / 256 + 1) * 256;
    return length;
}

}  // namespace vessari::voice
