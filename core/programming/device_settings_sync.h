// Which remote commands carry a change of a child device's three radio setting bytes to the device.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vessari {

using RadioBytes = std::array<std::uint8_t, 3>;

struct DeviceSettingCommands {
    std::vector<std::uint8_t> commands;  // in the order they are sent
    bool uncarried = false;  // some changed bit has no command: the device must be registered again
};

// The commands that turn a device of this type and subtype from the old bytes to the new ones.
DeviceSettingCommands SettingCommandsFor(const RadioBytes& newBytes, const RadioBytes& oldBytes, int type,
                                         int subtype);

}  // namespace vessari
