// The monitoring worker: one poll step after another on the expander wired to the PC, keeping its
// session, reading new event records and copying the system's state into MonitorState.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <stop_token>
#include <string>

#include "core/link/ccom_port.h"
#include "core/link/link_busy.h"
#include "core/model/monitor_state.h"
#include "monitor/monitor_inputs.h"
#include "monitor/monitor_page_link.h"
#include "platform/clock.h"

namespace vessari {

// Results of PollSession.
constexpr int kSessionDone = 0;
constexpr int kSessionNoReply = 1;
constexpr int kSessionDenied = 2;  // also a clock write that was not taken
constexpr int kSessionLoginPause = 3;
constexpr int kSessionBusy = 4;

// Results of LoginSession.
constexpr int kLoginDone = 0;
constexpr int kLoginWrongCode = 1;
constexpr int kLoginNoReply = 2;

constexpr std::int32_t kNoRecordRead = 0xFFFF;

class MonitorWorker {
public:
    // `messages` shows the port's open failure; it must give up a pending box once a stop is asked.
    MonitorWorker(CComPort& port, LinkBusy& busy, MonitorState& monitor, Clock& clock, MonitorPageLink& page,
                  MessageService& messages);

    // The tab's copy of the model and settings fields, refreshed on its timer.
    void setInputs(const MonitorInputs& inputs);
    MonitorInputs inputs() const;

    // The exchange switch "Activate data exchange".
    void setExchangeOn(bool on);
    bool exchangeOn() const { return m_exchangeOn; }

    // A stop asked of the thread also cuts the worker's long pauses short.
    void setStopToken(std::stop_token token) { m_stop = std::move(token); }

    void PollStep();
    // Between steps while the exchange is off: waits in real time until it is switched on, a stop is
    // asked, or a short while has passed, so an idle worker does not spin on a virtual clock.
    void WaitWhileIdle(std::stop_token stop);
    int PollSession();
    int LoginSession();
    void EndSession();
    int PollPartitions();
    void MergePartitionStates();
    int PollLinkQuality();

    // The lines of a record to the tab, and a contamination record into the tables; `index` is the
    // record's place in the log (for the event key).
    void DispatchEvent(const LogEvent& record, int index);

private:
    struct Reply {
        int result = kTransactNoAnswer;
        int received = 0;
        std::array<std::uint8_t, kMaxTransferBytes + 2> bytes{};  // status, then the data
        std::uint8_t status() const { return bytes[0]; }
        const std::uint8_t* data() const { return bytes.data() + 1; }
        // Good frame, status 0x8X and exactly the data asked for.
        bool accepted(int count) const;
    };

    void stepExchangeOff();
    void stepBusy();
    void stepPolling(std::unique_lock<std::recursive_mutex>& link);
    // Opens the port with the link let go meanwhile; false when the step must end.
    bool openPort(std::unique_lock<std::recursive_mutex>& link);
    void finishGoodStep();
    void loginStep();
    void setStatus(const std::string& text);

    // One attempt, no retry: a failure only counts towards "No link". So a request waits for the line no
    // longer than for its answer; one that found the line out of step goes unsent and counts as silence.
    Reply transact(std::span<const std::uint8_t> request, int expected,
                   LineWait lineWait = LineWait::AnswerTime);
    Reply readMemory(std::uint8_t command, std::uint16_t address, int count);
    Reply readRam(std::uint16_t address, int count) { return readMemory(EXP_CMD_READ_RAM, address, count); }
    Reply writeClock();
    // 0 for a usable reply, else the PollSession result it stands for.
    static int classify(const Reply& r, int count);
    void takeIdentityBlock(const std::uint8_t* rom);
    int readNextRecord(const MonitorInputs& in);
    void playSound(const LogEvent& record, const MonitorInputs& in);
    void pause(std::uint32_t ms);

    void pollRadioAnswer(const MonitorInputs& in, int n, bool& any);
    void takeRadioAnswer(const std::uint8_t* d, int node, bool dynamic);

    CComPort& m_port;
    LinkBusy& m_busy;
    MonitorState& m_monitor;
    Clock& m_clock;
    MonitorPageLink& m_page;
    MessageService& m_messages;
    std::atomic<bool> m_exchangeOn{false};
    std::mutex m_idleMutex;
    std::condition_variable_any m_idle;
    std::stop_token m_stop;
    mutable std::mutex m_inputsMutex;
    MonitorInputs m_inputs;
};

// The six bytes of an expander's clock (RAM 0x0020) for a PC time: year - 2000, month - 1, day - 1, hour,
// minute, second.
std::array<std::uint8_t, 6> ExpanderClockBytes(const CalendarTime& t);

// The thread function: for ever (until a stop is asked) a 1 ms pause and one poll step.
void MonitorThreadProc(std::stop_token stop, MonitorWorker& worker);

}  // namespace vessari
