// New system's requests carried out by the Configuration tab.
#include "editor/ui/config_system_ui.h"

#include "editor/ui/cconfig.h"
#include "editor/ui/crouting_type.h"

namespace vessari {

std::optional<RoutingChoice> ConfigSystemUi::ChooseRouting(bool dynamic) {
    // The dialog starts on Dynamic when `dynamic` is set; its 1/0 fields for routing and the "do
    // not show" tick are turned into booleans.
    CRoutingType dialog(dynamic ? 1 : 0, m_config.state().messages(), &m_config);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return RoutingChoice{dialog.m_nRouting == 1, dialog.m_nCheck == 1};
}

int ConfigSystemUi::SaveSystemAs() {
    // Passes the main window's return code through unchanged.
    return m_config.mainWindow().SaveSystemAs();
}

void ConfigSystemUi::ShowTreeAndList() {
    m_config.FillTree();
    m_config.FillDeviceList();
}

void ConfigSystemUi::SystemProperties() {
    m_config.SystemProperties();
}

}  // namespace vessari
