// Topology address forms of the system model.
#include "core/model/system_model.h"

#include <cstdio>

namespace vessari {

// staticDepth counts the two-bit digits from digit 4 down and stops at the first zero. For 0x240
// the digits are 2.1.0.0.0, so the depth is 2. formatStaticAddress prints all five digits.
// formatDeviceAddress prints expander:slot under dynamic routing; otherwise it prints the
// expander's header address followed by the slot.
int staticDepth(std::uint32_t address) {
    int depth = 0;
    for (int digit = 4; digit >= 0; --digit) {
        if (staticDigit(address, digit) == 0) break;
        ++depth;
    }
    return depth;
}

std::string formatStaticAddress(std::uint32_t address) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d.%d", staticDigit(address, 4), staticDigit(address, 3),
                  staticDigit(address, 2), staticDigit(address, 1), staticDigit(address, 0));
    return text;
}

std::string formatDeviceAddress(const SystemModel& m, int expander, int slot) {
    char text[48];
    if (isDynamicRouting(m)) {
        std::snprintf(text, sizeof text, "%d:%d", expander, slot);
        return text;
    }
    const std::uint32_t address = ExpanderHeaderBits::Address::get(m.Expanders[expander].ExpanderHeader);
    std::snprintf(text, sizeof text, "%s:%d", formatStaticAddress(address).c_str(), slot);
    return text;
}

}  // namespace vessari
