// One entry of the enumerated serial-port list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vessari {

struct SerialPortInfo {
    std::string devicePath;    // what the serial link opens
    std::string portName;      // short name; empty from device enumeration
    std::string friendlyName;  // shown in the port list: "<description> (<name>)"
    bool usb = false;
    std::string displayName;   // the friendly name without its trailing " (...)", or the description
};

// The short port name inside the friendly name's last parentheses ("USB Serial Port (COM5)" -> "COM5");
// empty when there are none. At most `maxLength` characters.
std::string portNameFromFriendlyName(std::string_view friendlyName, std::size_t maxLength = 31);

// The device name of a path, as port names are given on this platform ("/dev/ttyUSB0" -> "ttyUSB0",
// "/dev/pts/5" -> "pts/5"; other paths unchanged).
std::string deviceNameOfPath(std::string_view path);

// Final pass over a list: empty friendly names become the port name, empty display names the friendly
// name cut before a trailing " (...)".
void completeSerialPortNames(std::vector<SerialPortInfo>& list);

}  // namespace vessari
