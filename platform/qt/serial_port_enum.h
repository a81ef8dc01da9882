// The PC's serial ports, and the pseudo-terminals of running simulators.
#pragma once

#include <vector>

#include "platform/serial_port_info.h"

namespace vessari {

// Empties the list and fills it: real serial devices, then announced simulator ports.
void EnumSerialPorts(std::vector<SerialPortInfo>& list);

}  // namespace vessari
