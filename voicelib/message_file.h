// The 44-byte header of message and WAVE files, the audio scramble and the playable buffer.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vessari::voice {

static_assert(std::endian::native == std::endian::little, "the file records are little-endian");

using AudioBuffer = std::vector<std::uint8_t>;

constexpr std::uint32_t kSampleRate = 16000;  // also the byte rate: 8-bit mono
constexpr std::uint32_t kTenthBytes = 1600;
constexpr std::uint8_t kSilence = 0x80;
// Every audio byte of a "MESS" file is stored XORed with this byte. It is part of the file format,
// not a secret: files are exchangeable only between builds that share it.
constexpr std::uint8_t kScrambleByte = 0xA5;
constexpr std::size_t kHeaderSize = 44;

struct MessageFileHeader {
    char riff[4];
    std::uint32_t totalLength;  // 44 + audio length (not less 8)
    char formType[4];           // "MESS" or "WAVE"
    char fmt[4];
    std::uint32_t fmtSize;
    std::uint16_t format;
    std::uint16_t channels;
    std::uint32_t sampleRate;
    std::uint32_t byteRate;
    std::uint16_t blockAlign;
    std::uint16_t bitsPerSample;
    char data[4];  // "data", or "DAT2" in a phrase file whose audio is not to be scrambled
    std::uint32_t dataLength;
};
static_assert(sizeof(MessageFileHeader) == kHeaderSize);
static_assert(offsetof(MessageFileHeader, totalLength) == 4);
static_assert(offsetof(MessageFileHeader, formType) == 8);
static_assert(offsetof(MessageFileHeader, fmt) == 12);
static_assert(offsetof(MessageFileHeader, fmtSize) == 16);
static_assert(offsetof(MessageFileHeader, format) == 20);
static_assert(offsetof(MessageFileHeader, channels) == 22);
static_assert(offsetof(MessageFileHeader, sampleRate) == 24);
static_assert(offsetof(MessageFileHeader, byteRate) == 28);
static_assert(offsetof(MessageFileHeader, blockAlign) == 32);
static_assert(offsetof(MessageFileHeader, bitsPerSample) == 34);
static_assert(offsetof(MessageFileHeader, data) == 36);
static_assert(offsetof(MessageFileHeader, dataLength) == 40);

enum class FormType { Mess, Wave };

// A fresh header: "RIFF", audio + 44, form type, "fmt ", 16, 1, 1, 16000, 16000, 1, 8, "data", audio.
MessageFileHeader makeHeader(FormType form, std::uint32_t audioLength);

// The first 44 bytes as a header; none when there are fewer.
std::optional<MessageFileHeader> readHeader(std::span<const std::uint8_t> bytes);
void writeHeader(const MessageFileHeader& header, std::span<std::uint8_t> bytes);

bool hasTag(const char (&field)[4], std::string_view tag);
bool isMess(const MessageFileHeader& h);
bool isWave(const MessageFileHeader& h);

struct Acceptance {
    bool allowWave = false;
    bool checkSize = true;  // the size at offset 4 must be at least 1
};
// "RIFF", "MESS" (or "WAVE" where allowed), the size field and a byte rate of 16000.
bool isAccepted(const MessageFileHeader& h, Acceptance rule);

// XOR with the scramble byte; the same call scrambles and unscrambles.
void scramble(std::span<std::uint8_t> audio);

// Makes the first n bytes of the buffer playable: a WAVE header goes in front of them.
void MakeWaveHeader(AudioBuffer& buffer, std::size_t n);

// Whole seconds of audio rounded up, then up to whole 256-byte blocks: the device's message size.
std::size_t deviceLength(std::size_t audioLength);

}  // namespace vessari::voice
