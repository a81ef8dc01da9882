// Serial-port enumeration over Qt's port list.
#include "platform/qt/serial_port_enum.h"

#include <QSerialPortInfo>

#include "platform/port_announcement.h"

namespace vessari {

void EnumSerialPorts(std::vector<SerialPortInfo>& list) {
    list.clear();
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        SerialPortInfo info;
        info.devicePath = port.systemLocation().toStdString();
        const std::string name = port.portName().toStdString();
        std::string description = port.description().toStdString();
        if (description.empty()) description = "Serial Port";
        info.friendlyName = description + " (" + name + ")";
        info.usb = port.hasVendorIdentifier();
        info.displayName = description;
        list.push_back(std::move(info));
    }
    for (const AnnouncedPort& port : listAnnouncedPorts()) {
        SerialPortInfo info;
        info.devicePath = port.path;
        const std::string description = port.description.empty() ? "Simulated port" : port.description;
        info.friendlyName = description + " (" + deviceNameOfPath(port.path) + ")";
        info.displayName = description;
        list.push_back(std::move(info));
    }
    completeSerialPortNames(list);
}

}  // namespace vessari
