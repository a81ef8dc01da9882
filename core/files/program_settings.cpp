// Program settings defaults.
#include "core/files/program_settings.h"

#include <cstring>

#include "platform/code_page.h"

namespace vessari {

// The memset first zeroes the reserved fields and the unused text tails; each mask field and every
// AddressMask byte is then set to all ones.
void ResetProgramSettings(ProgramSettings& s) {
    std::memset(&s, 0, sizeof s);
    s.Version = kProgramVersion;
    s.Flags = kDefaultSettingsFlags;
    s.EventGroupMask = 0xFFFF;
    s.ExpanderMask = 0xFFFF;
    s.PartitionMask = 0xFFFF;
    std::memset(s.AddressMask, 0xFF, sizeof s.AddressMask);
    s.RssiPeriod = 5;
    // setFieldText is given the field size, so the port text stays inside its array.
    setFieldText(s.PortPath, sizeof s.PortPath, "COM1");
    setFieldText(s.PortName, sizeof s.PortName, "COM1");
    s.TopologyOptions = 229;
}

}  // namespace vessari
