// The port list: the serial devices through the port list module, then the simulators' ports.
#include <gtest/gtest.h>

#include "platform/port_announcement.h"
#include "platform/qt/serial_port_enum.h"

namespace vessari {
namespace {

TEST(EnumSerialPorts, ListsTheDevicesThroughTheModuleAndTheSimulatorsLast) {
    PortAnnouncement announcement("/dev/null", "Vessari simulated expander");
    ASSERT_TRUE(announcement.ok());
    std::vector<SerialPortInfo> list{SerialPortInfo{}};  // emptied first
    testing::internal::CaptureStderr();
    EnumSerialPorts(list);
    EnumSerialPorts(list);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "");  // the module lies beside the test, as it lies beside the programs
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().devicePath, "/dev/null");
    EXPECT_EQ(list.back().friendlyName, "Vessari simulated expander (null)");
}

}  // namespace
}  // namespace vessari
