// The programming engine's request, its dispatcher with the endings, success messages and marks, and what
// runners show.
#include "core/programming/cprogram_dialog.h"

#include <algorithm>
#include <cstdio>

namespace vessari {

namespace {

constexpr const char* kSuccessCaption = "Operation success";
// Waits this long or longer keep the window live, pumping it every slice.
constexpr std::uint32_t kPumpedWaitMs = 120;
constexpr std::uint32_t kWaitSliceMs = 50;

// Where a request goes: a runner, nowhere (Cancel at once), or the removal of no device, which only
// shows its message.
struct Route {
    enum class Kind { Runner, EndAtOnce, RemoveNothing };
    Kind kind = Kind::EndAtOnce;
    ProgramRunner runner = ProgramRunner::ProgramExpander;
};

Route runner(ProgramRunner r) {
    return {Route::Kind::Runner, r};
}
const Route kEndAtOnce{};

// Operations whose caller reads m_bFailed.
bool reportsFailedFlag(int operation) {
    return operation == PROG_OP_POWER_CONTROL || operation == PROG_OP_LEVELS_MODE ||
           operation == PROG_OP_RESTART;
}

Route selectRoute(const CProgramDialog& d) {
    if (!d.m_pModel || d.m_nExpander < 0 || d.m_nExpander >= kNodeCount) return kEndAtOnce;
    const bool onNode = d.m_nParam == 0;
    const bool router = d.m_nExpander >= kExpanderCount;
    // Child devices hang on expanders only, in slots 1..63.
    const bool deviceValid = !router && d.m_nParam >= 1 && d.m_nParam < kDeviceSlots;
    const auto onDevice = [&](ProgramRunner r) { return deviceValid ? runner(r) : kEndAtOnce; };

    switch (d.m_nOperation) {
        case PROG_OP_PROGRAM:
            if (onNode) return runner(router ? ProgramRunner::ProgramRouter : ProgramRunner::ProgramExpander);
            return onDevice(ProgramRunner::ProgramRadioDevice);
        case PROG_OP_REMOVE:
            if (onNode) return {Route::Kind::RemoveNothing, ProgramRunner::RemoveRadioDevice};
            return onDevice(ProgramRunner::RemoveRadioDevice);
        case PROG_OP_CLEAR:
            return runner(ProgramRunner::ClearExpander);
        case PROG_OP_PARTITION:
            return runner(ProgramRunner::SendPartitionCommand);
        case PROG_OP_POWER_CONTROL:
        case PROG_OP_LEVELS_MODE:
            return runner(ProgramRunner::SendModeCommand);
        case PROG_OP_RESTART:
            return runner(ProgramRunner::RestartExpander);
        case PROG_OP_REMOTE_CONTROL:
            return onNode ? kEndAtOnce : onDevice(ProgramRunner::RemoteControlDevice);
        case PROG_OP_READ:
            if (onNode)
                return runner(router ? ProgramRunner::ReadRouterProperties
                                     : ProgramRunner::ReadExpanderProperties);
            return onDevice(ProgramRunner::ReadRadioDeviceProperties);
        case PROG_OP_SUPERVISION:
            return runner(ProgramRunner::SendSupervisionCommand);
        case PROG_OP_PROGRAM_SYSDEV:
            return runner(ProgramRunner::ProgramSystemDevice);
        case PROG_OP_REMOVE_SYSDEV:
            return runner(ProgramRunner::RemoveSystemDevice);
        case PROG_OP_READ_STATUS:
            return runner(ProgramRunner::ReadChildDevicesStatus);
        case PROG_OP_KEYPAD_EXPORT:
            return runner(ProgramRunner::ExportToKeypad);
        case PROG_OP_KEYPAD_IMPORT:
            return runner(ProgramRunner::ImportFromKeypad);
        case PROG_OP_GROUPS:
            return runner(ProgramRunner::SendGroupsCommand);
        case PROG_OP_TM_KEYS:
            return onNode ? kEndAtOnce : onDevice(ProgramRunner::ProgramTouchMemoryKeys);
        case PROG_OP_TM_COMMAND:
            return onNode ? kEndAtOnce : onDevice(ProgramRunner::ExchangeWithKeyModule);
        default:
            return kEndAtOnce;
    }
}

}  // namespace

CProgramDialog::CProgramDialog(const ProgramServices& services, const RunnerRegistry& runners)
    : m_services(services),
      m_runners(runners),
      m_view(&m_nullView),
      m_ldvLink(std::make_shared<COpenLDV>(services.ldvDriver, services.clock)),
      m_ldvReceiver(m_ldvLink, services.clock, services.messages) {}

CProgramDialog::~CProgramDialog() = default;

void CProgramDialog::AttachView(OperationView* view) {
    m_view = view ? view : &m_nullView;
}

void CProgramDialog::OnInitDialog() {
    m_bCancel = false;
    SetStatus("Establish communication with an expander");
    SetPercentText("0 %");
    m_view->setProgress(0);
}

void CProgramDialog::PressCancel() {
    m_bCancel = true;
    ++m_nCancelPresses;
}

void CProgramDialog::OnDestroy() {
    port().Close();
}

// ---------------------------------------------------------------- dispatcher

DialogEnd CProgramDialog::OnTimer() {
    m_nResult = -1;
    const Route route = selectRoute(*this);
    const RunnerFunction* function =
        route.kind == Route::Kind::Runner ? m_runners.find(route.runner) : nullptr;
    if (!function) {
        // Nothing ran, so nothing succeeded.
        if (reportsFailedFlag(m_nOperation)) m_bFailed = true;
        if (route.kind == Route::Kind::RemoveNothing) ShowSuccess("Removing has successfully completed!");
        return DialogEnd::Cancel;
    }
    int result = kRunStopped;
    m_bLinkCancelled = false;
    m_bRadioCancelHeard = false;
    m_nPressesSettled = m_nCancelPresses;
    {
        LinkBusyScope busy(m_services.linkBusy);
        // The link's own waits (for answers owed, between tries, after the last) keep the window live and
        // hear Cancel too. A press heard there, or pressed in the runner's pause before and not dealt with,
        // ends the exchange, and every wait of the link after it.
        CComPort::WaitHookScope live(port(), [this] {
            PumpDialogMessages();
            if (CancelPressPending()) m_bLinkCancelled = true;
            return !m_bLinkCancelled;
        });
        result = (*function)(*this);
    }
    // However the runner took the exchange or the radio request the user ended, the operation was cancelled,
    // not failed. The key operations' waits have a result of their own for a Cancel.
    const bool cancelled = m_bLinkCancelled || (m_bRadioCancelHeard && result != kRunKeyWaitFailed);
    if (result != kRunOk && cancelled) result = kRunStopped;
    m_nResult = result;
    return Conclude(result);
}

DialogEnd CProgramDialog::Conclude(int result) {
    const bool ok = result == kRunOk;
    const bool onNode = m_nParam == 0;
    const auto okWith = [&](const char* text) {
        if (!ok) return DialogEnd::Cancel;
        if (text) ShowSuccess(text);
        return DialogEnd::Ok;
    };

    switch (m_nOperation) {
        case PROG_OP_PROGRAM:
            // Programming ends with Cancel either way; its callers refresh on both.
            if (ok) {
                ShowSuccess("Programming has successfully completed!");
                onNode ? MarkNodeProgrammed() : MarkDeviceProgrammed();
                setSaved(model(), false);
            }
            return DialogEnd::Cancel;
        case PROG_OP_REMOVE:
        case PROG_OP_REMOVE_SYSDEV:
            return okWith("Removing has successfully completed!");
        case PROG_OP_CLEAR:
            if (ok) MarkNodeCleared();
            return okWith("Expander clearing is successfully completed!");
        case PROG_OP_PARTITION:
            return okWith("Partition supervision has successfully completed!");
        case PROG_OP_POWER_CONTROL:
        case PROG_OP_LEVELS_MODE:
            m_bFailed = !ok;
            return okWith("The mode has been successful changed!");
        case PROG_OP_RESTART:
            m_bFailed = !ok;
            return okWith("Expander restart is successfully completed!");
        case PROG_OP_REMOTE_CONTROL:
        case PROG_OP_SUPERVISION:
            return okWith("Supervision has successfully completed!");
        case PROG_OP_READ:
            if (!onNode) {
                if (ok) ShowSuccess("Properties reading is a success!");
                return DialogEnd::Cancel;
            }
            if (ok) {
                setSaved(model(), false);
                if (!m_bQuiet) ShowSuccess("Properties reading has successfully completed!");
                return DialogEnd::Ok;
            }
            // A reading that failed part way still shows what it read.
            return result == kRunStopped ? DialogEnd::Cancel : DialogEnd::Ok;
        case PROG_OP_PROGRAM_SYSDEV:
            return okWith("Properties programming has successfully completed!");
        case PROG_OP_KEYPAD_EXPORT:
            return okWith("System export to the keypad has successfully been completed!");
        case PROG_OP_TM_KEYS:
        case PROG_OP_TM_COMMAND:
            return okWith("Configuration was a success!");
        default:  // 17, 19, 20
            return okWith(nullptr);
    }
}

void CProgramDialog::ShowSuccess(const char* text) {
    messages().show(text, kSuccessCaption, MsgIcon::Information);
}

void CProgramDialog::MarkNodeProgrammed() {
    if (m_nExpander < kExpanderCount) {
        auto& state = model().Expanders[m_nExpander].ExpanderState;
        ExpanderStateBits::Programmed::assign(state, 1);
        ExpanderStateBits::Changed::assign(state, 0);
        return;
    }
    auto& flags = model().Routers[m_nExpander - kExpanderCount].RouterFlags;
    RouterFlagsBits::Programmed::assign(flags, 1);
    RouterFlagsBits::Changed::assign(flags, 0);
}

void CProgramDialog::MarkDeviceProgrammed() {
    auto& word = model().Expanders[m_nExpander].Devices[m_nParam].DeviceWord;
    DeviceWordBits::Stored::assign(word, 1);
    DeviceWordBits::RadioPending::assign(word, 0);
    DeviceWordBits::NotProgrammed::assign(word, 0);
}

void CProgramDialog::MarkNodeCleared() {
    // The clearing reports the node it found on the line, which the user may have accepted in place of the
    // requested one.
    const int node = m_nClearedNode >= 0 ? m_nClearedNode : m_nExpander;
    if (node >= kExpanderCount) {
        RouterFlagsBits::Programmed::assign(model().Routers[node - kExpanderCount].RouterFlags, 1);
        return;
    }
    ExpanderRecord& e = model().Expanders[node];
    ExpanderStateBits::Programmed::assign(e.ExpanderState, 1);
    // Every device the cleared expander held has to be programmed into it again.
    for (int slot = 1; slot < kDeviceSlots; ++slot) {
        auto& word = e.Devices[slot].DeviceWord;
        if (!DeviceWordBits::Present::test(word)) continue;
        DeviceWordBits::RadioPending::assign(word, 1);
        DeviceWordBits::NotProgrammed::assign(word, 1);
    }
}

// ---------------------------------------------------------------- what runners show

void CProgramDialog::SetStatus(const std::string& text) {
    m_view->setStatusText(text);
}

void CProgramDialog::SetPercentText(const std::string& text) {
    m_view->setPercentText(text);
}

void CProgramDialog::ShowProgress(int percent) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", percent);
    m_view->setPercentText(text);
    m_view->setProgress(percent);
    m_view->refresh();
}

void CProgramDialog::Refresh() {
    m_view->refresh();
}

void CProgramDialog::PumpDialogMessages() {
    // Clear now, so the runner has dealt with every press so far.
    if (!m_bCancel) m_nPressesSettled = m_nCancelPresses;
    m_view->pumpMessages();
}

void CProgramDialog::Wait(std::uint32_t ms) {
    Clock& clock = m_services.clock;
    if (ms < kPumpedWaitMs) {
        clock.sleep(ms);
        return;
    }
    const std::uint64_t end = clock.now() + ms;
    for (std::uint64_t now = clock.now(); now < end; now = clock.now()) {
        clock.sleep(static_cast<std::uint32_t>(std::min<std::uint64_t>(end - now, kWaitSliceMs)));
        PumpDialogMessages();
    }
}

void CProgramDialog::StepPause() {
    Wait(m_timings.stepPauseMs);
}

void CProgramDialog::ShowError(const std::string& text, const char* caption) {
    messages().show(text, caption, MsgIcon::Error);
}

}  // namespace vessari
