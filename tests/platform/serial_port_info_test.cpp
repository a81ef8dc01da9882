// Port names taken from friendly names and the final naming pass of the port list.
#include <gtest/gtest.h>

#include "platform/serial_port_info.h"

namespace vessari {
namespace {

TEST(SerialPortInfo, PortNameFromTheLastParentheses) {
    const struct {
        const char* friendly;
        const char* name;
    } cases[] = {
        {"USB Serial Port (COM5)", "COM5"},
        {"FT232R USB UART (ttyUSB0)", "ttyUSB0"},
        {"Vessari simulated expander (pts/3)", "pts/3"},
        {"Adapter (rev 2) (ttyACM1)", "ttyACM1"},
        {"COM1", ""},
        {"Broken (ttyS0", ""},
        {"", ""},
    };
    // The name is what lies inside the last parentheses, so "(rev 2)" is passed over; with no
    // closing parenthesis, or none at all, it is empty.
    for (const auto& c : cases) EXPECT_EQ(portNameFromFriendlyName(c.friendly), c.name) << c.friendly;
    // A name of 40 characters comes back 31 characters long.
    EXPECT_EQ(portNameFromFriendlyName("X (" + std::string(40, 'a') + ")").size(), 31u);
}

TEST(SerialPortInfo, DeviceNameOfPath) {
    // The name is the path after /dev/, keeping a subdirectory such as pts; a path without /dev/
    // comes back unchanged.
    EXPECT_EQ(deviceNameOfPath("/dev/ttyUSB0"), "ttyUSB0");
    EXPECT_EQ(deviceNameOfPath("/dev/pts/7"), "pts/7");
    EXPECT_EQ(deviceNameOfPath("COM1"), "COM1");
}

TEST(SerialPortInfo, CompletingNames) {
    std::vector<SerialPortInfo> list(3);
    list[0].portName = "COM1";
    list[1].friendlyName = "USB Serial Port (COM3)";
    list[2].friendlyName = " (x)";
    // An empty friendly name takes the port name, and the display name drops the trailing
    // parenthesised port name.
    completeSerialPortNames(list);
    EXPECT_EQ(list[0].friendlyName, "COM1");
    EXPECT_EQ(list[0].displayName, "COM1");
    EXPECT_EQ(list[1].displayName, "USB Serial Port");
    EXPECT_EQ(list[2].displayName, " (x)");  // " (" at position 0 is kept
}

}  // namespace
}  // namespace vessari
