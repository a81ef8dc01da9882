// The Events tab's reading of the expander's whole event log ("Select all"), on the GUI thread.
#include <QPushButton>
#include <QTreeWidget>

#include <array>
#include <cstdio>

#include "core/link/expander_session.h"
#include "core/ui/ccancel_dialog.h"
#include "core/ui/pump_dialog_messages.h"
#include "monitor/ui/cevent_page.h"

namespace vessari {
namespace {

constexpr std::uint32_t kTakeOverMs = 200;  // lets a running worker step finish
constexpr std::uint32_t kLogPollPauseMs = 200;
constexpr std::uint32_t kShortPauseMs = 5;
constexpr std::uint32_t kBeforeRecordsMs = 80;
constexpr std::uint32_t kBeforeExitMs = 10;
constexpr std::uint16_t kRomIdentity = 0x6000;
constexpr std::uint16_t kRamClock = 0x0020;
constexpr std::uint16_t kRamNewestIndex = 0x0050;
constexpr std::uint16_t kRomLog = 0x6800;
constexpr int kLogRecords = 256;

// Formats one percentage into a status line. `pattern` holds a single %d, and snprintf cuts any
// text longer than 95 characters.
std::string percentText(const char* pattern, int percent) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, percent);
    return text;
}

}  // namespace

// Exchange and Select all stay disabled for the whole reading, so neither can start a second use
// of the port; OnSelectAll enables them again on every path.
void CEventPage::setControlsIdle(bool idle) {
    m_exchange->setEnabled(idle);
    m_selectAll->setEnabled(idle);
}

// Runs the three steps in order and stops at the first one that returns false. The port is closed
// and linkBusy cleared however the reading ended, but EndSession is sent only when every step
// succeeded.
void CEventPage::OnSelectAll() {
    m_state.linkBusy.set(true);
    m_state.clock().sleep(kTakeOverMs);
    setControlsIdle(false);
    if (connectForLogReading()) {
        std::array<std::uint8_t, 1> newest{};
        m_state.clock().sleep(kShortPauseMs);
        // The newest index is one byte (0 to 255), and readWholeLog reads that record first.
        if (ReadRam(m_state.comPort, kRamNewestIndex, newest) == kLinkOk && readWholeLog(newest[0]))
            finishLogReading();
    }
    m_state.comPort.Close();
    m_state.linkBusy.set(false);
    setControlsIdle(true);
}

bool CEventPage::connectForLogReading() {
    CComPort& port = m_state.comPort;
    if (port.Open() != kOpenOk) return false;
    m_state.monitor.LinkOk = true;
    m_state.setStatusText("All log-files reading. Establish communication: 0%");
    PollOptions poll;
    poll.pauseMs = kLogPollPauseMs;
    // Called between poll attempts with the budget that is left; a negative budget counts as 0.
    // With a budget of 10 and 4 left, used is 6 and the line shows 60%. Pumping messages keeps the
    // window responsive while polling.
    poll.betweenAttempts = [this](int budget) {
        const int used = kPollBudget - std::max(budget, 0);
        m_state.setStatusText(
            percentText("All log-files reading. Establish communication: %d%%", used * 100 / kPollBudget));
        PumpDialogMessages();
        return true;
    };
    if (!PollExpander(port, poll)) return false;

    m_state.setStatusText("All log-files reading. Enter/change access password");
    if (LoginExpander(port, m_state.model().Expanders[0]) != kLinkOk) return false;
    std::array<std::uint8_t, 2> code{};
    if (ReadRom(port, kRomIdentity, code) != kLinkOk) return false;
    {
        std::lock_guard lock(m_state.monitor.mutex);
        // The two identity bytes form a big-endian code, so {0x12, 0x34} gives 0x1234. It is
        // written under the monitor mutex, like the other monitor fields shared with the worker.
        m_state.monitor.ConnectedSystemCode = static_cast<std::uint16_t>(code[0] << 8 | code[1]);
    }
    // The expander clock is set to local time only when SyncTime is on; a failed write ends the
    // reading.
    if (SettingsFlags::SyncTime::test(m_state.settings.Flags)) {
        m_state.clock().sleep(kShortPauseMs);
        const auto bytes = ExpanderClockBytes(m_state.clock().localTime());
        if (WriteRam(port, kRamClock, bytes) != kLinkOk) return false;
    }
    return true;
}

namespace {

// While the whole log is read, the list is redrawn a few times a second rather than after every row, so
// the reading keeps pace with the line; the rows are shown in full whichever way the reading ends.
class ListRefresh {
public:
    // Updates stay off from construction. The destructor turns them back on and scrolls to the
    // bottom, so an early return from readWholeLog still shows the rows.
    ListRefresh(QTreeWidget* list, Clock& clock) : m_list(list), m_clock(clock), m_shownAt(clock.now()) {
        m_list->setUpdatesEnabled(false);
    }
    ~ListRefresh() { show(); }
    ListRefresh(const ListRefresh&) = delete;
    ListRefresh& operator=(const ListRefresh&) = delete;

    // Shows the rows added since the last time when enough time has passed.
    void maybeShow() {
        // The list is redrawn at most once per 200 ms of the shared clock.
        if (m_clock.now() - m_shownAt < kRefreshMs) return;
        show();
        PumpDialogMessages();
        m_list->setUpdatesEnabled(false);
        m_shownAt = m_clock.now();
    }

private:
    static constexpr std::uint64_t kRefreshMs = 200;
    void show() {
        m_list->setUpdatesEnabled(true);
        m_list->scrollToBottom();
    }

    QTreeWidget* m_list;
    Clock& m_clock;
    std::uint64_t m_shownAt;
};

}  // namespace

bool CEventPage::readWholeLog(int newest) {
    ListRefresh refresh(m_list, m_state.clock());
    CCancelDialog cancel(this);
    cancel.Start();
    cancel.setFocus();
    PumpDialogMessages();
    m_state.setStatusText("All log-files reading. Completed: 0%");
    m_state.clock().sleep(kBeforeRecordsMs);
    // Starts at the newest index and wraps: with newest 250, i = 10 reads index 4. Records lie 8
    // bytes apart from kRomLog. A cancel breaks the loop but still returns true, so
    // finishLogReading runs; a failed read returns false at once.
    for (int i = 0; i < kLogRecords; ++i) {
        PumpDialogMessages();
        if (!cancel.IsRunning()) break;
        const int index = (newest + i) % kLogRecords;
        LogEvent record{};
        if (ReadRom(m_state.comPort, static_cast<std::uint16_t>(kRomLog + 8 * index), record) != kLinkOk)
            return false;
        // Empty records are skipped with no dispatch and no percent update.
        if (record[0] == kEmptyEventCode) continue;
        {
            std::lock_guard lock(m_state.monitor.mutex);
            m_state.monitor.LastReadIndex = index;
        }
        m_worker->DispatchEvent(record, index);
        // The percentage peaks at 99 (255 * 100 / 256); finishLogReading then shows 100%.
        m_state.setStatusText(percentText("All log-files reading. Completed: %d%%", i * 100 / kLogRecords));
        refresh.maybeShow();
    }
    m_newestRead = newest;
    return true;
}

void CEventPage::finishLogReading() {
    m_state.setStatusText("All log-files reading. Completed: 100%");
    m_state.clock().sleep(kBeforeExitMs);
    m_state.setStatusText("All log-files reading. Exit");
    if (EndSession(m_state.comPort) != kLinkOk) return;
    m_state.setStatusText("All log-files reading is completed.");
    std::lock_guard lock(m_state.monitor.mutex);
    // After a successful EndSession, the last read index is set back to the newest index,
    // replacing the one left by the last dispatched record.
    m_state.monitor.LastReadIndex = m_newestRead;
}

}  // namespace vessari
