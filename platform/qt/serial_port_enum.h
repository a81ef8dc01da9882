// The PC's serial ports, and the pseudo-terminals of running simulators.
#pragma once

#include <string>
#include <vector>

#include "platform/serial_port_info.h"

namespace vessari {

// Empties the list and fills it: real serial devices, then announced simulator ports.
void EnumSerialPorts(std::vector<SerialPortInfo>& list);

// Why the real serial devices cannot be listed (the port list module is missing or unusable); empty when
// they can.
std::string SerialDevicesUnlisted();

}  // namespace vessari
