// The Configuration tab's reading, clearing and service commands: read a node or the whole system, clear a
// node, the memory dump and the RAM/ROM tool.
#include <cstring>

#include "core/link/expander_memory_dump.h"
#include "core/link/link_busy.h"
#include "core/programming/cprogram_dialog.h"
#include "core/ui/cread_write_ramrom.h"
#include "core/ui/program_progress_window.h"
#include "editor/program_command.h"
#include "editor/topology_address.h"
#include "editor/ui/cconfig.h"

namespace vessari {

// The caption is chosen by node range. Both views are refilled, and the dialog's end is mapped to
// 1 for OK or 2 for anything else. When result is given it receives the request's own result code,
// which can report failure even after OK.
int CConfig::readNode(int node, bool quiet, int* result) {
    const std::string caption = node < kExpanderCount ? ReadExpanderCaption(node) : ReadRouterCaption(node);
    const int ended = runRequest(node, PROG_OP_READ, 0, 0, caption, quiet, result);
    FillTree();
    FillDeviceList();
    return ended == QDialog::Accepted ? 1 : 2;
}

int CConfig::ReadExpander(std::uint32_t address, bool quiet) {
    const int n = FindExpanderByAddress(m_state.model(), address);
    // An address that is not an expander returns 2, the same as a failed reading.
    if (n < 0 || n >= kExpanderCount) return 2;
    return readNode(n, quiet);
}

int CConfig::ReadRouter(std::uint32_t address, bool quiet) {
    const int node = FindExpanderByAddress(m_state.model(), address);
    if (node < kExpanderCount || node >= kNodeCount) return 2;
    return readNode(node, quiet);
}

// Reads node 0 first, then every present expander and, under dynamic routing, every present
// router. It stops at the first failure, and presence is tested on the model as the node 0 reading
// left it.
void CConfig::ReadAllProperties() {
    SystemModel& m = m_state.model();
    const std::uint16_t before = systemCode16(m);
    const std::uint32_t cnHeader = m.Expanders[0].ExpanderHeader;
    // Node 0's Present bit is forced on for its reading. If the window does not end with OK, only
    // that bit is restored from the saved header.
    ExpanderHeaderBits::Present::assign(m.Expanders[0].ExpanderHeader, 1);
    int result = 0;
    int end = readNode(0, true, &result);
    if (end == 2) {
        ExpanderHeaderBits::Present::assign(m.Expanders[0].ExpanderHeader,
                                            ExpanderHeaderBits::Present::get(cnHeader));
        FillTree();
        return;
    }
    // A changed 16-bit system code means another system was read, so the texts kept for the
    // previous one are dropped.
    if (systemCode16(m) != before) forgetOtherSystem();
    FillTree();
    FillDeviceList();
    // A reading that failed part way ends its window with OK too; it ends the collection all the same.
    bool failed = result != kRunOk;
    for (int i = 1; i < kExpanderCount && !failed; ++i) {
        if (!isExpanderPresent(m, i)) continue;
        end = readNode(i, true, &result);
        failed = end == 2 || result != kRunOk;
    }
    if (isDynamicRouting(m)) {
        for (int r = 0; r < kRouterCount && !failed; ++r) {
            if (!RouterFlagsBits::Present::test(m.Routers[r].RouterFlags)) continue;
            end = readNode(kExpanderCount + r, true, &result);
            failed = end == 2 || result != kRunOk;
        }
    }
    // The success message needs no failure and a final end of 1; with no other nodes present, end
    // still holds node 0's 1.
    if (!failed && end == 1) {
        m_state.messages().show("System properties reading has successfully completed!", "Operation success",
                                MsgIcon::Information);
    }
}

// Clears the comments, partition comments and user names, and marks the last system unknown. The
// model is treated as a new untouched one with no file, and the window title is updated.
void CConfig::forgetOtherSystem() {
    SystemModel& m = m_state.model();
    std::memset(m.Comments, 0, sizeof m.Comments);
    std::memset(m.PartitionComments, 0, sizeof m.PartitionComments);
    std::memset(m.UserNames, 0, sizeof m.UserNames);
    SettingsFlags::LastSystemKnown::assign(m_state.settings.Flags, 0);
    m_state.untouchedNew = true;
    m_state.titleBuffer = "New...";
    m_state.systemFile.clear();
    m_mainWindow.UpdateTitle();
}

void CConfig::ClearExpander(std::uint32_t address) {
    const int n = FindExpanderByAddress(m_state.model(), address);
    if (n < 0 || n >= kExpanderCount) return;
    runRequest(n, PROG_OP_CLEAR, 0, 0, ClearExpanderCaption(n));
    FillDeviceList();
}

void CConfig::ClearRouter(std::uint32_t address) {
    const int node = FindExpanderByAddress(m_state.model(), address);
    if (node < kExpanderCount || node >= kNodeCount) return;
    runRequest(node, PROG_OP_CLEAR, 0, 0, ClearRouterCaption(node));
    FillDeviceList();
}

bool CConfig::runClearing(int node, const std::string& caption) {
    // True only when the clearing window ends with OK.
    return runRequest(node, PROG_OP_CLEAR, 0, 0, caption) == QDialog::Accepted;
}

int CConfig::DumpExpanderMemory() {
    // The scope holds the link's busy state for the whole dump.
    LinkBusyScope busy(m_state.linkBusy);
    return vessari::DumpExpanderMemory(m_state.comPort, m_state.programDir);
}

void CConfig::OpenRamRomTool() {
    LinkBusyScope busy(m_state.linkBusy);
    CReadWriteRAMROM tool(m_state.comPort, m_state.model(), m_ramRomInputs, this);
    tool.exec();
    // The tool's inputs are kept so the next opening starts from them.
    m_ramRomInputs = tool.inputs();
}

}  // namespace vessari
