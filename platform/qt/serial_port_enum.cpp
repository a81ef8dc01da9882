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

// Loaded once; without the module only the simulators' ports are listed, and that is said once.
ListDevices deviceLister() {
    static ListDevices lister = [] {
        std::string error;
        auto found = reinterpret_cast<ListDevices>(ResolveModuleSymbol(
            executableDirectory(), "libvessari_ports.so", "vessari_list_serial_devices", error));
        if (!found) std::fprintf(stderr, "The serial devices cannot be listed: %s\n", error.c_str());
        return found;
    }();
    return lister;
}

}  // namespace

void EnumSerialPorts(std::vector<SerialPortInfo>& list) {
    list.clear();
    if (ListDevices lister = deviceLister()) lister(list);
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
