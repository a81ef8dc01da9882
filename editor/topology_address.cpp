// Topology address helpers shared by the Configuration tab and the monitoring tabs.
#include "editor/topology_address.h"

namespace vessari {

int AddressDepth(std::uint32_t address) {
    if (isDynamicAddress(address)) return dynamicNodeNumber(address) == 0 ? 0 : 1;
    return staticDepth(address);
}

int FindExpanderByAddress(const SystemModel& m, std::uint32_t address) {
    if (isDynamicAddress(address)) return dynamicNodeNumber(address);
    if (isExpanderPresent(m, 0) && (address == 0 || address == 0x80)) return 0;
    for (int i = 1; i < kExpanderCount; ++i) {
        if (isExpanderPresent(m, i) &&
            ExpanderHeaderBits::Address::get(m.Expanders[i].ExpanderHeader) == address)
            return i;
    }
    return -1;
}

}  // namespace vessari
