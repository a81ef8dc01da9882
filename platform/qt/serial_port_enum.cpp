// Serial-port enumeration: the serial devices from the port list module, then the simulators' ports.
#include "platform/qt/serial_port_enum.h"

#include <cstdio>
#include <string>

#include "platform/port_announcement.h"
#include "platform/program_dir.h"
#include "platform/qt/qt_module.h"

namespace vessari {
namespace {

using ListDevices = void (*)(std::vector<SerialPortInfo>&);

struct DeviceLister {
    ListDevices list = nullptr;
    std::string error;  // why there is none
};

// Loaded once; without the module only the simulators' ports are listed, and that is said once.
const DeviceLister& deviceLister() {
    static const DeviceLister lister = [] {
        DeviceLister found;
        found.list = reinterpret_cast<ListDevices>(ResolveModuleSymbol(
            executableDirectory(), "libvessari_ports.so", "vessari_list_serial_devices", found.error));
        if (found.list) {
            found.error.clear();
        } else {
            if (found.error.empty()) found.error = "libvessari_ports.so cannot be loaded";
            std::fprintf(stderr, "The serial devices cannot be listed: %s\n", found.error.c_str());
        }
        return found;
    }();
    return lister;
}

}  // namespace

std::string SerialDevicesUnlisted() {
    return deviceLister().error;
}

void EnumSerialPorts(std::vector<SerialPortInfo>& list) {
    list.clear();
    if (ListDevices lister = deviceLister().list) lister(list);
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
