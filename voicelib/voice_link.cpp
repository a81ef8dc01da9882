// Voice device frames over the serial port.
#include "voicelib/voice_link.h"

#include <algorithm>

#include "voicelib/voice_texts.h"

namespace vessari::voice {
namespace {

// Example: 0x12 and 0x34 give 0x26; a frame ending with its own XOR byte gives 0 over all its
// bytes, which is how read answers are checked.
std::uint8_t xorOf(std::span<const std::uint8_t> bytes) {
    std::uint8_t x = 0;
    for (auto b : bytes) x ^= b;
    return x;
}

// request must not be empty; its size is checked before byte 6 is read.
bool isRead(std::span<const std::uint8_t> request) {
    return request[0] == kRequestHeader && request.size() > 6 && request[2] == kCmdRead;
}

}  // namespace

// Example: for E5 05 the answers 0x05 and 0xE3 (0x05 XOR 0xE6) fit; for a read of 16 bytes, byte 1
// of the answer must be 16.
bool VoiceAnswerInForm(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer) {
    if (request.empty()) return false;
    // A short frame's one byte is its own number, or that of a bank answered by a bank device.
    if (request[0] == kShortHeader)
        return answer.empty() || request.size() < 2 || answer[0] == request[1] ||
               answer[0] == (request[1] ^ kBankAnswerMask);
    // A version query's answer is never ruled out by its bytes.
    if (request[0] == kVersionHeader) return true;
    if (request[0] != kRequestHeader) return false;
    // Fewer than three bytes have not reached the status byte yet, so nothing rules them out.
    if (answer.size() < 3) return true;
    // A read's status on a write's answer, or a write's (or another count) on a read's, is another request's
    // answer.
    if (isRead(request)) return answer[1] == request[6] && answer[2] != kStatusWritten;
    return answer[2] != kStatusRead;
}

// The measure takes the answer's length from the request, asks for More until that many bytes have
// come, and only then judges form, XOR and status.
AnswerFraming VoiceAnswerFraming() {
    using Verdict = AnswerFraming::Verdict;
    AnswerFraming framing;
    framing.lateLimitMs = kLateLimitMs;
    framing.measure = [](std::span<const std::uint8_t> request, std::span<const std::uint8_t> start) {
        if (request.empty()) return Verdict::Broken;
        const bool read = isRead(request);
        std::size_t length = 4;
        if (read) {
            // Example: a read of 16 bytes answers 20: header, count, status, the 16 data bytes and
            // the XOR byte.
            length = request[6] + 4u;
        } else if (request[0] == kShortHeader) {
            length = 1;
        } else if (request[0] == kVersionHeader) {
            length = 9;
        } else if (request[0] != kRequestHeader) {
            return Verdict::Broken;
        }
        if (start.size() < length) return Verdict::More;
        // A block answer's form shows once it is whole.
        if (!VoiceAnswerInForm(request, start)) return Verdict::Broken;
        // A block answer whose XOR or status fails is whole but garbled: the answer damaged, or noise.
        const bool block = request[0] == kRequestHeader;
        if (read && (xorOf(start.first(length)) != 0 || start[2] != kStatusRead)) return Verdict::Garbled;
        if (block && !read && start[2] != kStatusWritten) return Verdict::Garbled;
        return Verdict::Whole;
    };
    return framing;
}

VoiceLink::VoiceLink(Clock& clock, MessageService& messages, SerialDevices& devices, ReasonLanguage language)
    : m_clock(clock), m_messages(messages), m_port(clock, devices), m_language(language) {
    // An answer that comes after its attempt was given up is counted, never read as another request's.
    m_port.setAnswerFraming(VoiceAnswerFraming());
}

// The port is closed before anything else, so an empty path or a failed open leaves it closed.
bool VoiceLink::OpenComPort(const std::string& path, const std::string& name) {
    m_port.close();
    SerialPort::LineSettings line;
    line.baud = 57600;
    line.rtsOn = true;
    if (path.empty()) {
        m_messages.show(fixed_texts::kNotOpen + name, "", MsgIcon::None);
        return false;
    }
    if (m_port.open(serialDevicePath(path), line) != SerialPort::OpenResult::Ok) {
        m_messages.show(fixed_texts::kNotOpen + name + "\n" + m_port.openFailureReason(m_language), "",
                        MsgIcon::None);
        return false;
    }
    SerialPort::Timeouts t;
    t.readInterval = 0;
    t.readPerByte = 0;
    t.readConstant = 0;
    t.writePerByte = 0;
    t.writeConstant = 200;
    m_port.setTimeouts(t);
    return true;
}

void VoiceLink::CloseComPort() {
    m_port.close();
}

bool VoiceLink::WriteComBuffer(std::size_t n) {
    if (!m_port.isOpen()) return false;
    // Answers still owed to an earlier request are waited for first, with the window's queue running.
    const std::size_t written = m_port.write(std::span(m_frame).first(n), m_try, m_waitHook);
    // A zero-byte write on a port still open is taken as the wait hook giving up, which ends the
    // attempt loop.
    if (written == 0 && n > 0 && m_port.isOpen()) m_waitGivenUp = true;
    return written == n;
}

bool VoiceLink::ReadComBuffer(std::size_t n) {
    if (!m_port.isOpen()) return false;
    const auto start = m_clock.now();
    std::size_t done = 0;
    while (true) {
        done += m_port.read(std::span(m_frame).subspan(done, n - done));
        // The time limit is checked before completion, so bytes that complete the answer only
        // after 500 ms still fail the read; between polls it sleeps 1 ms.
        if (m_clock.now() - start > kReadTimeoutMs) return false;
        if (done == n) return true;
        m_clock.sleep(1);
    }
}

// Example: with again false, three failures and a success send Try First, then Again three times,
// and return true; m_try is reset to First afterwards.
template <class Attempt>
bool VoiceLink::withAttempts(Attempt attempt, bool again) {
    bool done = false;
    int made = 0;
    m_waitGivenUp = false;
    while (!done && made < kAttempts && !m_waitGivenUp) {
        m_port.discardLeftovers();
        // Every attempt sends the same request: an answer to any of them is the transfer's.
        m_try = made > 0 || again ? SerialPort::Try::Again : SerialPort::Try::First;
        ++made;
        done = attempt();
    }
    m_try = SerialPort::Try::First;
    return done;
}

void VoiceLink::putAddress(std::size_t at, std::uint32_t address) {
    // Example: 0x012345 goes out as 01 23 45; bits above the lowest 24 are dropped.
    m_frame[at] = static_cast<std::uint8_t>(address >> 16);
    m_frame[at + 1] = static_cast<std::uint8_t>(address >> 8);
    m_frame[at + 2] = static_cast<std::uint8_t>(address);
}

void VoiceLink::sealRequest(std::size_t length) {
    // The XOR goes at index length, so the request sent is length + 1 bytes.
    m_frame[length] = xorOf(std::span(m_frame).first(length));
}

// The head is copied before the answer is read, because the answer overwrites the request in the
// shared buffer.
VoiceLink::RequestHead VoiceLink::requestHead() const {
    RequestHead head{};
    std::copy_n(m_frame.begin(), head.size(), head.begin());
    return head;
}

void VoiceLink::refuseOutOfForm(const RequestHead& asked, std::size_t answerLength) {
    // Another request's answer: the count of answers is off.
    if (!VoiceAnswerInForm(asked, std::span(m_frame).first(answerLength))) m_port.refuseAnswer();
}

bool VoiceLink::ReadDeviceBlock(std::uint32_t address, std::uint8_t n, bool again) {
    // A zero-length read is refused without touching the port.
    if (n == 0) return false;
    return withAttempts(
        [&] {
            // The 8-byte request is header, 4, read command, three address bytes, count and XOR;
            // success also needs the answer to echo the count.
            m_frame[0] = kRequestHeader;
            m_frame[1] = 4;
            m_frame[2] = kCmdRead;
            putAddress(3, address);
            m_frame[6] = n;
            sealRequest(7);
            const RequestHead asked = requestHead();
            if (!WriteComBuffer(8) || !ReadComBuffer(n + 4u)) return false;
            refuseOutOfForm(asked, n + 4u);
            // (Two answers spliced at a cut never come whole: the port holds back the last byte of a splice.)
            return xorOf(std::span(m_frame).first(n + 4u)) == 0 && m_frame[2] == kStatusRead &&
                   m_frame[1] == n;
        },
        again);
}

// A view into the shared frame buffer, valid only until the next request overwrites it.
std::span<const std::uint8_t> VoiceLink::blockData(std::uint8_t n) const {
    return std::span(m_frame).subspan(3, n);
}

bool VoiceLink::WriteMessageHeader(int slot, std::uint32_t start, std::uint32_t sizeLess1024,
                                   std::uint8_t seconds) {
    return withAttempts([&] {
        m_frame[0] = kRequestHeader;
        m_frame[1] = 0x0B;
        m_frame[2] = kCmdWriteEntry;
        // Directory entries are 8 bytes apart: slot 3 is written at address 24.
        putAddress(3, static_cast<std::uint32_t>(slot * 8));
        putAddress(6, start);
        putAddress(9, start + sizeLess1024);
        m_frame[12] = seconds;
        m_frame[13] = 0x80;
        sealRequest(14);
        const RequestHead asked = requestHead();
        const bool answered = WriteComBuffer(15) && ReadComBuffer(4);
        // The form check runs only on a full answer; the pause below follows every attempt, failed
        // ones included.
        if (answered) refuseOutOfForm(asked, 4);
        const bool ok = answered && m_frame[2] == kStatusWritten;
        m_clock.sleep(kHeaderPauseMs);
        return ok;
    });
}

bool VoiceLink::WriteDeviceBlock(std::span<const std::uint8_t> data, std::uint32_t address,
                                 std::size_t offset) {
    return withAttempts([&] {
        m_frame[0] = kRequestHeader;
        m_frame[1] = 0x03;
        m_frame[2] = kCmdWriteBlock;
        putAddress(3, address);
        const auto block = std::span(m_frame).subspan(6, kBlockSize);
        // The payload is filled first, so an offset past the data's end sends only the fill byte;
        // example: 600 bytes at offset 512 copy 88 bytes and leave 168 filled.
        std::fill(block.begin(), block.end(), 0x80);
        if (offset < data.size()) {
            const auto part = data.subspan(offset, std::min(kBlockSize, data.size() - offset));
            std::copy(part.begin(), part.end(), block.begin());
        }
        // 263 - 1 = 262 = 6 header bytes + 256 data bytes, so the XOR follows the payload.
        sealRequest(kBlockFrameSize - 1);
        const RequestHead asked = requestHead();
        if (!WriteComBuffer(kBlockFrameSize) || !ReadComBuffer(4)) return false;
        refuseOutOfForm(asked, 4);
        // Only the status byte of the answer is checked here.
        return m_frame[2] == kStatusWritten;
    });
}

// A single attempt without the retry loop; example: n = 5 sends E5 05 E0, since 0xE5 XOR 0x05 is
// 0xE0.
std::optional<std::uint8_t> VoiceLink::shortFrame(std::uint8_t n, bool again) {
    m_waitGivenUp = false;
    m_port.discardLeftovers();
    m_frame[0] = kShortHeader;
    m_frame[1] = n;
    m_frame[2] = kShortHeader ^ n;
    m_try = again ? SerialPort::Try::Again : SerialPort::Try::First;
    const bool answered = WriteComBuffer(3) && ReadComBuffer(1);
    m_try = SerialPort::Try::First;
    if (!answered) return std::nullopt;
    return m_frame[0];
}

// One attempt with Try First, as m_try is First outside any transfer; the version bytes are taken
// without an XOR or form check here.
std::optional<DeviceVersion> VoiceLink::readVersion() {
    m_waitGivenUp = false;
    m_port.discardLeftovers();
    m_frame[0] = kVersionHeader;
    m_frame[1] = 0x00;
    m_frame[2] = 0x12;
    m_frame[3] = 0x6F;
    if (!WriteComBuffer(4) || !ReadComBuffer(9)) return std::nullopt;
    return DeviceVersion{m_frame[3], m_frame[4]};
}

}  // namespace vessari::voice
