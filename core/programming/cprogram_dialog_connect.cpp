// The engine's connections: open the port, poll with progress and Cancel, log in, read identity and subtype.
#include <algorithm>
#include <cstring>

#include "core/programming/cprogram_dialog.h"
#include "core/programming/settings_memory.h"

namespace vessari {

int CProgramDialog::ConnectExpander(bool useCn, ConnectionInfo& id) {
    // Without the CN's codes the requested node's own are used, so it must be an expander.
    if (!useCn && (m_nExpander < 0 || m_nExpander >= kExpanderCount)) return kRunStopped;
    return Connect(false, useCn, id);
}

int CProgramDialog::ConnectRouter(bool useCn, ConnectionInfo& id) {
    if (m_nExpander < kExpanderCount || m_nExpander >= kNodeCount) return kRunConnectFailed;
    return Connect(true, useCn, id);
}

int CProgramDialog::Connect(bool router, bool useCn, ConnectionInfo& id) {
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
    if (const int result = LoginForConnection(router, useCn); result != kLinkOk) {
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
    options.betweenAttempts = [this](int budget) {
        // A silent last attempt leaves the budget below zero; the bar stops at 100.
        ShowProgress(std::clamp((kPollBudget - budget) * 100 / kPollBudget, 0, 100));
        PumpDialogMessages();
        return !m_bCancel;
    };
    // On giving up the poll has shown its message and closed the port.
    return PollExpander(port(), options);
}

int CProgramDialog::LoginForConnection(bool router, bool useCn) {
    SystemModel& m = model();
    if (!useCn) {
        return router ? LoginRouter(port(), m.Routers[m_nExpander - kExpanderCount])
                      : LoginExpander(port(), m.Expanders[m_nExpander]);
    }
    ExpanderRecord& cn = m.Expanders[0];
    if (!router && m_nExpander == 0) return LoginExpander(port(), cn);
    // Another node may be the one that answers, so the CN's pending code change stays in the model
    // until the CN itself is connected.
    AccessCodeBytes code;
    std::memcpy(code, cn.AccessCode, sizeof code);
    AccessCodeBytes noNewCode{};
    std::uint32_t noChange = 0;
    return LoginWithCodes(port(), code, noNewCode, noChange);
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
