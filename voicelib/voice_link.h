// The serial link to a voice device: its port, the shared frame buffer, block reads and writes,
// directory entries, and the short frames that play a message, select a bank or ask the version.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/clock.h"
#include "platform/message_service.h"
#include "platform/serial_port.h"

namespace vessari::voice {

constexpr std::uint8_t kRequestHeader = 0xD7;
constexpr std::uint8_t kCmdRead = 0x03;
constexpr std::uint8_t kCmdWriteEntry = 0x0A;
constexpr std::uint8_t kCmdWriteBlock = 0x8A;
constexpr std::uint8_t kStatusRead = 0x80;
constexpr std::uint8_t kStatusWritten = 0x40;
constexpr std::uint8_t kShortHeader = 0xE5;
constexpr std::uint8_t kBankAnswerMask = 0xE6;  // a bank device answers n XOR this to E5 n
constexpr std::size_t kBlockSize = 256;
constexpr std::size_t kBlockFrameSize = 263;
constexpr std::uint32_t kMessageStart = 1024;
constexpr std::uint32_t kMemoryEnd = 0x80001;  // a message must end at or below this address
constexpr int kAttempts = 4;
constexpr std::uint32_t kReadTimeoutMs = 500;
constexpr std::uint32_t kHeaderPauseMs = 100;
constexpr std::uint8_t kVersionHeader = 0x7D;
// The latest a voice device's answer begins after its request.
constexpr std::uint32_t kLateLimitMs = 3000;

// Whether `answer`, a voice device's answer or its first bytes, has the form of `request`'s answer, so far as
// its bytes tell: a read's count and not a write's status, a write's status and not a read's, a short frame's
// own number (or a bank device's answer to it). False means the bytes are another request's answer (or
// noise): the count of answers is off. The one rule of an answer's form, which the framing and the reader
// ask.
bool VoiceAnswerInForm(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer);

// The answers of a voice device by the request they answer, as the link reads them: a read of n bytes n + 4
// bytes (with n in its count byte; garbled unless its XOR is 0 and its status 0x80), any other block request
// 4 (garbled unless its status is 0x40), a short frame 1, the version query 9; for the serial port to count
// them (serial_port.h).
AnswerFraming VoiceAnswerFraming();

struct DeviceVersion {
    int major = 0;
    int minor = 0;
};

class VoiceLink {
public:
    // `language` is that of the program's texts: the cause line of a port that does not open follows it.
    VoiceLink(Clock& clock, MessageService& messages, SerialDevices& devices = systemSerialDevices(),
              ReasonLanguage language = ReasonLanguage::English);

    // Closes an open port, then opens `path` (named `name` in messages) at 57600 baud, 8N1, RTS on,
    // DTR off; reads return at once with what has arrived, writes get 200 ms. On failure the
    // not-open message and false.
    bool OpenComPort(const std::string& path, const std::string& name);
    void CloseComPort();
    bool isOpen() const { return m_port.isOpen(); }

    // The first n bytes of the frame buffer; true when all went out.
    bool WriteComBuffer(std::size_t n);
    // n bytes into the frame buffer from its start; false after 500 ms without them all.
    bool ReadComBuffer(std::size_t n);

    // n (1-255) bytes from `address`; their data are blockData(n). `again`: the last request was this same
    // read, asked until the device answers, so an answer to it is as good.
    bool ReadDeviceBlock(std::uint32_t address, std::uint8_t n, bool again = false);
    std::span<const std::uint8_t> blockData(std::uint8_t n) const;
    // Directory entry `slot`: start, end field start + sizeLess1024, length in seconds.
    bool WriteMessageHeader(int slot, std::uint32_t start, std::uint32_t sizeLess1024, std::uint8_t seconds);
    // The 256 bytes of `data` from `offset` (silence past its end) at `address`.
    bool WriteDeviceBlock(std::span<const std::uint8_t> data, std::uint32_t address, std::size_t offset);

    // Runs between the slices of a wait for answers owed to an earlier request (the window's queue); false
    // gives the wait up, and with it the request and the transfer's attempts.
    void setWaitHook(std::function<bool()> hook) { m_waitHook = std::move(hook); }
    // The last transfer or frame was given up by the wait hook, not refused by the device.
    bool waitGivenUp() const { return m_waitGivenUp; }

    // E5 n X after dropping what an earlier exchange left on the line; the device's one-byte answer, if any
    // came. `again`: sent once more until the device takes it, so an answer to the earlier one is as good.
    std::optional<std::uint8_t> shortFrame(std::uint8_t n, bool again = false);
    // 7D 00 12 6F; the version from bytes 3 and 4 of the 9-byte answer.
    std::optional<DeviceVersion> readVersion();

    Clock& clock() { return m_clock; }

private:
    template <class Attempt>
    bool withAttempts(Attempt attempt, bool again = false);
    void putAddress(std::size_t at, std::uint32_t address);
    void sealRequest(std::size_t length);  // the XOR byte at `length`
    // The first bytes of a block request, all the form of its answer depends on: the answer is read into the
    // frame buffer over the request.
    using RequestHead = std::array<std::uint8_t, 7>;
    RequestHead requestHead() const;
    // The first `answerLength` bytes of the frame buffer, an answer to the request `asked` began, tell the
    // port when they cannot be its answer.
    void refuseOutOfForm(const RequestHead& asked, std::size_t answerLength);

    Clock& m_clock;
    MessageService& m_messages;
    SerialPort m_port;
    ReasonLanguage m_language;
    std::array<std::uint8_t, 300> m_frame{};  // shared by every request and answer
    std::function<bool()> m_waitHook;
    bool m_waitGivenUp = false;
    SerialPort::Try m_try = SerialPort::Try::First;
};

}  // namespace vessari::voice
