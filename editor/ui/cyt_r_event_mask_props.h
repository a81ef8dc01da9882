// The "Relay triggering" page of the output module YT-R (dialog 198).
#pragma once

#include "editor/pages/trigger_pages.h"
#include "editor/ui/partition_mask_page.h"

namespace vessari {

class CYT_REventMaskProps : public PartitionMaskPage {
public:
    CYT_REventMaskProps(const PageContext& context, const DeviceExtBlock& block, QWidget* parent = nullptr)
        : PartitionMaskPage("Relay triggering", 198, kYtRTriggerPage, context, block, parent) {}
};

}  // namespace vessari
