// The autodialer's additional settings (dialog 192) over a copy of the page's block.
#pragma once

#include "editor/pages/dial_pages.h"
#include "editor/ui/system_device_block_page.h"

namespace vessari {

class CSystemAdditionalDialProps : public SystemDeviceAdditionalDialog {
public:
    CSystemAdditionalDialProps(DeviceBlock& pageCopy, SystemModel& model, MessageService& messages,
                               QWidget* parent = nullptr)
        : SystemDeviceAdditionalDialog("Additional settings of autodialer v.1", "dialog192",
                                       kDialAdditionalDialog, pageCopy, CommitDialAdditional, model, messages,
                                       parent) {}
};

}  // namespace vessari
