// The engine's connections: open the port, poll with progress and Cancel, log in, read identity and subtype;
// the retry with the CN's code after the login pause, and the reconnection that carries a code change.
#include <algorithm>
#include <cstdio>

#include "core/programming/cprogram_dialog.h"
#include "core/programming/settings_memory.h"

namespace vessari {
namespace {

// The pause is counted down in steps short enough for the window to stay live.
constexpr std::uint32_t kLoginPauseStepMs = 100;

std::string pauseText(std::uint32_t seconds) {
    char text[96];
    std::snprintf(text, sizeof text, "Pause between system entry attempts: %u sec",
                  static_cast<unsigned>(seconds));
    return text;
}

}  // namespace

int CProgramDialog::ConnectExpander(bool useCn, ConnectionInfo& id) {
    // Without the CN's codes the requested node's own are used, so it must be an expander.
    if (!useCn && (m_nExpander < 0 || m_nExpander >= kExpanderCount)) return kRunStopped;
    return Connect(false, useCn ? LoginCodes::Cn : LoginCodes::Own, id);
}

int CProgramDialog::ConnectRouter(bool useCn, ConnectionInfo& id) {
    if (m_nExpander < kExpanderCount || m_nExpander >= kNodeCount) return kRunConnectFailed;
    return Connect(true, useCn ? LoginCodes::Cn : LoginCodes::Own, id);
}

int CProgramDialog::ConnectWithOwnOrCnCode(ConnectionInfo& id) {
    const bool router = m_nExpander >= kExpanderCount;
    const auto connect = [&](bool useCn) {
        return router ? ConnectRouter(useCn, id) : ConnectExpander(useCn, id);
    };
    const int result = connect(false);
    if (result != kLinkDenied || m_nExpander == 0) return result;
    // The refusal started the expander's login pause: any login before its end is refused too.
    if (!WaitOutLoginPause()) return kRunStopped;
    return connect(true);
}

int CProgramDialog::ReconnectIdentified(bool remote, ConnectionInfo& id) {
    if (m_nExpander < 0 || m_nExpander >= kNodeCount) return kRunStopped;
    const bool router = m_nExpander >= kExpanderCount;
    if (remote) return Connect(router, LoginCodes::Cn, id);
    if (!ExpanderStateBits::CodeChangePending::test(nodeCodes().state))
        return Connect(router, m_bCnCodeGotIn ? LoginCodes::Cn : LoginCodes::Own, id);
    // The node on the line is the requested one: only now may it take its new code, in a session of its own.
    if (EndSession(port()) != kLinkOk) {
        port().Close();
        return kRunExchangeFailed;
    }
    return Connect(router, LoginCodes::Change, id);
}

bool CProgramDialog::WaitOutLoginPause() {
    std::uint32_t shownSeconds = 0;
    for (std::uint32_t left = LoginPauseRemaining(port()); left > 0; left = LoginPauseRemaining(port())) {
        const std::uint32_t seconds = (left + 999) / 1000;
        if (seconds != shownSeconds) {
            SetStatus(pauseText(seconds));
            Refresh();
            shownSeconds = seconds;
        }
        PumpDialogMessages();
        if (m_bCancel) return false;
        m_services.clock.sleep(std::min(left, kLoginPauseStepMs));
    }
    return true;
}

int CProgramDialog::Connect(bool router, LoginCodes codes, ConnectionInfo& id) {
    if (port().Open() != kOpenOk) return router ? kRunConnectFailed : kRunStopped;
    m_bCancel = false;
    SetStatus(router ? "Establish communication with a router" : "Establish communication with an expander");
    Refresh();
    StepPause();
    if (!PollForConnection(router ? "No response from Ostra!" : "No response from expander!"))
        return kRunStopped;

    SetStatus("Enter/change access password");
    Refresh();
    StepPause();
    if (const int result = LoginForConnection(codes); result != kLinkOk) {
        port().Close();
        return result;
    }
    if (ReadConnection(port(), id) != kLinkOk) {
        port().Close();
        return kRunExchangeFailed;
    }
    return kRunOk;
}

bool CProgramDialog::PollForConnection(const char* failureText) {
    PollOptions options;
    options.failureText = failureText;
    options.pauseMs = m_timings.pollPauseMs;
    options.pause = [this](std::uint32_t ms) { Wait(ms); };
    options.betweenAttempts = [this](int budget) {
        // A silent last attempt leaves the budget below zero; the bar stops at 100.
        ShowProgress(std::clamp((kPollBudget - budget) * 100 / kPollBudget, 0, 100));
        PumpDialogMessages();
        return !m_bCancel;
    };
    // On giving up the poll has shown its message and closed the port.
    return PollExpander(port(), options);
}

int CProgramDialog::LoginForConnection(LoginCodes codes) {
    const AccessCodeBytes& cn = model().Expanders[0].AccessCode;
    if (codes == LoginCodes::Cn) {
        const int result = LoginWithCode(port(), cn);
        if (result == kLinkOk) m_bCnCodeGotIn = true;
        return result;
    }
    NodeCodes node = nodeCodes();
    if (codes == LoginCodes::Own) {
        const int result = LoginWithCode(port(), node.code);
        if (result == kLinkOk) m_bCnCodeGotIn = false;
        return result;
    }
    // The change goes with the code that got in last; the model learns the new code only once it is taken.
    const int result = LoginChangingCode(port(), m_bCnCodeGotIn ? cn : node.code, node.newCode);
    if (result == kLinkOk) {
        std::copy(std::begin(node.newCode), std::end(node.newCode), std::begin(node.code));
        ExpanderStateBits::CodeChangePending::assign(node.state, 0);
        m_bCnCodeGotIn = false;
    }
    return result;
}

CProgramDialog::NodeCodes CProgramDialog::nodeCodes() {
    static_assert(RouterFlagsBits::CodeChangePending::kMask == ExpanderStateBits::CodeChangePending::kMask);
    SystemModel& m = model();
    if (m_nExpander >= kExpanderCount) {
        RouterRecord& r = m.Routers[m_nExpander - kExpanderCount];
        return {r.AccessCode, r.NewAccessCode, r.RouterFlags};
    }
    ExpanderRecord& e = m.Expanders[m_nExpander];
    return {e.AccessCode, e.NewAccessCode, e.ExpanderState};
}

void CProgramDialog::StoreConnectedIdentity(const ConnectionInfo& id, int number, std::uint16_t systemCode) {
    if (number == m_nExpander || systemCode == kClearedSystemCode) {
        StoreIdentity(m_nExpander, id);
    } else if (number == 0) {
        StoreIdentity(0, id);
    }
}

void CProgramDialog::StoreIdentity(int node, const ConnectionInfo& id) {
    SystemModel& m = model();
    if (node >= 0 && node < kExpanderCount) {
        m.ExpanderIdentity[node] = id.identity;
        m.ExpanderSubtype[node] = id.subtype;
    } else if (node >= kExpanderCount && node < kNodeCount) {
        m.Routers[node - kExpanderCount].Identity = id.identity;
        m.RouterSubtype[node - kExpanderCount] = id.subtype;
    }
}

}  // namespace vessari
