// The expander serial link: frames, retries and the link's messages.
#include "core/link/ccom_port.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/code_page.h"

namespace vessari {
namespace {

constexpr std::uint32_t kBaudRate = 57600;
constexpr std::uint32_t kBadHeaderPauseMs = 10;
constexpr std::uint32_t kBusyWaitShortMs = 100;  // device modes 0 and 2
constexpr std::uint32_t kBusyWaitLongMs = 400;   // the other modes
// A wait between tries asks the wait hook at least this often.
constexpr std::uint32_t kWaitSliceMs = SerialPort::kWaitSliceMs;
// The link's read and write time-outs.
constexpr SerialPort::Timeouts kLinkTimeouts{};
constexpr std::uint32_t kAnswerStartBytes = 3;  // header, N and status: read before the rest
// How long a transaction waits for an answer to begin: what a silent device costs it.
constexpr std::uint32_t kAnswerTimeMs =
    kLinkTimeouts.readPerByte * kAnswerStartBytes + kLinkTimeouts.readConstant;

const std::function<bool()> kNoWaitHook;

constexpr const char* kOpenCaption = "Error";
constexpr const char* kLinkCaption = "Link error";

std::uint32_t busyWait(int deviceMode) {
    return deviceMode == 0 || deviceMode == 2 ? kBusyWaitShortMs : kBusyWaitLongMs;
}

}  // namespace

CComPort::CComPort(Clock& clock, MessageService& messages, const ProgramSettings& settings,
                   MonitorState& monitor, SerialDevices& devices)
    : m_clock(clock), m_messages(messages), m_settings(settings), m_monitor(monitor), m_port(clock, devices) {
    // An answer that comes after its try gave up is counted, never read as the next request's.
    m_port.setAnswerFraming(ExpanderAnswerFraming());
}

int CComPort::Open() {
    return Open(m_messages);
}

int CComPort::Open(MessageService& messages) {
    std::string portName;
    SerialPort::OpenResult opened;
    std::string reason;  // the system's cause, added to each message
    {
        std::lock_guard lock(m_mutex);
        if (m_open) return kOpenOk;
        Close();
        const std::string path =
            serialDevicePath(std::string(fieldText(m_settings.PortPath, sizeof m_settings.PortPath)));
        portName = fieldText(m_settings.PortName, sizeof m_settings.PortName);
        SerialPort::LineSettings line;
        line.baud = kBaudRate;
        line.rtsCts = SettingsFlags::RtsCts::test(m_settings.Flags);
        opened = m_port.open(path, line);
        if (opened == SerialPort::OpenResult::Ok) {
            m_port.setTimeouts(kLinkTimeouts);
            m_open = true;
            return kOpenOk;
        }
        // Built in two steps: GCC 12 warns falsely on "\n" + the reason.
        reason = '\n';
        reason += m_port.openFailureReason();
    }
    switch (opened) {
        case SerialPort::OpenResult::OpenFailed:
            messages.show(
                "Can't find " + portName + "!\nThe resource might be used by another program." + reason,
                kOpenCaption, MsgIcon::Error);
            return kOpenFailed;
        case SerialPort::OpenResult::GetStateFailed:
            messages.show("COM - port configurating error!" + reason, kOpenCaption, MsgIcon::Error);
            return kOpenGetStateFailed;
        default:
            messages.show("COM - port configurating error!" + reason, kOpenCaption, MsgIcon::Error);
            return kOpenSetStateFailed;
    }
}

int CComPort::Close() {
    std::lock_guard lock(m_mutex);
    m_port.close();
    m_open = false;
    return 0;
}

void CComPort::NoteLoginRefused() {
    std::lock_guard lock(m_mutex);
    m_loginRefusedAt = m_clock.now();
}

std::optional<std::uint64_t> CComPort::LastLoginRefusal() const {
    std::lock_guard lock(m_mutex);
    return m_loginRefusedAt;
}

void CComPort::SetWaitHook(std::function<bool()> hook) {
    if (!hook) {
        m_waitHookOwner = std::thread::id{};
        m_waitHook = nullptr;
        return;
    }
    m_waitHook = std::move(hook);
    m_waitHookOwner = std::this_thread::get_id();
}

const std::function<bool()>& CComPort::waitHookHere() const {
    return m_waitHookOwner.load() == std::this_thread::get_id() ? m_waitHook : kNoWaitHook;
}

bool CComPort::waitBetweenTries(std::uint32_t ms) {
    const std::function<bool()>& hook = waitHookHere();
    if (!hook) {
        m_clock.sleep(ms);
        return true;
    }
    const std::uint64_t end = m_clock.now() + ms;
    for (std::uint64_t now = m_clock.now(); now < end; now = m_clock.now()) {
        m_clock.sleep(static_cast<std::uint32_t>(std::min<std::uint64_t>(end - now, kWaitSliceMs)));
        if (!hook()) return false;
    }
    return true;
}

bool CComPort::IsOpen() const {
    std::lock_guard lock(m_mutex);
    return m_open;
}

void CComPort::MarkClosed() {
    std::lock_guard lock(m_mutex);
    m_open = false;
}

int CComPort::Transact(std::span<const std::uint8_t> data, std::span<std::uint8_t> out, int expected,
                       int& received, std::uint8_t header, SerialPort::Try attempt, LineWait lineWait) {
    std::lock_guard lock(m_mutex);
    return transactLocked(data, out, expected, received, header, attempt, lineWait);
}

int CComPort::TransactDefault(std::span<const std::uint8_t> data, std::span<std::uint8_t> out, int expected,
                              int& received, SerialPort::Try attempt, LineWait lineWait) {
    return Transact(data, out, expected, received, LINK_HDR_EXPANDER, attempt, lineWait);
}

int CComPort::transactLocked(std::span<const std::uint8_t> data, std::span<std::uint8_t> out, int expected,
                             int& received, std::uint8_t header, SerialPort::Try attempt, LineWait lineWait) {
    const int result = frameLocked(data, out, expected, received, header, attempt, lineWait);
    // A sound answer of a form this request's answer never has is another request's: the count is off. The
    // form is the link's; the length the caller expects is this transaction's own.
    if (result == kTransactOk &&
        (!ExpanderAnswerInForm(std::span(m_send.data(), data.size() + 3),
                               std::span(m_receive.data(), static_cast<std::size_t>(received) + 3)) ||
         !AnswerInStep(result, received, expected, m_receive[2])))
        m_port.refuseAnswer();
    // An unplugged adapter: the device is let go (a replugged one gets its old name back only then), and
    // the next Open, the monitoring's too, says why it is gone.
    if (result != kTransactOk && m_port.lineLost()) {
        m_port.close();
        m_open = false;
    }
    return result;
}

bool AnswerInStep(int result, int received, int expected, std::uint8_t status) {
    return result == kTransactOk && (received == expected || StatusNibble(status) != EXP_ST_OK);
}

int CheckLinkAnswerHeader(std::span<const std::uint8_t> start, std::uint8_t header) {
    if (start.size() < 3) return kTransactNoAnswer;
    if (start[0] != SwapNibbles(header) || start[1] > kMaxAnswerN) return kTransactBadHeader;
    return kTransactOk;
}

int CheckLinkAnswer(std::span<const std::uint8_t> frame, std::uint8_t header) {
    if (const int start = CheckLinkAnswerHeader(frame, header); start != kTransactOk) return start;
    const std::size_t count = frame[1] + 1u;  // status and data bytes
    if (frame.size() < count + 3) return kTransactShort;
    if (frame[count + 2] != XorChecksum(frame.data(), count + 2)) return kTransactBadChecksum;
    return kTransactOk;
}

std::function<bool()> CComPort::lineWaitHook(LineWait lineWait) {
    const std::function<bool()>& hook = waitHookHere();
    // The hook's stop is noted: the request then never went out, for the user's sake, not the device's.
    const auto ask = [this, &hook] {
        if (!hook || hook()) return true;
        m_lineWaitStopped = true;
        return false;
    };
    if (lineWait == LineWait::UntilSettled) return hook ? std::function<bool()>(ask) : hook;
    // Asked after each slice of the wait: it ends at the first one that reaches the answer's time-out.
    return [this, ask, start = m_clock.now()] { return m_clock.now() - start < kAnswerTimeMs && ask(); };
}

int CComPort::frameLocked(std::span<const std::uint8_t> data, std::span<std::uint8_t> out, int expected,
                          int& received, std::uint8_t header, SerialPort::Try attempt, LineWait lineWait) {
    m_lineWaitStopped = false;
    const std::size_t n = data.size();
    if (n < 1 || n > kMaxRequestData) return kTransactNoAnswer;
    m_port.discardLeftovers();

    std::memset(m_send.data(), 0, 4);
    std::memset(m_receive.data(), 0, 4);
    m_send[0] = header;
    m_send[1] = static_cast<std::uint8_t>(n - 1);
    std::copy(data.begin(), data.end(), m_send.begin() + 2);
    m_send[n + 2] = XorChecksum(m_send.data(), n + 2);
    // Answers owed to another request are waited for first (or, given up, the request is not sent); the wait
    // hook keeps a window live meanwhile.
    if (m_port.write(std::span(m_send.data(), n + 3), attempt, lineWaitHook(lineWait)) != n + 3)
        return kTransactNoAnswer;

    if (m_port.read(std::span(m_receive.data(), 3)) < 3) return kTransactNoAnswer;
    if (CheckLinkAnswerHeader(std::span(m_receive.data(), 3), header) == kTransactBadHeader) {
        m_clock.sleep(kBadHeaderPauseMs);
        return kTransactBadHeader;
    }
    const std::size_t count = m_receive[1] + 1u;  // status and data bytes
    const std::size_t got = m_port.read(std::span(m_receive.data() + 3, count));
    if (const int checked = CheckLinkAnswer(std::span(m_receive.data(), 3 + got), header);
        checked != kTransactOk)
        return checked;

    const std::size_t copy = std::min({static_cast<std::size_t>(std::max(expected, 0)), count, out.size()});
    std::copy_n(m_receive.begin() + 2, copy, out.begin());
    received = static_cast<int>(count);
    return kTransactOk;
}

int CComPort::Exchange(int tries, std::span<const std::uint8_t> data, std::span<std::uint8_t> out,
                       int expected, std::uint32_t delayMs, std::uint8_t header) {
    if (tries <= 0) {
        showLinkError("No response from device!");
        return kLinkNoResponse;
    }
    ExchangeOutcome outcome;
    {
        std::lock_guard lock(m_mutex);
        outcome = exchangeLocked(tries, data, out, expected, delayMs, header);
    }
    return reportExchange(outcome);
}

int CComPort::ExchangeDefault(int tries, std::span<const std::uint8_t> data, std::span<std::uint8_t> out,
                              int expected, std::uint32_t delayMs) {
    return Exchange(tries, data, out, expected, delayMs, LINK_HDR_EXPANDER);
}

// Every try sends the same frame: an answer to any of them is this request's. What is still owed when the
// exchange ends is waited for before another request goes out (the port counts the answers).
CComPort::ExchangeOutcome CComPort::exchangeLocked(int tries, std::span<const std::uint8_t> data,
                                                   std::span<std::uint8_t> out, int expected,
                                                   std::uint32_t delayMs, std::uint8_t header) {
    ExchangeOutcome outcome;
    std::array<std::uint8_t, kLinkBufferSize> answer{};
    for (int i = 0; i < tries; ++i) {
        int received = 0;
        const auto attempt = i == 0 ? SerialPort::Try::First : SerialPort::Try::Again;
        const int result = transactLocked(data, answer, expected, received, header, attempt);
        if (m_lineWaitStopped) {
            outcome.cancelled = true;  // the wait for the line was ended before this try went out
            break;
        }
        // An accepted answer that is not the one asked for is never a success.
        outcome.transactionFailed = !AnswerInStep(result, received, expected, answer[0]);
        std::uint32_t wait = delayMs;
        if (!outcome.transactionFailed) {
            outcome.status = answer[0];
            const std::uint8_t nibble = StatusNibble(outcome.status);
            if (received == expected) {
                m_monitor.DeviceMode = StatusDeviceMode(outcome.status);
                if (nibble == EXP_ST_OK || nibble == EXP_ST_DENIED) {
                    std::copy_n(answer.begin(), std::min(static_cast<std::size_t>(expected), out.size()),
                                out.begin());
                    return outcome;
                }
            }
            if (nibble == EXP_ST_BUSY) wait = busyWait(m_monitor.DeviceMode.load());
        }
        // The wait after the last try is heard too: the user's Cancel before the failure is shown wins.
        if (!waitBetweenTries(wait)) {
            outcome.cancelled = true;
            break;
        }
    }
    return outcome;
}

int CComPort::reportExchange(const ExchangeOutcome& outcome) {
    // Whatever the tries had seen, the user ended them: no fault of the device is reported.
    if (outcome.cancelled) return kLinkCancelled;
    if (outcome.transactionFailed) {
        showLinkError("No response from device!");
        return kLinkNoResponse;
    }
    switch (StatusNibble(outcome.status)) {
        case EXP_ST_OK:
            return kLinkOk;
        case EXP_ST_CHECKSUM:
            showLinkError("Checksum error!");
            return kLinkChecksum;
        case EXP_ST_LOGIN_PAUSE:
            showLinkError("Pause between system entry attempts is not over yet (8 sec)!");
            return kLinkLoginPause;
        case EXP_ST_DENIED:
            showLinkError("Wrong access password (or operation parameters)!");
            return kLinkDenied;
        case EXP_ST_BUSY:
            showLinkError("Device is busy. Repeat request later!");
            return kLinkBusy;
        default:
            break;
    }
    char text[96];
    std::snprintf(text, sizeof text,
                  "Program error ''Device responded: %#.2x (together with the title and CS)''",
                  outcome.status);
    showLinkError(text, MsgIcon::None);
    return kLinkOtherStatus;
}

void CComPort::showLinkError(const char* text, MsgIcon icon) {
    m_messages.show(text, kLinkCaption, icon);
}

}  // namespace vessari
