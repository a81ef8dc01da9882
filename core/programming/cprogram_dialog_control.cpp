// Control commands: partition, group, bypass and mode requests through the CN's mailbox, restarts, a
// command to one detector, and the reading of the child devices' status bytes.
#include <array>
#include <cstdio>
#include <mutex>
#include <string>

#include "core/model/bit_field.h"
#include "core/programming/cprogram_dialog.h"
#include "core/programming/message_text.h"
#include "core/programming/settings_memory.h"

namespace vessari {
namespace {

using Mailbox = std::array<std::uint8_t, kMailboxSize>;

constexpr std::uint32_t kConfirmationWaitMs = 400;  // the CN takes a control request within this time
constexpr std::uint32_t kBetweenGroupsMs = 500;
constexpr int kStatusGroups = 8;           // the 64 slots in groups of eight
constexpr int kStatusSlotsThroughCn = 48;  // devices of these slots decide which groups are read
constexpr std::uint16_t kRamDeviceStatus = 0x0200;

// Control sub-codes.
constexpr std::uint8_t kSubCodeSupervision = 2;
constexpr std::uint8_t kSubCodeRestart = 10;
constexpr std::uint8_t kSubCodeMode = 11;
constexpr std::uint8_t kSubCodeGroups = 12;

constexpr int kLocalPartitionFlag = 0x100;

std::uint16_t nodeAddress(const SystemModel& m, int node) {
    if (node < kExpanderCount)
        return static_cast<std::uint16_t>(ExpanderHeaderBits::Address::get(m.Expanders[node].ExpanderHeader));
    return static_cast<std::uint16_t>(
        RouterFlagsBits::Address::get(m.Routers[node - kExpanderCount].RouterFlags));
}

// Bytes 0-2 of a control request to `node`: the request code and the node's address digits, or the
// dynamic-routing mark.
Mailbox controlRequest(const SystemModel& m, int node, std::uint8_t subCode) {
    Mailbox r{};
    const std::uint16_t address = nodeAddress(m, node);
    r[0] = MBX_CMD_CONTROL;
    r[1] = LowByte(address >> 2);
    r[2] = isDynamicRouting(m) ? kDynamicRoutingMark : LowByte((address & 3) << 6);
    r[3] = subCode;
    return r;
}

// The groups request goes to the CN at its fixed address.
Mailbox groupsRequest(const SystemModel& m, int mask, int on) {
    Mailbox r{};
    const bool dynamic = isDynamicRouting(m);
    r[0] = MBX_CMD_CONTROL;
    r[1] = dynamic ? kDynamicRoutingMark : 0;
    r[2] = dynamic ? kDynamicRoutingMark : 0;
    r[3] = kSubCodeGroups;
    r[4] = LowByte(static_cast<unsigned>(mask));
    r[5] = LowByte(static_cast<unsigned>(on & 1) << 1);
    return r;
}

Mailbox partitionRequest(const SystemModel& m, int node, int item, int action) {
    Mailbox r = controlRequest(m, node, LowByte(static_cast<unsigned>(action)));
    const int p = item & 0x0F;
    r[4] = p < 8 ? LowByte(1u << p) : 0;
    r[5] = p >= 8 ? LowByte(1u << (p - 8)) : 0;
    r[6] = (item & kLocalPartitionFlag) ? 1 : 0;
    return r;
}

// Whether a device of the group's slots below 48 is present, stored in the expander and in partition p.
bool groupHoldsPartition(const ExpanderRecord& e, int group, int p) {
    for (int slot = group * 8; slot < group * 8 + 8 && slot < kStatusSlotsThroughCn; ++slot) {
        const std::uint32_t word = e.Devices[slot].DeviceWord;
        if (DeviceWordBits::Present::test(word) && DeviceWordBits::Stored::test(word) &&
            static_cast<int>(DeviceWordBits::Partition::get(word)) == p)
            return true;
    }
    return false;
}

// The connected node must be the CN (or, for status readings and detector commands, the target) of this
// system: what the two connection-dependent runners say otherwise.
std::string wrongNodeText(const char* purpose, int n) {
    return FormatMessageText((std::string("PC must be connected to Ostra or CN (OstraO)\n") + purpose +
                              "\nInstead, this PC is connected to Ostra %d")
                                 .c_str(),
                             n);
}

// Connects with the CN's code and checks the node on the line with `flags`; 0 with its number in n, 1 when
// the connection failed, 2 when a check failed (port closed).
int connectChecked(CProgramDialog& d, int flags, int& n) {
    ConnectionInfo id;
    if (d.ConnectExpander(true, id) != kRunOk) return kRunConnectFailed;
    std::uint16_t code = 0;
    if (d.CheckConnectedExpander(flags, code, n) != kRunOk) {
        d.port().Close();
        return kRunExchangeFailed;
    }
    d.StoreConnectedIdentity(id, n, code);
    return kRunOk;
}

// The steps every control request shares once the PC is connected and the checks have passed.
class ControlRequest {
public:
    explicit ControlRequest(CProgramDialog& d) : m_d(d) {}

    int send(const Mailbox& request) {
        m_d.SetStatus("Sending control command ...");
        m_d.ShowProgress(0);
        m_d.StepPause();
        if (WriteRam(m_d.port(), kRamCommandMailbox, request) != kLinkOk) return failed();
        m_d.ShowProgress(100);
        m_d.SetStatus("Waiting for command reception confirmation...");
        m_d.ShowProgress(0);
        m_d.Wait(kConfirmationWaitMs);
        std::array<std::uint8_t, 1> first{};
        if (ReadRam(m_d.port(), kRamCommandMailbox, first) != kLinkOk) return failed();
        if (first[0] != 0) {
            m_d.messages().show("Expander isn't proceeding the command sent", "Error", MsgIcon::Error);
            m_d.port().Close();
            return kRunNotTaken;
        }
        m_d.ShowProgress(100);
        return m_d.FinishProgramming();
    }

    // Connects with the CN's code and, unless told not to, checks that the CN of this system is on the
    // line and, for a target other than the CN, that the CN knows it.
    int connect(bool checkCn, bool checkTarget) {
        if (!checkCn) {
            ConnectionInfo id;
            return m_d.ConnectExpander(true, id) == kRunOk ? kRunOk : kRunConnectFailed;
        }
        int n = 0;
        if (const int result = connectChecked(m_d, kCheckIsCoordinator | kCheckSystem, n); result != kRunOk)
            return result;
        if (checkTarget && m_d.m_nExpander != 0 && m_d.CheckKnownToCoordinator(m_d.m_nExpander) != kRunOk) {
            m_d.port().Close();
            return kRunStopped;
        }
        return kRunOk;
    }

private:
    int failed() {
        m_d.port().Close();
        return kRunExchangeFailed;
    }

    CProgramDialog& m_d;
};

}  // namespace

// ---------------------------------------------------------------- control requests

int CProgramDialog::SendPartitionCommand() {
    if (m_nExpander < 0 || m_nExpander >= kExpanderCount) return kRunStopped;
    ControlRequest control(*this);
    if (const int result = control.connect(true, true); result != kRunOk) return result;
    return control.send(partitionRequest(model(), m_nExpander, m_nItem, m_nParam));
}

int CProgramDialog::SendGroupsCommand() {
    ControlRequest control(*this);
    if (const int result = control.connect(true, false); result != kRunOk) return result;
    return control.send(groupsRequest(model(), m_nItem, m_nParam));
}

int CProgramDialog::SendSupervisionCommand() {
    if (m_nExpander < 0 || m_nExpander >= kExpanderCount) return kRunStopped;
    ControlRequest control(*this);
    if (const int result = control.connect(true, true); result != kRunOk) return result;
    Mailbox request = controlRequest(model(), m_nExpander, kSubCodeSupervision);
    request[4] = LowByte(static_cast<unsigned>(m_nParam) | static_cast<unsigned>(m_nItem & 1) << 7);
    return control.send(request);
}

int CProgramDialog::SendModeCommand() {
    ControlRequest control(*this);
    if (const int result = control.connect(false, false); result != kRunOk) return result;
    Mailbox request = controlRequest(model(), m_nExpander, kSubCodeMode);
    request[4] = LowByte(static_cast<unsigned>(m_nParam) & 3);
    return control.send(request);
}

int CProgramDialog::RestartExpander() {
    if (m_nExpander < 0 || m_nExpander >= kExpanderCount) return kRunStopped;
    ControlRequest control(*this);
    if (const int result = control.connect(false, false); result != kRunOk) return result;
    if (m_nExpander != 0) return control.send(controlRequest(model(), m_nExpander, kSubCodeRestart));
    const int result = vessari::RestartExpander(port());
    port().Close();
    return result == kLinkOk ? kRunOk : kRunExchangeFailed;
}

// ---------------------------------------------------------------- a detector, and the status bytes

int CProgramDialog::RemoteControlDevice() {
    const int i = m_nExpander;
    if (i < 0 || i >= kExpanderCount || m_nParam < 1 || m_nParam >= kDeviceSlots) return kRunStopped;
    int n = 0;
    if (const int result = connectChecked(*this, kCheckNotCleared | kCheckSystem, n); result != kRunOk)
        return result;
    const bool remote = n == 0 && i != 0;
    if (n != i && !remote) {
        messages().show(wrongNodeText("for remote control execution.", n), "Error", MsgIcon::Error);
        port().Close();
        return kRunExchangeFailed;
    }
    if (remote && CheckKnownToCoordinator(i) != kRunOk) {
        port().Close();
        return kRunStopped;
    }
    // The device's control period (radio byte 0, bits 2-3) decides how long its delivery may take.
    const int period = (model().Expanders[i].Devices[m_nParam].RadioSettings[0] >> 2) & 3;
    const int sent = SendRemoteCommand(LowByte(static_cast<unsigned>(m_nItem)), remote, period);
    if (sent == 2) return kRunExchangeFailed;
    if (sent != 0) {
        port().Close();
        return kRunConnectFailed;
    }
    return FinishProgramming();
}

int CProgramDialog::ReadChildDevicesStatus() {
    const int i = m_nExpander;
    if (i < 0 || i >= kExpanderCount) return kRunStopped;
    int n = 0;
    if (const int result = connectChecked(*this, kCheckNotCleared | kCheckSystem, n); result != kRunOk)
        return result;

    std::array<std::uint8_t, kDeviceSlots> status{};
    const auto keep = [&](int first, int count) {
        if (!m_services.monitor) return;
        std::lock_guard lock(m_services.monitor->mutex);
        for (int slot = first; slot < first + count; ++slot)
            m_services.monitor->DeviceStatusWords[i][slot] = status[static_cast<std::size_t>(slot)];
    };

    if (n == i) {
        SetStatus("Status reading: 0%");
        ShowProgress(0);
        if (ReadRam(port(), kRamDeviceStatus, status) != kLinkOk) {
            port().Close();
            return kRunExchangeFailed;
        }
        keep(0, kDeviceSlots);
        ShowProgress(100);
    } else if (n == 0) {
        if (CheckKnownToCoordinator(i) != kRunOk) {
            port().Close();
            return kRunStopped;
        }
        SetStatus("Remote information reading: 0%");
        ShowProgress(0);
        std::array<bool, kStatusGroups> needed{};
        int total = 0;
        for (int g = 0; g < kStatusGroups; ++g) {
            needed[static_cast<std::size_t>(g)] = groupHoldsPartition(model().Expanders[i], g, m_nItem);
            total += needed[static_cast<std::size_t>(g)];
        }
        const std::uint16_t address = nodeAddress(model(), i);
        int read = 0;
        for (int g = 0; g < kStatusGroups; ++g) {
            if (!needed[static_cast<std::size_t>(g)]) continue;
            const auto out = std::span(status).subspan(static_cast<std::size_t>(8 * g), 8);
            if (RequestRadioAnswer(address, static_cast<std::uint16_t>(kRamDeviceStatus + 8 * g), true, 8,
                                   out) != 0)
                return kRunExchangeFailed;
            keep(8 * g, 8);
            ++read;
            SetStatus(FormatMessageText("Remote information reading: %d%%", 100 * read / total));
            ShowProgress(100);
            if (read < total) Wait(kBetweenGroupsMs);
        }
        SetStatus("Remote information reading: 100%");
        ShowProgress(100);
    } else {
        messages().show(wrongNodeText("for child devices status reading.", n), "Error", MsgIcon::Error);
        port().Close();
        return kRunExchangeFailed;
    }
    port().Close();
    return kRunOk;
}

}  // namespace vessari
