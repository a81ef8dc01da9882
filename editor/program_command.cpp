// The static-routing master check and the captions of the programming commands.
#include "editor/program_command.h"

#include <cstring>

#include "editor/topology_address.h"

namespace vessari {
namespace {

// The number of leading bytes memcmp compares between the child's parent link code and the
// master's code for that branch.
constexpr std::size_t kComparedLinkCodeBytes = 4;  // the expander keeps only these of each code

// The message shown when those leading link-code bytes differ; its text is printed exactly as
// written here.
constexpr const char* kUnsynchronizedText =
    "You are trying to program the expander, information about which\r\nunknown to the program 'Talvoro'."
    "\r\n\r\nThis problem is likely to have occurred because of the following:\r\nThe file was lost and the "
    "process of collecting properties was not completed\r\nwireless network (therefore, properties of this "
    "expander have not been read).\r\n\r\nIn order to solve the problem, perform one of the following "
    "actions:\r\nA) If a child expander is working efficiently and not cleared,\r\n    read its "
    "properties.\r\nB) Otherwise, remove it from the configuration of the wireless system\r\n    (window "
    "''Network topology''->''Remove expander from the system'')\r\n    and add again.";

}  // namespace

// Returns true without any check under dynamic routing, for index 0, for any index at or past
// kExpanderCount, and for an address whose depth is below 1. Otherwise it needs the master to be
// present and programmed, and it needs the link codes to agree.
bool MasterAllowsProgramming(const SystemModel& m, int n, MessageService& messages) {
    if (isDynamicRouting(m) || n <= 0 || n >= kExpanderCount) return true;
    const std::uint32_t address = ExpanderHeaderBits::Address::get(m.Expanders[n].ExpanderHeader);
    const int depth = AddressDepth(address);
    if (depth < 1) return true;
    // The last non-zero digit names the branch of the master; clearing it gives the master's address.
    const int shift = (5 - depth) * 2;
    const int branch = static_cast<int>((address >> shift) & 3u);
    const int master = FindExpanderByAddress(m, address & ~(3u << shift));
    // A master the model does not hold counts as never programmed.
    if (master < 0 || master >= kExpanderCount ||
        !ExpanderStateBits::Programmed::test(m.Expanders[master].ExpanderState)) {
        messages.show("Expander has a master expander, which should be programmed first.",
                      "Programming error", MsgIcon::Error);
        return false;
    }
    // The child's code 0 is its link to its parent. It must match the master's code stored at the
    // index of the child's branch.
    if (std::memcmp(m.Expanders[n].LinkCodes[0], m.Expanders[master].LinkCodes[branch],
                    kComparedLinkCodeBytes) != 0) {
        messages.show(kUnsynchronizedText, "Expanders configuration unsynchronization", MsgIcon::Error);
        return false;
    }
    return true;
}

// Like the other captions, this one prints the number it is given unchanged, except
// ReadRouterCaption.
std::string ProgramExpanderCaption(int n) {
    return "Programming progress of the expander " + std::to_string(n);
}

std::string ProgramRouterCaption(int node) {
    return "Router " + std::to_string(node) + " programming is in progress";
}

std::string ReadExpanderCaption(int n) {
    return "Read the properties of Ostra " + std::to_string(n);
}

// Router nodes are numbered after the expanders, so node kExpanderCount + 2 reads as "Ostra-M 2".
std::string ReadRouterCaption(int node) {
    return "Read properties Ostra-M " + std::to_string(node - kExpanderCount);
}

std::string ClearExpanderCaption(int n) {
    return "Expander " + std::to_string(n) + " memory clearing is in progress";
}

std::string ClearRouterCaption(int node) {
    return "Router " + std::to_string(node) + " memory clearance is in progress";
}

std::string RestartExpanderCaption(int n) {
    return "Expander resetting is in progress " + std::to_string(n);
}

std::string RemoteControlCaption(int slot, int expander) {
    return "Supervision of detector " + std::to_string(slot) + " Ostra " + std::to_string(expander);
}

// Appends the bypass suffix to the supervision caption of the same detector and expander.
std::string BypassCaption(int slot, int expander) {
    return RemoteControlCaption(slot, expander) + " bypass mode";
}

}  // namespace vessari
