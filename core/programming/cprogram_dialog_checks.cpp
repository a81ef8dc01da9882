// The engine's checks of the connected node and of a device against the expander firmware, the session's
// completion, and the progress time text.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/model/device_names.h"
#include "core/programming/cprogram_dialog.h"
#include "core/programming/message_text.h"
#include "core/programming/settings_memory.h"

namespace vessari {
namespace {

constexpr std::uint8_t kNotProgrammable = 255;

using FirmwareTable = std::array<std::array<std::uint8_t, kDeviceSubtypeCount>, kDeviceTypeCount>;

// The oldest expander firmware that takes each device type (rows) and subtype (columns).
constexpr FirmwareTable buildFirmwareTable() {
    // Every row starts all-N, so a type with no row below (0, 8, 10 or 12) refuses each of its
    // subtypes.
    constexpr std::uint8_t N = kNotProgrammable;
    FirmwareTable t{};
    for (auto& row : t) row.fill(N);
    // Each assignment replaces a whole row, and a list shorter than kDeviceSubtypeCount fills the
    // remaining columns with 0, which means "any firmware", not N.
    t[1] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Reading a row: for type 2, subtype 4 needs firmware 8 or later, subtypes 6 and 7 are
    // refused, and the rest take any firmware.
    t[2] = {0, 0, 0, 0, 8, 0, N, N};
    t[3] = {0, 8, 8, 0, 10, N, N, N};
    t[4] = {0, 0, N, N, N, N, N, N};
    t[5] = {0, 0, N, N, N, N, N, N};
    t[6] = {0, N, N, N, N, N, N, N};
    t[7] = {0, 0, N, N, N, N, N, N};
    t[9] = {2, N, N, N, N, N, N, N};
    t[11] = {2, 2, 2, 2, 11, 2, N, N};
    t[13] = {4, 6, 4, 4, 4, N, N, N};
    t[14] = {7, 7, 7, 7, N, N, N, N};
    return t;
}
// Built at compile time, so CheckDeviceVersion indexes a finished table with no start-up work.
constexpr FirmwareTable kMinimumFirmware = buildFirmwareTable();

constexpr const char* kVersionsCaption = "Versions error";
constexpr const char* kNewerProgramText =
    "A newer version of the program can be downloaded from the manufacturer's web site.";

// "Ostra5" for an expander, "Ostra-M3" for router 3 (node 19).
std::string nodeNumberText(int number) {
    return number < kExpanderCount ? FormatMessageText("Ostra%d", number)
                                   : FormatMessageText("Ostra-M%d", number - kExpanderCount);
}

std::string otherSystemText(std::uint16_t code) {
    // Only the high byte of the code is printed, followed by literal "XX"; for example, code
    // 0x3A17 gives "3aXX".
    return FormatMessageText("Expander, which is connected to a PC, belongs to another system (%2xXX)",
                             code >> 8);
}

}  // namespace

// Reads the identity block of the node on the line and hands its system code and number back
// through the out-parameters. It then applies each check selected in flags in turn. The first
// check that fails shows its message, closes the port and returns kRunStopped. A failed read
// closes the port and returns kRunExchangeFailed with no message.
int CProgramDialog::CheckConnectedExpander(int flags, std::uint16_t& code, int& number) {
    IdentityBlock block{};
    if (ReadRom(port(), kRomIdentityBlock, block) != kLinkOk) {
        port().Close();
        return kRunExchangeFailed;
    }
    // The out-parameters are written only after a good read, so on failure the caller keeps its
    // old values.
    code = identitySystemCode(block);
    number = identityNodeNumber(block);

    const std::uint16_t own = systemCode16(model());
    const auto refuse = [&](const std::string& text, const char* caption) {
        ShowError(text, caption);
        port().Close();
        return kRunStopped;
    };
    // Flags may be combined, and the checks run in this order: with kCheckNotCleared and
    // kCheckSystem both set, a cleared node is reported as cleared, not as another system.
    if ((flags & kCheckNotCleared) && code == kClearedSystemCode)
        return refuse("Expander is cleared. \nIt should be previously programmed", "Programming error");
    // Unlike kCheckSystem below, this check also lets a blank node through.
    if ((flags & kCheckSystemOrCleared) && code != own && code != kClearedSystemCode)
        return refuse(otherSystemText(code), "Programming error (different system codes)");
    if ((flags & kCheckSystem) && code != own)
        return refuse(otherSystemText(code), "Programming error (different system codes)");
    if ((flags & kCheckIsCoordinator) && number != 0) {
        return refuse(FormatMessageText(
                          "Expander, which is connected with a PC, must be \nwireless system coordinator and "
                          "must have the number 0.\nInstead, it has number %s.",
                          nodeNumberText(number).c_str()),
                      "Error (expander isn't a coordinator of the system)");
    }
    if ((flags & kCheckIsRequested) && number != m_nExpander) {
        return refuse(FormatMessageText("Expander, which is connected to a PC, has the number %s.",
                                        nodeNumberText(number).c_str()),
                      "Error (expanders' different numbers)");
    }
    return kRunOk;
}

// Asks the coordinator on the line whether node n is in its address table and is currently heard.
// An out-of-range n closes the port before any exchange.
int CProgramDialog::CheckKnownToCoordinator(int n) {
    if (n < 0 || n >= kNodeCount) {
        port().Close();
        return kRunExchangeFailed;
    }
    const bool dynamic = isDynamicRouting(model());
    const bool router = n >= kExpanderCount;
    const int r = n - kExpanderCount;

    // Static routing keeps two address bytes per node; dynamic routing one, the router's second.
    std::array<std::uint8_t, 2> entry{};
    // Address examples: with static routing, node 3 reads two bytes at table+6; with dynamic
    // routing, router 2 reads one byte at table+5. A dynamic-routing expander reads one byte at
    // table+2n.
    const auto entryAddress = static_cast<std::uint16_t>(
        dynamic && router ? kRomExpanderAddressTable + 1 + 2 * r : kRomExpanderAddressTable + 2 * n);
    // A one-byte read fills only entry[0]; entry[1] keeps its zero from the initializer.
    if (ReadRom(port(), entryAddress, std::span(entry.data(), dynamic ? 1 : 2)) != kLinkOk) {
        port().Close();
        return kRunConnectFailed;
    }
    if (!addressTableListsNode(dynamic, entry[0], entry[1])) {
        ShowError(router ? FormatMessageText(
                               "Router %d is unknown to NC (Ostra 0). It wasn't programmed, \nor after its "
                               "programming the CN (Ostra0) hasn't been reprogrammed.",
                               r)
                         : FormatMessageText(
                               "Expander %d unknown CN (Ostra0). It wasn't programmed, \nor after its "
                               "programming the CN (Ostra0) hasn't been reprogrammed.",
                               n),
                  "Error");
        port().Close();
        return kRunExchangeFailed;
    }

    std::array<std::uint8_t, 2> mask{};
    // The router link mask is read only for a router under dynamic routing; every other case reads
    // the common mask.
    if (ReadRam(port(), dynamic && router ? kRamRouterLinkMask : kRamLinkMask, mask) != kLinkOk) {
        port().Close();
        return kRunConnectFailed;
    }
    const unsigned heard = mask[0] | mask[1] << 8;
    // The two bytes form a little-endian 16-bit mask and bit n%16 is tested; for example, node 19
    // tests bit 3.
    if ((heard >> (n % 16)) & 1u) return kRunOk;
    ShowError(router ? FormatMessageText("Router %d is in no connection with CN (Ostra 0)!", r)
                     : FormatMessageText("Expander %d doesn't have link with CN (Ostra 0)!", n),
              "Error");
    return kRunConnectFailed;
}

// Only the low five type bits and the low three subtype bits take part in the checks and the table
// lookup.
bool CProgramDialog::CheckDeviceVersion(std::uint8_t identity, int type, int subtype) {
    const int t = type & 0x1F;
    const int s = subtype & 0x07;
    const char* name = DeviceLongName(t, s);
    const int kind = identityKind(identity);
    // Identity kinds 1 to 3 take only device types up to 5, whatever their firmware version.
    if (kind >= 1 && kind <= 3 && t > 5) {
        ShowError(FormatMessageText("Device \n ''%s'' \nsupported only by two-antenna expanders!", name),
                  kVersionsCaption);
        return false;
    }
    const int needed = kMinimumFirmware[static_cast<std::size_t>(t)][static_cast<std::size_t>(s)];
    if (needed == kNotProgrammable) {
        ShowError(FormatMessageText(
                      "Device programming \n ''%s'' \nnot supported by the current program version!", name) +
                      "\n\n" + kNewerProgramText,
                  kVersionsCaption);
        return false;
    }
    // For example, type 3 subtype 4 needs 10, so firmware 9 is refused with "version 10 (or
    // later)".
    if (firmwareVersion(identity) < needed) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "Device \n ''%s'' \nsupported only by expanders \nfirmware version %d (or later)!",
                      name, needed);
        ShowError(text, kVersionsCaption);
        return false;
    }
    return true;
}

// Closes the port whether or not the session ended; the bar reaches 100 only on success, and a
// link failure maps to kRunExchangeFailed.
int CProgramDialog::FinishProgramming() {
    SetStatus("Programming completion");
    ShowProgress(0);
    StepPause();
    const int result = EndSession(port());
    if (result == kLinkOk) ShowProgress(100);
    port().Close();
    return result == kLinkOk ? kRunOk : kRunExchangeFailed;
}

// Drops the fraction, then splits into minutes and seconds padded to width 2: 125.7 gives " 2 min
// 5 sec", and 42.9 gives "42 sec.".
std::string FormatProgressTime(double seconds) {
    const double whole = std::floor(seconds);
    const double minutes = std::floor(whole / 60);
    char text[64];
    if (minutes > 0) {
        std::snprintf(text, sizeof text, "%2.0f min %2.0f sec", minutes, whole - 60 * minutes);
    } else {
        std::snprintf(text, sizeof text, "%2.0f sec.", whole);
    }
    return text;
}

}  // namespace vessari
