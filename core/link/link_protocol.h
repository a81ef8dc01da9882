// The expander link's frame headers, status codes, commands, memory areas and checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/answer_ledger.h"

namespace vessari {

// Request headers; the answer's header is the request header with its nibbles swapped.
constexpr std::uint8_t LINK_HDR_EXPANDER = 0xDA;
constexpr std::uint8_t LINK_HDR_KEYPAD = 0xE5;

constexpr std::uint8_t SwapNibbles(std::uint8_t b) {
    return static_cast<std::uint8_t>((b << 4) | (b >> 4));
}

// Frame limits: a request carries 1..253 data bytes (it must fit the 256-byte send buffer with its
// header, length and checksum); an answer carries at most N = 0x40, that is 65 data bytes.
constexpr std::size_t kLinkBufferSize = 256;
constexpr std::size_t kMaxRequestData = kLinkBufferSize - 3;
constexpr std::uint8_t kMaxAnswerN = 0x40;

// High nibble of the answer's status byte; bits 1-3 carry the device mode.
constexpr std::uint8_t EXP_ST_OK = 0x80;
constexpr std::uint8_t EXP_ST_CHECKSUM = 0x10;
constexpr std::uint8_t EXP_ST_LOGIN_PAUSE = 0x20;
constexpr std::uint8_t EXP_ST_DENIED = 0x40;
constexpr std::uint8_t EXP_ST_BUSY = 0x60;

constexpr std::uint8_t StatusNibble(std::uint8_t status) {
    return status & 0xF0;
}
constexpr int StatusDeviceMode(std::uint8_t status) {
    return (status >> 1) & 7;
}

// After refusing a code the expander answers every login with its pause (0x2X) for this long.
constexpr std::uint32_t kLoginPauseMs = 8000;

// Commands (data byte 0 of a request).
constexpr std::uint8_t EXP_CMD_READ_RAM = 0x00;
constexpr std::uint8_t EXP_CMD_READ_ROM = 0x01;
constexpr std::uint8_t EXP_CMD_WRITE_RAM = 0x02;
constexpr std::uint8_t EXP_CMD_WRITE_ROM = 0x03;
constexpr std::uint8_t EXP_CMD_SEARCH_START = 0x04;
constexpr std::uint8_t EXP_CMD_SEARCH_END = 0x05;
constexpr std::uint8_t EXP_CMD_END_SESSION = 0x06;
constexpr std::uint8_t EXP_CMD_LOGIN = 0x07;
constexpr std::uint8_t EXP_CMD_RESTART = 0x08;
constexpr std::uint8_t EXP_CMD_LOG_EVENT = 0x09;

// Memory spaces of an expander.
constexpr std::uint16_t kRamEnd = 0x0FC0;  // RAM spans 0x0000-0x0FBF
constexpr std::uint16_t kRomStart = 0x6000;
constexpr std::uint32_t kRomEnd = 0x8000;  // settings memory spans 0x6000-0x7FFF
constexpr std::size_t kMaxTransferBytes = 64;
constexpr std::uint16_t kRamIdentity = 0x004C;
constexpr std::uint16_t kRamSubtype = 0x0200;

// XOR of the bytes, starting from 0.
std::uint8_t XorChecksum(const std::uint8_t* bytes, std::size_t count);

// The latest an expander's answer (or a keypad's, through it) begins after its request.
constexpr std::uint32_t kExpanderLateLimitMs = 1000;

// The N of an expander's (or a keypad's) sound answer to `request` when it carries data (a memory read's
// count), or 0 when the status is all any answer to it carries; nothing for a request whose answers the link
// does not know. The status alone (N = 0) answers any request.
std::optional<std::uint8_t> ExpanderAnswerDataN(std::span<const std::uint8_t> request);

// Whether `answer`, an expander's answer or its first bytes, has the form of `request`'s answer, so far as
// its bytes tell: the request's header with its nibbles swapped, and for a request whose answers the link
// knows (ExpanderAnswerDataN) the status alone or, to a read, the status and the bytes asked for; a read is
// never accepted without its bytes. False means the bytes are another request's answer (or noise): the count
// of answers is off. The one rule of an answer's form, which the framing and every reader ask.
bool ExpanderAnswerInForm(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer);
// The same rule for an expander's answer to a request (header 0xDA) whose answer carries `dataN` bytes after
// its status.
bool ExpanderAnswerInForm(std::uint8_t dataN, std::span<const std::uint8_t> answer);

// How the answers of an expander (and of a keypad behind it) are framed: the request's header with its
// nibbles swapped, N at most 0x40, N + 1 status and data bytes and their XOR (a frame of that length whose
// XOR fails is garbled); for the serial port to count them (serial_port.h).
AnswerFraming ExpanderAnswerFraming();

}  // namespace vessari
