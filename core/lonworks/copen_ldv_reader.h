// The link's reader thread: moves every message the driver announces into the link's queue.
#pragma once

#include "core/lonworks/cworker_thread.h"

namespace vessari {

class COpenLDV;

class COpenLDVreader final : public CWorkerThread {
public:
    explicit COpenLDVreader(COpenLDV& link);
    ~COpenLDVreader() override;

private:
    void OnEnter() override;
    void OnSignalled() override;
    void OnLeave() override;

    COpenLDV& m_link;
};

}  // namespace vessari
