// Opening a serial device and naming its group through the system.
#include "platform/serial_devices.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>

#include <vector>

namespace vessari {

int SerialDevices::open(const std::string& path, int flags) {
    return ::open(path.c_str(), flags);
}

std::string SerialDevices::groupOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    // getgrgid_r writes the group's strings into this caller-owned buffer; a group too large for
    // 16 KiB fails with ERANGE and reads as unknown (empty).
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    return found->gr_name ? found->gr_name : "";
}

SerialDevices& systemSerialDevices() {
    // Built on first call and shared by every caller until the program exits; C++ makes that first
    // construction thread-safe.
    static SerialDevices devices;
    return devices;
}

}  // namespace vessari
