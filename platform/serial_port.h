// A serial port over POSIX termios with the read and write time-outs of the expander link.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/answer_ledger.h"
#include "platform/clock.h"
#include "platform/serial_devices.h"
#include "platform/serial_open_reason.h"

namespace vessari {

class VirtualClock;

// The device path of a port name: "COMn" is /dev/ttyS(n-1), an absolute path stays as it is,
// any other name is a device under /dev.
std::string serialDevicePath(const std::string& name);

class SerialPort {
public:
    enum class OpenResult { Ok, OpenFailed, GetStateFailed, SetStateFailed };

    struct LineSettings {
        std::uint32_t baud = 57600;
        bool rtsCts = false;  // CTS flow control with RTS on; otherwise both off
        bool rtsOn = false;   // RTS on without flow control (the service utilities' ports)
    };

    // Milliseconds; a read ends when the gap between two bytes passes `readInterval` or when
    // `readPerByte` x count + `readConstant` have gone by; a write gets the same kind of total.
    struct Timeouts {
        std::uint32_t readInterval = 80;
        std::uint32_t readPerByte = 1;
        std::uint32_t readConstant = 80;
        std::uint32_t writePerByte = 1;
        std::uint32_t writeConstant = 80;
    };

    // A virtual clock gets the line time of every byte sent and received. Before a read, and before
    // queued bytes are looked at, its peers settle and the bytes they have written are let arrive;
    // a read's time-outs then pass on the virtual clock, without real waiting.
    explicit SerialPort(Clock& clock, SerialDevices& devices = systemSerialDevices());
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens an existing device exclusively (a second open of it fails while this one holds it),
    // 8N1 without parity at the given speed, DTR off, and discards whatever was queued.
    OpenResult open(const std::string& path, const LineSettings& settings);
    // Why the last open failed: the error of its failing step (another holder of the device reads as
    // EBUSY), and the device's group when access was refused.
    const SerialOpenFailure& openFailure() const { return m_failure; }
    // That cause as the line the programs add to their open message.
    std::string openFailureReason(ReasonLanguage language = ReasonLanguage::English) const {
        return serialOpenReason(m_failure, language);
    }
    // Discards pending input and output and closes; harmless when closed.
    void close();
    bool isOpen() const;
    // The other end hung up since the open (an adapter unplugged, a pty's master closed): reads end as a
    // silent line does, without an answer, and writes fail.
    bool lineLost() const;

    void setTimeouts(const Timeouts& timeouts);

    // With read-ahead a read takes from the line all it holds at once, not only what was asked; the rest
    // is kept here for the next reads (with the read time-outs unchanged) and counts as queued input, so
    // purge and close drop it with the rest. For links that read answers in small pieces.
    void setReadAhead(bool on);

    // The device's answers are counted from now on (answer_ledger.h): every write is then a request that
    // owes one answer, and every byte taken from the line, read or dropped, is counted against the debt;
    // the bytes of an answer that pays an earlier exchange's debt never reach a read. A request goes out at
    // once when nothing is owed, when what is owed is this exchange's own (a try of the same request), or
    // when the line has stayed silent since what is owed went out (a silent device costs nothing). Otherwise
    // the write first waits for the answers owed: until each is paid, or found never answered (its limit
    // passed with the line silent, counted from when the device could begin on it), or, when the line is out
    // of step, until it has been quiet for the framing's limit since the last request and the last byte. So
    // an answer within the limit of the device getting to its request is never read as another request's,
    // however many queue before it. The whole wait is bounded: each answer owed adds at most a limit, and a
    // line that never falls quiet is given up kQuietLimitMs after the last answer owed could have begun. The
    // count survives a close and an open of the same device, since a late answer does too; another device
    // starts afresh.
    void setAnswerFraming(AnswerFraming framing);
    // The reader found that the answer it was handed cannot be its request's (a length or form that answer
    // never has): the count of answers is off. The line is taken out of step, so the next request
    // waits, as after a cut, until the line has fallen quiet.
    void refuseAnswer();
    // A line that never falls quiet after the limit is given up after this.
    static constexpr std::uint32_t kQuietLimitMs = 1000;
    // The most a wait before a request goes without asking `keepWaiting`.
    static constexpr std::uint32_t kWaitSliceMs = 50;

    // Bytes waiting in the input queue or not yet sent from the output queue.
    bool hasQueuedBytes();
    void purge();
    // Before a new request: drops whatever an earlier exchange left (input after or instead of its
    // answer, output not sent yet). Unlike hasQueuedBytes() and purge(), one call on a real line.
    void discardLeftovers();

    // Returns the number of bytes written or read (fewer on a time-out or a closed port). A write on a port
    // whose answers are counted may first wait, as above; `keepWaiting` is then asked between slices of that
    // wait (the port is not held meanwhile, so it may run a window's queue), and false abandons the write
    // unsent (0 bytes).
    // `Try::Again` sends the same request as the last write once more: an answer to either is this one's.
    enum class Try { First, Again };
    std::size_t write(std::span<const std::uint8_t> bytes, Try attempt = Try::First,
                      const std::function<bool()>& keepWaiting = {});
    std::size_t read(std::span<std::uint8_t> bytes);

private:
    std::size_t readLocked(std::span<std::uint8_t> bytes);
    std::size_t writeLocked(std::span<const std::uint8_t> bytes);
    // One step of the wait before a request may go out; true once it may.
    bool settleStepLocked();
    // Takes what comes within `ms` (ending soon after bytes came), through the ledger.
    void takeForLocked(std::uint32_t ms);
    // Takes what is queued now, through the ledger, without waiting.
    void drainInputLocked();
    OpenResult failOpen(OpenResult result, const std::string& path, int error);
    void closeLocked();
    void purgeLocked();
    std::size_t readReal(std::span<std::uint8_t> bytes, std::size_t done, bool waitFirst);
    std::size_t readVirtual(std::span<std::uint8_t> bytes, std::size_t done);
    // One read of the line: into the read-ahead buffer when it is on (which must then be empty), else
    // straight into `direct`. Returns what the line gave, as ::read does; `kept` is what of it is left for
    // the reader once the answers of other exchanges are taken out.
    ssize_t readLine(std::span<std::uint8_t> direct, std::size_t& kept);
    // Moves kept bytes into `bytes`; returns how many.
    std::size_t takeAhead(std::span<std::uint8_t> bytes);
    std::size_t inputQueued() const;
    // Under a virtual clock: the peers settle and what they have written reaches this side.
    void awaitPeer();
    // Under a virtual clock: what the peers have written so far reaches this side (they are not asked to
    // settle first).
    void awaitArrival();
    // Reads away what is queued, without the ledger; true when there was something.
    bool dropInputLocked();

    Clock& m_clock;
    VirtualClock* m_virtualClock = nullptr;
    SerialDevices& m_devices;
    SerialOpenFailure m_failure;
    bool m_lineLost = false;
    mutable std::mutex m_mutex;
    int m_fd = -1;
    std::string m_path;
    std::uint32_t m_baud = 57600;
    Timeouts m_timeouts;
    bool m_readAhead = false;
    std::array<std::uint8_t, 256> m_ahead{};
    std::size_t m_aheadBegin = 0;
    std::size_t m_aheadEnd = 0;
    // A request went out and nothing has been read since: its answer is not on the line yet, so a read
    // waits for the line before it reads.
    bool m_answerDue = false;
    std::uint64_t m_taken = 0;           // bytes of the line read or discarded here (virtual clock only)
    std::uint64_t m_lineGeneration = 0;  // which line at m_path they were counted on (virtual clock only)
    AnswerLedger m_ledger;
    std::string m_ledgerPath;                 // the device the ledger counts for
    std::vector<std::uint8_t> m_lastRequest;  // the last bytes written
};

}  // namespace vessari
