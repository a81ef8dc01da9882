// Pump thread of the LonWorks protocol.
#include "core/lonworks/copen_ldv_message_pump.h"

#include "core/lonworks/copen_ldv_protocol.h"

namespace vessari {

// The pump keeps only a reference to its protocol, which holds the pump as its last member.
COpenLDVmessagePump::COpenLDVmessagePump(COpenLDVprotocol& protocol)
    : CWorkerThread("EvOpenLDVmessagePump"), m_protocol(protocol) {}

COpenLDVmessagePump::~COpenLDVmessagePump() {
    shutdown();
}

void COpenLDVmessagePump::OnEnter() {
    // From here on, the link sets this event for every message it queues, which wakes the pump.
    m_protocol.link().AddListener(event());
}

void COpenLDVmessagePump::OnSignalled() {
    // This drains messages until PumpStep returns false, or until a stop or suspend is asked.
    // PumpStep returns false when nothing is waiting or OnMessage returns nonzero.
    while (stillRunning() && m_protocol.PumpStep()) {
    }
}

void COpenLDVmessagePump::OnLeave() {
    m_protocol.link().RemoveListener(event());
}

}  // namespace vessari
