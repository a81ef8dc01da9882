// The Configuration tab's programming commands for expanders and routers.
#include "core/programming/cprogram_dialog.h"
#include "core/ui/program_progress_window.h"
#include "editor/program_command.h"
#include "editor/topology_address.h"
#include "editor/ui/cconfig.h"

namespace vessari {

void CConfig::ProgramExpander(std::uint32_t address) {
    const SystemModel& m = m_state.model();
    const int n = FindExpanderByAddress(m, address);
    if (n < 0 || n >= kExpanderCount) return;
    if (!MasterAllowsProgramming(m, n, m_state.messages())) return;
    runProgramming(n, ProgramExpanderCaption(n));
}

void CConfig::ProgramRouter(std::uint32_t address) {
    const int node = FindExpanderByAddress(m_state.model(), address);
    if (node < kExpanderCount || node >= kNodeCount) return;
    runProgramming(node, ProgramRouterCaption(node));
}

void CConfig::runProgramming(int node, const std::string& caption) {
    CProgramDialog request(m_state.programServices());
    request.m_pModel = &m_state.model();
    request.m_pRandom = &m_state.random;
    request.m_nExpander = node;
    request.m_nParam = 0;
    request.m_nOperation = PROG_OP_PROGRAM;
    request.m_strCaption = caption;
    // Programming ends with Cancel also when it succeeded; the views show the marks either way.
    RunProgramDialog(request, this);
    FillTree();
    FillDeviceList();
}

}  // namespace vessari
