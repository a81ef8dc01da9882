// The port box of the service utilities: the fixed names "COM1" to "COMn", then the enumerated ports.
#pragma once

#include <QComboBox>

#include <functional>
#include <string>
#include <vector>

#include "platform/serial_port_info.h"

namespace vessari {

using PortEnumerator = std::function<void(std::vector<SerialPortInfo>&)>;

struct UtilityPort {
    std::string path;  // what the serial port opens ("COM3", "/dev/ttyUSB0", a simulator's pty)
    std::string name;  // how messages name it ("COM3", "ttyUSB0")
};

// Empties the box and fills it; nothing is selected.
void fillUtilityPortBox(QComboBox& box, int fixedCount, const PortEnumerator& enumerate);

// The port of an item; empty for an index outside the box.
UtilityPort utilityPortAt(const QComboBox& box, int index);

}  // namespace vessari
