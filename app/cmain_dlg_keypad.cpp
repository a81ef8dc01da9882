// The main window's keypad export and import.
#include <cstring>
#include <memory>

#include "app/cmain_dlg.h"
#include "app/main_tabs.h"
#include "core/programming/cprogram_dialog.h"
#include "core/ui/program_progress_window.h"
#include "editor/ui/cconfig.h"

namespace vessari {
namespace {

void rebuildConfiguration(QWidget* page) {
    // A page not built yet shows the model when it is built.
    if (auto* config = qobject_cast<CConfig*>(page)) {
        config->FillTree();
        config->FillDeviceList();
    }
}

}  // namespace

void CMainDlg::OnKeypadExport() {
    CProgramDialog request(m_state.programServices());
    request.m_pModel = &m_state.model();
    request.m_nOperation = PROG_OP_KEYPAD_EXPORT;
    request.m_nSettingsFlags = m_state.settings.Flags;
    request.m_strCaption = "System export to KM-R";
    RunProgramDialog(request, this);
}

void CMainDlg::OnKeypadImport() {
    if (!QuerySaveChanges()) return;
    auto& s = m_state.settings;
    m_state.newSystem();
    std::memset(s.LastSystemPath, 0, sizeof s.LastSystemPath);
    SettingsFlags::LastSystemKnown::assign(s.Flags, 0);
    setSaved(m_state.model(), false);
    m_settingsFile.Save();
    UpdateTitle();
    rebuildConfiguration(builtPage(kConfigurationTab));

    const auto fresh = std::make_unique<SystemModel>(m_state.model());
    CProgramDialog request(m_state.programServices());
    request.m_pModel = &m_state.model();
    request.m_nOperation = PROG_OP_KEYPAD_IMPORT;
    request.m_nSettingsFlags = s.Flags;
    request.m_strCaption = "System import from KM-R";
    RunProgramDialog(request, this);
    // An imported system is in no file yet: closing or opening another must ask to save it.
    if (std::memcmp(fresh.get(), &m_state.model(), sizeof(SystemModel)) != 0) {
        m_state.untouchedNew = false;
        UpdateTitle();
    }
    rebuildConfiguration(builtPage(kConfigurationTab));
}

}  // namespace vessari
