// The serial link to an expander: open, close, one framed transaction, and exchanges with retries.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "core/files/program_settings.h"
#include "core/link/link_protocol.h"
#include "core/model/monitor_state.h"
#include "platform/clock.h"
#include "platform/message_service.h"
#include "platform/serial_port.h"

namespace vessari {

// Results of CComPort::Open.
constexpr int kOpenOk = 0;
constexpr int kOpenFailed = 1;
constexpr int kOpenGetStateFailed = 2;
constexpr int kOpenSetStateFailed = 3;

// Results of CComPort::Transact.
constexpr int kTransactOk = 0;
constexpr int kTransactNoAnswer = 1;  // also a request that no frame can carry: nothing is sent
constexpr int kTransactBadHeader = 2;
constexpr int kTransactShort = 4;
constexpr int kTransactBadChecksum = 5;

// Checks the first three bytes of an answer before the rest is read: the request's header with its
// nibbles swapped and N at most 0x40 (kTransactBadHeader otherwise); fewer than three bytes give
// kTransactNoAnswer.
int CheckLinkAnswerHeader(std::span<const std::uint8_t> start, std::uint8_t header);

// Checks a whole answer frame: the header as above, then the status and N data bytes and the XOR checksum
// of all before it. A frame that ends before its checksum is kTransactShort, never an answer. (Two answers
// spliced at a cut never get here whole: the port holds back the last byte of a splice.)
int CheckLinkAnswer(std::span<const std::uint8_t> frame, std::uint8_t header);

// A transaction got the answer to its own request: a good frame and, when its status accepts, exactly the
// bytes asked for (a status alone, busy or refused, is an answer too). Otherwise the device may still
// answer the request, or what came was an earlier request's answer.
bool AnswerInStep(int result, int received, int expected, std::uint8_t status);

// Results of CComPort::Exchange, each after its own message box.
constexpr int kLinkOk = 0;
constexpr int kLinkNoResponse = 1;
constexpr int kLinkChecksum = 2;
constexpr int kLinkLoginPause = 3;
constexpr int kLinkDenied = 4;
constexpr int kLinkBusy = 5;
constexpr int kLinkOtherStatus = 6;
// Ended by the wait hook (the user's Cancel), without a message: the device did nothing wrong.
constexpr int kLinkCancelled = 7;

// How long a transaction's request may wait for the answers owed to another request before it goes out.
enum class LineWait {
    // Until they are paid or can no longer come (serial_port.h): retries and programming rely on it.
    UntilSettled,
    // No longer than the transaction would then wait for its own answer: a caller that sends one attempt and
    // only counts failures (the monitoring's polls) gets no answer, the request unsent, as from a silent
    // device, and a line out of step after a cut falls quiet and settles meanwhile.
    AnswerTime,
};

// What every caller passes to Exchange.
constexpr int kExchangeTries = 10;
constexpr std::uint32_t kExchangeDelayMs = 20;

// The one link object of a program (the program's g_ComPort). Safe to use from the GUI thread and
// the monitoring worker: an exchange holds the link from its first to its last try, and message
// boxes are shown after the link is let go. The busy flag of the engine still decides who talks.
class CComPort {
public:
    // Port path, port name and the RTS/CTS flag come from `settings` at each real open;
    // `DeviceMode` lives in `monitor`.
    CComPort(Clock& clock, MessageService& messages, const ProgramSettings& settings, MonitorState& monitor,
             SerialDevices& devices = systemSerialDevices());

    int Open();
    // The same, with its failure shown through `messages` (the monitoring worker's, which gives up a
    // pending box when the worker stops).
    int Open(MessageService& messages);
    int Close();
    bool IsOpen() const;
    // Clears the open flag without closing, so that the next Open switches to the port the
    // settings name now (the settings sheet's OK).
    void MarkClosed();

    // One frame out, one answer in. Copies at most `expected` answer bytes (status first) and never
    // more than the answer holds; `received` := N + 1. `Try::Again` repeats the last request (a poll
    // until the device answers): an answer to an earlier one of them is as good. An answer owed to
    // another request is never taken (serial_port.h); `lineWait` says how long the request waits for it.
    int Transact(std::span<const std::uint8_t> data, std::span<std::uint8_t> out, int expected, int& received,
                 std::uint8_t header, SerialPort::Try attempt = SerialPort::Try::First,
                 LineWait lineWait = LineWait::UntilSettled);
    int TransactDefault(std::span<const std::uint8_t> data, std::span<std::uint8_t> out, int expected,
                        int& received, SerialPort::Try attempt = SerialPort::Try::First,
                        LineWait lineWait = LineWait::UntilSettled);

    // Transactions until the answer is accepted or refused, with the waits of the status table;
    // every failure is shown once. Ended by the wait hook, the wait after the last try included:
    // kLinkCancelled, nothing shown.
    int Exchange(int tries, std::span<const std::uint8_t> data, std::span<std::uint8_t> out, int expected,
                 std::uint32_t delayMs, std::uint8_t header);
    int ExchangeDefault(int tries, std::span<const std::uint8_t> data, std::span<std::uint8_t> out,
                        int expected, std::uint32_t delayMs);

    int DeviceMode() const { return m_monitor.DeviceMode.load(); }

    // Holds the link for a series of transactions (a monitoring step); exchanges of other threads wait
    // until it is let go. Open, Close and the transactions may be called while it is held.
    std::unique_lock<std::recursive_mutex> LockLink() const { return std::unique_lock(m_mutex); }

    // What the link's waits do meanwhile on the thread that sets it (the engine runs its window's queue):
    // asked between the slices of every wait of a transaction or an exchange, the wait for answers owed to
    // another request and the wait after the last try included; false (Cancel) ends that wait, and an
    // exchange then ends its tries as cancelled (kLinkCancelled, no message). Other threads (the monitoring
    // worker) never run it. Empty clears it.
    void SetWaitHook(std::function<bool()> hook);
    // Sets the hook for a scope and clears it after.
    class WaitHookScope {
    public:
        WaitHookScope(CComPort& port, std::function<bool()> hook) : m_port(port) {
            m_port.SetWaitHook(std::move(hook));
        }
        ~WaitHookScope() { m_port.SetWaitHook({}); }
        WaitHookScope(const WaitHookScope&) = delete;
        WaitHookScope& operator=(const WaitHookScope&) = delete;

    private:
        CComPort& m_port;
    };

    // The expander refused a login for its code now: it starts its login pause (expander_session.h).
    void NoteLoginRefused();
    // When it last did, on the clock; nothing when it never did.
    std::optional<std::uint64_t> LastLoginRefusal() const;

    Clock& clock() { return m_clock; }
    MessageService& messages() { return m_messages; }

private:
    struct ExchangeOutcome {
        bool transactionFailed = true;
        bool cancelled = false;  // the wait hook ended the tries
        std::uint8_t status = 0;
    };

    int transactLocked(std::span<const std::uint8_t> data, std::span<std::uint8_t> out, int expected,
                       int& received, std::uint8_t header, SerialPort::Try attempt,
                       LineWait lineWait = LineWait::UntilSettled);
    int frameLocked(std::span<const std::uint8_t> data, std::span<std::uint8_t> out, int expected,
                    int& received, std::uint8_t header, SerialPort::Try attempt, LineWait lineWait);
    // What the request's wait for the line asks between its slices: the hook set on this thread, and with
    // LineWait::AnswerTime whether the wait is still within the answer's time-out.
    // Notes in m_lineWaitStopped (cleared by each transaction) whether the hook ended the wait.
    std::function<bool()> lineWaitHook(LineWait lineWait);
    ExchangeOutcome exchangeLocked(int tries, std::span<const std::uint8_t> data, std::span<std::uint8_t> out,
                                   int expected, std::uint32_t delayMs, std::uint8_t header);
    int reportExchange(const ExchangeOutcome& outcome);
    // The hook set on this thread, or an empty one.
    const std::function<bool()>& waitHookHere() const;
    // Waits between tries, asking the hook after every slice; false when it ended the wait.
    bool waitBetweenTries(std::uint32_t ms);
    void showLinkError(const char* text, MsgIcon icon = MsgIcon::Error);

    Clock& m_clock;
    MessageService& m_messages;
    const ProgramSettings& m_settings;
    MonitorState& m_monitor;
    SerialPort m_port;
    mutable std::recursive_mutex m_mutex;
    bool m_open = false;
    std::optional<std::uint64_t> m_loginRefusedAt;
    bool m_lineWaitStopped = false;  // the last transaction's wait for the line was ended by the hook
    // Touched only by the thread that set it; others see from the owner that it is not theirs.
    std::function<bool()> m_waitHook;
    std::atomic<std::thread::id> m_waitHookOwner{};
    std::array<std::uint8_t, kLinkBufferSize> m_send{};
    std::array<std::uint8_t, kLinkBufferSize> m_receive{};
};

}  // namespace vessari
