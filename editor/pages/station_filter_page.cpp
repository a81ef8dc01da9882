// The monitoring stations' event filter table and rules.
#include "editor/pages/station_filter_page.h"

#include "core/model/system_model.h"
#include "editor/pages/event_class_checks.h"

namespace vessari {
namespace {

// Byte 2 of the block holds the event-class bits. Bytes 0-1 hold the partition mask.
constexpr int kFilterEventsByte = 2;

WordRef filterEventsByte(const PageContext& c) {
    // Gives all seven event-class checks the single byte at offset 2 to pick their bits from.
    return WordRef::in(c.block + kFilterEventsByte, 1);
}

// Runs on store and ORs in kEventClassAlwaysSet, so those bits end up set whatever the checks
// show.
void storeFilter(const PageBinder&, const PageContext& target) {
    target.block[kFilterEventsByte] |= kEventClassAlwaysSet;
}

const Binding kFilterRows[] = {
    {.kind = BindKind::Group, .text = "Transmit events in global partitions"},
    {.id = kFilterPartitionListId, .kind = BindKind::Custom},
    {.kind = BindKind::EndGroup},
    {.kind = BindKind::Group, .text = "Transmit the following types of events"},
    EventClassCheck(0, filterEventsByte),
    EventClassCheck(1, filterEventsByte),
    EventClassCheck(2, filterEventsByte),
    EventClassCheck(3, filterEventsByte),
    EventClassCheck(4, filterEventsByte),
    EventClassCheck(5, filterEventsByte),
    EventClassCheck(6, filterEventsByte),
    {.kind = BindKind::EndGroup},
};

}  // namespace

const PageSpec kStationFilterPage{.rows = kFilterRows, .onStore = storeFilter};

// Byte 0 carries partitions 1-8 and byte 1 partitions 9-16.
std::uint16_t FilterPartitionMask(const std::uint8_t* block) {
    return static_cast<std::uint16_t>(block[1] << 8 | block[0]);
}

// For example, g = 10 is bit 9, which flips bit 1 of byte 1. Values outside 1-16 leave the block
// unchanged.
void ToggleFilterPartition(std::uint8_t* block, int g) {
    if (g < 1 || g > kGlobalPartitionCount) return;
    const int bit = g - 1;
    block[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
}

// For example, inUse 0b0101 with mask 0b1000 gives columns 1, 3 and 4.
std::vector<int> FilterPartitionColumns(std::uint16_t inUse, std::uint16_t mask) {
    std::vector<int> columns;
    for (int g = 1; g <= kGlobalPartitionCount; ++g)
        if ((inUse | mask) & (1u << (g - 1))) columns.push_back(g);
    return columns;
}

}  // namespace vessari
