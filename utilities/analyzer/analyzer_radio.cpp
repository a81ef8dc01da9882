// Wavrek's exchanges with the expander: every request, what of the answer is read, and what each failure
// shows.
#include "utilities/analyzer/analyzer_radio.h"

#include <algorithm>

#include "core/link/link_protocol.h"
#include "core/model/access_code.h"
#include "utilities/analyzer/analyzer_strings.h"

namespace vessari {
namespace {

constexpr std::uint8_t kAnswerHeader = 0xAD;
// The line time of a whole answer at 57600 baud (5 bytes, under 1 ms), with room to spare.
constexpr std::uint64_t kAnswerLineMs = 5;

bool accepted(std::uint8_t status) {
    return StatusNibble(status) == EXP_ST_OK;
}

// The reading's time-outs; the first byte of an answer may be waited for longer (headerWaitMs).
SerialPort::Timeouts readingTimeouts(std::uint32_t headerWaitMs = 0) {
    SerialPort::Timeouts t;
    t.readInterval = 65535;
    t.readPerByte = headerWaitMs ? 0 : AnalyzerRadio::kReadPerByteMs;
    t.readConstant = headerWaitMs ? headerWaitMs : AnalyzerRadio::kReadConstantMs;
    t.writePerByte = 10;
    t.writeConstant = 100;
    return t;
}

std::uint8_t digitOf(char c) {
    return c >= '0' && c <= '9' ? static_cast<std::uint8_t>(c - '0') : 0;
}

}  // namespace

AnalyzerRadio::AnalyzerRadio(const Services& services)
    : m_services(services),
      m_port(services.clock, services.devices ? *services.devices : systemSerialDevices()) {
    // The answers are read a byte at a time while the header is looked for: the line is read once.
    m_port.setReadAhead(true);
    // An answer that comes after its exchange gave up is counted, never read as another request's.
    m_port.setAnswerFraming(ExpanderAnswerFraming());
}

std::string AnalyzerRadio::text(int id) const {
    return m_services.strings.text(m_services.languageBase, id);
}

void AnalyzerRadio::showStatus(int textId) {
    const std::string t = text(textId);
    if (m_label == Label::Shown && m_labelText == t) return;
    m_services.view.showStatus(t);
    m_label = Label::Shown;
    m_labelText = t;
}

void AnalyzerRadio::clearStatus() {
    if (m_label == Label::Clear) return;
    m_services.view.clearStatus();
    m_label = Label::Clear;
}

void AnalyzerRadio::hideStatus() {
    m_services.view.hideStatus();
    m_label = Label::Unknown;
}

bool AnalyzerRadio::OpenRadioPort(const std::string& name) {
    m_port.close();
    SerialPort::LineSettings line;
    line.baud = 57600;
    line.rtsOn = true;
    if (m_port.open(serialDevicePath(name), line) != SerialPort::OpenResult::Ok) {
        const auto language =
            m_services.languageBase == kLanguageEnglish ? ReasonLanguage::English : ReasonLanguage::Russian;
        m_services.view.showMessage(
            m_services.strings.format(m_services.languageBase, wavrek_text::kPortBusy, name) + "\n" +
            m_port.openFailureReason(language));
        return false;
    }
    m_port.setTimeouts(readingTimeouts());
    m_headerWaitMs = kReadPerByteMs + kReadConstantMs;
    // Another port may be another expander: its pace is learnt afresh, and no try of it is pending.
    m_slowExpander = false;
    m_lastRequest.clear();
    m_lastAnswered = true;
    return true;
}

std::vector<std::uint8_t> AnalyzerRadio::frame(std::vector<std::uint8_t> data) const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(data.size() + 3);
    bytes.push_back(LINK_HDR_EXPANDER);
    bytes.push_back(static_cast<std::uint8_t>(data.size() - 1));
    for (std::uint8_t b : data) bytes.push_back(b);
    bytes.push_back(XorChecksum(bytes.data(), bytes.size()));
    return bytes;
}

AnalyzerRadio::Answer AnalyzerRadio::exchange(std::span<const std::uint8_t> request,
                                              std::size_t answerBytes) {
    // What is left of an earlier answer (one longer than was read, or one that came too late) would be
    // read as this one's.
    m_port.discardLeftovers();
    Clock& clock = m_services.clock;
    // The worker sends a request again when it got no answer (a login, an RSSI read): that is another try of
    // the same exchange, and an expander that answers late pays it with the earlier try's answer.
    const bool again = !m_lastAnswered && std::ranges::equal(request, m_lastRequest);
    if (!again) m_lastRequest.assign(request.begin(), request.end());
    Answer answer;
    // Answers owed to an earlier request are waited for first; the worker's end, or polling switched off,
    // stops the wait.
    const std::uint64_t before = clock.now();
    const bool sent = m_port.write(request, again ? SerialPort::Try::Again : SerialPort::Try::First, [this] {
        return !m_stop.stop_requested() && m_services.controls.polling;
    }) == request.size();
    const std::uint64_t sentAt = clock.now();
    if (!again) m_firstTryAt = sentAt;
    if (sent) {
        // The request waited for answers owed to earlier ones: they came after their tries had given up.
        if (sentAt - before > m_headerWaitMs) m_slowExpander = true;
        const std::uint32_t headerWait = m_slowExpander ? kExpanderLateLimitMs : m_headerWaitMs;
        answer = readAnswer(request, answerBytes, headerWait);
        learnPace(again, headerWait, sentAt, answer, clock.now());
    }
    m_lastAnswered = answer.complete;
    // An unplugged adapter: the port is let go, so the worker's next open says why it is gone.
    if (!answer.complete && m_port.lineLost()) m_port.close();
    return answer;
}

void AnalyzerRadio::learnPace(bool again, std::uint32_t headerWaitMs, std::uint64_t sentAt,
                              const Answer& answer, std::uint64_t answerAt) {
    if (!answer.header) {
        // Nothing within the limit: the expander is silent now, and a silent one keeps the reading's pace.
        if (headerWaitMs > m_headerWaitMs) m_slowExpander = false;
        return;
    }
    // (answerAt is when the whole answer was in: its start came at most its line time earlier.)
    const std::uint64_t inTime = m_headerWaitMs + kAnswerLineMs;
    if (again) {
        // An earlier try's answer may have come only now: taken as late, which costs nothing if it was not.
        if (answerAt - m_firstTryAt > inTime) m_slowExpander = true;
        return;
    }
    m_slowExpander = answerAt - sentAt > inTime;
}

AnalyzerRadio::Answer AnalyzerRadio::readAnswer(std::span<const std::uint8_t> request,
                                                std::size_t answerBytes, std::uint32_t headerWaitMs) {
    Answer answer;
    std::uint8_t byte = 0;
    // The first byte of a slow expander's answer is waited for longer than the reading's own time-out.
    const bool longer = headerWaitMs != m_headerWaitMs;
    if (longer) m_port.setTimeouts(readingTimeouts(headerWaitMs));
    for (int i = 0; i < kHeaderReads; ++i) {
        if (m_port.read(std::span(&byte, 1)) != 1) break;
        if (byte == kAnswerHeader) {
            answer.header = true;
            break;
        }
    }
    if (longer) m_port.setTimeouts(readingTimeouts());
    if (!answer.header) return answer;
    answer.bytes.assign(answerBytes + 1, 0);
    answer.bytes[0] = kAnswerHeader;
    const std::size_t got = m_port.read(std::span(answer.bytes).subspan(1));
    answer.complete = got == answerBytes;
    // An answer of a form this request's answer never has (the status alone with a stray byte behind it
    // reads as long as a whole one): not this request's answer, and the count of answers is off.
    if (answer.complete && !ExpanderAnswerInForm(request, answer.bytes)) {
        m_port.refuseAnswer();
        answer.complete = false;
    }
    // (Two answers spliced at a cut never come whole: the port holds back the last byte of a splice.)
    answer.checksumOk = answer.complete && XorChecksum(answer.bytes.data(), answer.bytes.size()) == 0;
    return answer;
}

bool AnalyzerRadio::ExpanderLogin() {
    AnalyzerControls& c = m_services.controls;
    if (!c.polling) return false;
    const bool defaultCode = c.defaultCode;
    std::uint8_t c1 = kDefaultAccessCode[0];
    std::uint8_t c2 = kDefaultAccessCode[1];
    if (!defaultCode) {
        const std::string code = c.code();
        if (code.size() != 4) {
            showStatus(wavrek_text::kEnterPassword);
            m_services.clock.sleep(1);
            return false;
        }
        c1 = static_cast<std::uint8_t>(digitOf(code[0]) * 16 + digitOf(code[1]));
        c2 = static_cast<std::uint8_t>(digitOf(code[2]) * 16 + digitOf(code[3]));
    }
    const auto request = frame({EXP_CMD_LOGIN, c1, c2, kAccessCodeFixed0, kAccessCodeFixed1});
    const Answer answer = exchange(request, 3);
    if (!answer.header) {
        showStatus(wavrek_text::kNoRespond);
        return false;
    }
    if (!answer.complete) {
        showStatus(wavrek_text::kLinkConnection);
        return false;
    }
    // A damaged answer is refused without a word: its status byte cannot be trusted (a wrong-code box on
    // a garbled byte would empty the code box).
    if (!answer.checksumOk) return false;
    if (accepted(answer.status())) {
        if (!c.codeStored.exchange(true) && !defaultCode)
            m_services.view.storeCode(static_cast<std::uint16_t>(c1 + c2 * 256));
        return true;
    }
    showStatus(wavrek_text::kLinkConnection);
    if (StatusNibble(answer.status()) == EXP_ST_DENIED) {
        m_services.view.showMessage(text(wavrek_text::kWrongPassword));
        m_services.view.emptyCodeBox();
        c.codeStored = false;
    }
    return false;
}

bool AnalyzerRadio::ReadChannel() {
    if (!m_services.controls.polling) return false;
    const auto request = frame({EXP_CMD_READ_ROM, kChannelAddress >> 8, kChannelAddress & 0xFF, 1});
    const Answer answer = exchange(request, 4);
    if (!answer.checksumOk || !accepted(answer.status())) return false;
    m_currentChannel = channelOfCode(answer.bytes[3]);
    return true;
}

bool AnalyzerRadio::waitForWindowToTakeSamples() {
    return m_services.samples.waitUntilTaken(m_stop);
}

bool AnalyzerRadio::SelectChannel(int n) {
    AnalyzerControls& c = m_services.controls;
    if (n < 1 || n > kAnalyzerChannels || !c.polling) return false;
    if (!c.channel(n)) {
        m_services.view.setLegend(n, false);
        return false;
    }
    if (m_homeChannel == kNoChannel) {
        if (!ReadChannel()) {
            // Polling switched off meanwhile ended the reading; nothing failed.
            if (c.polling) m_services.view.showMessage(text(wavrek_text::kCannotReadChannel));
            return false;
        }
        m_homeChannel = m_currentChannel;
    }
    m_services.view.setLegend(n, true);
    if (m_currentChannel == n) {
        if (!waitForWindowToTakeSamples()) return false;
        m_services.view.restartTrace();
        return true;
    }
    // The buffer holds one channel's samples: those of the last channel go to the window first, or they
    // would be drawn and logged as this one's.
    if (!waitForWindowToTakeSamples()) return false;
    m_currentChannel = kNoChannel;
    showStatus(wavrek_text::kChannelSelection);
    const auto code = static_cast<std::uint8_t>(channelCode(n));
    const auto request = frame({EXP_CMD_WRITE_ROM, kChannelAddress >> 8, kChannelAddress & 0xFF, code});
    const Answer answer = exchange(request, 3);
    // The port never hands on an answer owed to an earlier request: this one is the switch's own.
    if (!answer.checksumOk || !accepted(answer.status())) return false;
    m_currentChannel = n;
    m_services.clock.sleep(kChannelSettleMs);
    clearStatus();
    return true;
}

bool AnalyzerRadio::ReadRSSI(int n) {
    if (!m_services.controls.polling) return false;
    static constexpr std::uint8_t kRequest[] = {
        LINK_HDR_EXPANDER,
        0x03,
        EXP_CMD_READ_RAM,
        kRssiAddress >> 8,
        kRssiAddress & 0xFF,
        0x01,
        LINK_HDR_EXPANDER ^ 0x03 ^ EXP_CMD_READ_RAM ^ (kRssiAddress >> 8) ^ (kRssiAddress & 0xFF) ^ 0x01};
    const Answer answer = exchange(kRequest, 4);
    if (!answer.complete) return false;
    if (answer.status() != EXP_ST_OK) {
        showStatus(wavrek_text::kDeviceBusy);
        if (answer.status() == 0x28) m_relogin = true;
        return false;
    }
    if (!answer.checksumOk) {
        showStatus(wavrek_text::kRssiReadError);
        return false;
    }
    clearStatus();
    const auto elapsed = static_cast<std::int32_t>(m_services.clock.now() - m_periodStart);
    m_services.samples.append(n, m_period, {answer.bytes[3], elapsed});
    return true;
}

void AnalyzerRadio::RestoreChannel() {
    if (m_homeChannel == kNoChannel || m_homeChannel == m_currentChannel || !m_port.isOpen()) return;
    const auto code = static_cast<std::uint8_t>(channelCode(m_homeChannel));
    const auto request = frame({EXP_CMD_WRITE_ROM, kChannelAddress >> 8, kChannelAddress & 0xFF, code});
    m_port.write(request);
    // Closing the port discards what is still queued, and the port is usually closed next: give the
    // frame its time on the line first.
    m_services.clock.sleep(kRestoreLineMs);
    m_homeChannel = kNoChannel;
}

}  // namespace vessari
