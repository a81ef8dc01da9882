// The Configuration tab's link commands: programming expanders and routers, restarts, and the remote
// control and bypass of a device.
#include "core/programming/cprogram_dialog.h"
#include "core/ui/program_progress_window.h"
#include "editor/device_list.h"
#include "editor/program_command.h"
#include "editor/topology_address.h"
#include "editor/ui/cconfig.h"

namespace vessari {

// Resolves the address to an expander index and ignores routers and unknown addresses.
// MasterAllowsProgramming may then refuse, and it is given the messages so it can report why.
void CConfig::ProgramExpander(std::uint32_t address) {
    const SystemModel& m = m_state.model();
    const int n = FindExpanderByAddress(m, address);
    if (n < 0 || n >= kExpanderCount) return;
    if (!MasterAllowsProgramming(m, n, m_state.messages())) return;
    runProgramming(n, ProgramExpanderCaption(n));
}

void CConfig::ProgramRouter(std::uint32_t address) {
    const int node = FindExpanderByAddress(m_state.model(), address);
    // Only indices in the router range, kExpanderCount up to kNodeCount-1, are programmed here.
    if (node < kExpanderCount || node >= kNodeCount) return;
    runProgramming(node, ProgramRouterCaption(node));
}

// The dialog's end code is ignored; both views are refilled because programming can change the
// marks shown in the tree and in the list.
void CConfig::runProgramming(int node, const std::string& caption) {
    // Programming ends with Cancel also when it succeeded; the views show the marks either way.
    runRequest(node, PROG_OP_PROGRAM, 0, 0, caption);
    FillTree();
    FillDeviceList();
}

// Every link operation goes through one CProgramDialog built from the shared state. Returns the
// dialog's end code, and when result is given it receives the dialog's m_nResult.
int CConfig::runRequest(int node, int operation, int param, int item, const std::string& caption, bool quiet,
                        int* result) {
    CProgramDialog request(m_state.programServices());
    request.m_pModel = &m_state.model();
    request.m_pRandom = &m_state.random;
    request.m_nSettingsFlags = m_state.settings.Flags;
    request.m_nExpander = node;
    request.m_nParam = param;
    request.m_nItem = item;
    request.m_nOperation = operation;
    request.m_bQuiet = quiet;
    request.m_strCaption = caption;
    const int ended = RunProgramDialog(request, this);
    if (result) *result = request.m_nResult;
    return ended;
}

void CConfig::RestartExpander(std::uint32_t address) {
    const int n = FindExpanderByAddress(m_state.model(), address);
    if (n < 0 || n >= kExpanderCount) return;
    runRequest(n, PROG_OP_RESTART, 0, 0, RestartExpanderCaption(n));
    FillDeviceList();
}

void CConfig::RemoteControlDevice(std::uint32_t rowData, std::uint8_t code) {
    const int e = static_cast<int>(ListItemDataBits::Expander::get(rowData));
    const int s = static_cast<int>(ListItemDataBits::Slot::get(rowData));
    // The device's slot travels as the request's parameter and the control code as its item.
    runRequest(e, PROG_OP_REMOTE_CONTROL, s, code, RemoteControlCaption(s, e));
    FillDeviceList();
}

void CConfig::SetDeviceBypass(std::uint32_t rowData, int command) {
    const int e = static_cast<int>(ListItemDataBits::Expander::get(rowData));
    const int s = static_cast<int>(ListItemDataBits::Slot::get(rowData));
    // For example, for slot 5, Ignore sends parameter 5 and item 0, and Activate sends 5 and 1.
    // Activate-everything sends 0 and 1, while the caption still names slot 5.
    const int slot = command == kCmdActivateEverything ? 0 : s;
    const int item = command == kCmdIgnoreAddress ? 0 : 1;
    runRequest(e, PROG_OP_SUPERVISION, slot, item, BypassCaption(s, e));
    FillDeviceList();
}

}  // namespace vessari
