// Builds the triggering page of a child device's sheet by its kind.
#pragma once

#include <cstdint>

#include "editor/pages/device_kind_pages.h"
#include "editor/ui/device_block_page.h"

namespace vessari {

// `context` is the device the page edits, `block` its extension block, `globalMask` the global partitions in
// use, `general` the kind's "General" table; nullptr for TriggerPageKind::None.
DeviceBlockPage* NewDeviceTriggerPage(TriggerPageKind kind, const PageContext& context,
                                      const DeviceExtBlock& block, std::uint16_t globalMask,
                                      const PageBinder* general);

}  // namespace vessari
