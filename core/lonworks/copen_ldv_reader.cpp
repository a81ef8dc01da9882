// Reader thread of the LonWorks link.
#include "core/lonworks/copen_ldv_reader.h"

#include "core/lonworks/copen_ldv.h"

namespace vessari {

COpenLDVreader::COpenLDVreader(COpenLDV& link) : CWorkerThread("EvCOpenLDVreader"), m_link(link) {}

COpenLDVreader::~COpenLDVreader() {
    shutdown();
}

void COpenLDVreader::OnEnter() {
    m_link.registerReaderEvent(&event());
}

void COpenLDVreader::OnSignalled() {
    LdvMessage message{};
    // A stop or suspend ends the round even while the driver still has messages.
    while (stillRunning()) {
        message.fill(0);
        if (m_link.readDriver(message) != LDV_OK) break;
        m_link.queueArrived(message);
    }
    m_link.registerReaderEvent(&event());
}

void COpenLDVreader::OnLeave() {
    m_link.registerReaderEvent(nullptr);
}

}  // namespace vessari
