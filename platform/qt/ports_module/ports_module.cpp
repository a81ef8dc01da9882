// The port list module: the PC's serial devices as Qt's port list gives them. The programs load it when they
// first list the ports.
#include <QSerialPortInfo>

#include <vector>

#include "platform/serial_port_info.h"

extern "C" __attribute__((visibility("default"))) void vessari_list_serial_devices(
    std::vector<vessari::SerialPortInfo>& list) {
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        vessari::SerialPortInfo info;
        info.devicePath = port.systemLocation().toStdString();
        const std::string name = port.portName().toStdString();
        std::string description = port.description().toStdString();
        if (description.empty()) description = "Serial Port";
        info.friendlyName = description + " (" + name + ")";
        info.usb = port.hasVendorIdentifier();
        info.displayName = description;
        list.push_back(std::move(info));
    }
}
