// The monitoring stations' event filter page (dialog 260) as a binding table over a copy of the device's
// data block (context `block`), and the rules of its partition list.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/page_binder.h"

namespace vessari {

// The list of global partitions, a control of the page class over bytes 0-1.
constexpr int kFilterPartitionListId = 1006;

// The page over its copy; stored into the copy on the sheet's OK (then the copy goes into the model).
extern const PageSpec kStationFilterPage;

// The global partitions whose events go out: bit g stands for global partition g + 1.
std::uint16_t FilterPartitionMask(const std::uint8_t* block);
// Switches global partition g (1-16) of the mask.
void ToggleFilterPartition(std::uint8_t* block, int g);
// The global partitions (1-16, ascending) that get a column: those in use in the system (`inUse`, bit g for
// partition g + 1) and those the mask holds, so that a partition no longer in use can still be cleared.
std::vector<int> FilterPartitionColumns(std::uint16_t inUse, std::uint16_t mask);

}  // namespace vessari
