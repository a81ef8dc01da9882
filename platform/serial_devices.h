// The system calls that reach a serial device by its path: opening it and naming the group that owns it.
#pragma once

#include <string>

namespace vessari {

// Tests put another in place to show each cause of a port that does not open.
class SerialDevices {
public:
    virtual ~SerialDevices() = default;
    // open(2): a descriptor, or -1 with errno set.
    virtual int open(const std::string& path, int flags);
    // The name of the group that owns the device node; empty when it cannot be told.
    virtual std::string groupOf(const std::string& path);
};

// The system's own calls.
SerialDevices& systemSerialDevices();

}  // namespace vessari
