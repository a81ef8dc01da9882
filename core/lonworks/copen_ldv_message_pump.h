// The protocol's pump thread: hands the link's messages to the protocol's handler as they arrive.
#pragma once

#include "core/lonworks/cworker_thread.h"

namespace vessari {

class COpenLDVprotocol;

class COpenLDVmessagePump final : public CWorkerThread {
public:
    explicit COpenLDVmessagePump(COpenLDVprotocol& protocol);
    ~COpenLDVmessagePump() override;

private:
    void OnEnter() override;
    void OnSignalled() override;
    void OnLeave() override;

    COpenLDVprotocol& m_protocol;
};

}  // namespace vessari
