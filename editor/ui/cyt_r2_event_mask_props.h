// The "Relay triggering" page of the output module YT-R2 (dialog 233).
#pragma once

#include "editor/pages/trigger_pages.h"
#include "editor/ui/partition_mask_page.h"

namespace vessari {

class CYT_R2EventMaskProps : public PartitionMaskPage {
public:
    CYT_R2EventMaskProps(const PageContext& context, const DeviceExtBlock& block, QWidget* parent = nullptr)
        : PartitionMaskPage("Relay triggering", 233, kYtR2TriggerPage, context, block, parent) {}
};

}  // namespace vessari
