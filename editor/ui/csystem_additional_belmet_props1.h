// The radio transmitter's additional settings (dialog 200) over a copy of the page's block.
#pragma once

#include "editor/pages/belmet_pages.h"
#include "editor/ui/system_device_block_page.h"

namespace vessari {

class CSystemAdditionalBelmetProps1 : public SystemDeviceAdditionalDialog {
public:
    CSystemAdditionalBelmetProps1(DeviceBlock& pageCopy, SystemModel& model, MessageService& messages,
                                  QWidget* parent = nullptr)
        : SystemDeviceAdditionalDialog("Additional settings of ''Belmet''", "dialog200",
                                       kBelmetAdditionalDialog, pageCopy, CommitBelmetAdditional, model,
                                       messages, parent) {}
};

}  // namespace vessari
