// Serial-port list names.
#include "platform/serial_port_info.h"

namespace vessari {

std::string portNameFromFriendlyName(std::string_view friendlyName, std::size_t maxLength) {
    // rfind takes the last '(' and the ')' is searched only after it, so "Port (A) (COM5)" yields
    // "COM5", and a '(' with no ')' after it yields an empty string.
    const auto open = friendlyName.rfind('(');
    if (open == std::string_view::npos) return {};
    const auto close = friendlyName.find(')', open);
    if (close == std::string_view::npos) return {};
    // Example: in "USB Serial Port (COM5)" open is 16 and close is 21, so 21 - 16 - 1 = 4
    // characters, "COM5", are taken; anything longer than maxLength is cut.
    return std::string(friendlyName.substr(open + 1, std::min(close - open - 1, maxLength)));
}

std::string deviceNameOfPath(std::string_view path) {
    constexpr std::string_view kDev = "/dev/";
    // Only one leading "/dev/" is removed, so "/dev/pts/5" gives "pts/5"; a path that is shorter
    // or has another prefix comes back whole.
    if (path.substr(0, kDev.size()) == kDev) return std::string(path.substr(kDev.size()));
    return std::string(path);
}

void completeSerialPortNames(std::vector<SerialPortInfo>& list) {
    for (auto& p : list) {
        if (p.friendlyName.empty()) p.friendlyName = p.portName;
        // An entry that already has a display name keeps it untouched.
        if (!p.displayName.empty()) continue;
        p.displayName = p.friendlyName;
        const auto pos = p.displayName.find(" (");
        // find takes the first " (", so "A (b) (c)" becomes "A"; pos > 0 stops a name that starts
        // with " (" from becoming empty, and a name not ending in ')' stays whole.
        if (pos != std::string::npos && pos > 0 && p.displayName.back() == ')') p.displayName.resize(pos);
    }
}

}  // namespace vessari
