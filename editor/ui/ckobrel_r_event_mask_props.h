// The "Sounder triggering" page of the sounders Kobrel-R, Kobrel-R v.2 and the Pelmis-KVR (dialog 187).
#pragma once

#include "editor/pages/trigger_pages.h"
#include "editor/ui/partition_mask_page.h"

namespace vessari {

class CKobrelREventMaskProps : public PartitionMaskPage {
public:
    CKobrelREventMaskProps(const PageContext& context, const DeviceExtBlock& block, QWidget* parent = nullptr)
        : PartitionMaskPage("Sounder triggering", 187, kKobrelTriggerPage, context, block, parent) {}
};

}  // namespace vessari
