// Child device editing's requests carried out by the Configuration tab.
#include "editor/ui/config_child_ui.h"

#include "core/programming/cprogram_dialog.h"
#include "core/ui/program_progress_window.h"
#include "editor/device_list.h"
#include "editor/ui/cadd_device_new.h"
#include "editor/ui/cconfig.h"

namespace vessari {

// A cancelled dialog and a negative m_nResult both give no choice; otherwise the type, subtype and
// quantity come from the dialog.
std::optional<ChildKindChoice> ConfigChildUi::ChooseChildKind(const std::array<AddDeviceCategory, 4>& lists) {
    CAddDeviceNew dialog(lists, m_config.images(), m_config.state().messages(), &m_config);
    if (dialog.exec() != QDialog::Accepted || dialog.m_nResult < 0) return std::nullopt;
    return ChildKindChoice{dialog.m_nResult, dialog.m_nSubtype, dialog.m_nQuantity};
}

bool ConfigChildUi::NewDeviceProperties(int t, ChildDeviceRecord& record, DeviceExtBlock& block) {
    // The type is placed in the expander bits of otherwise zero item data, and only a dialog
    // result of 1 counts as confirmed.
    const std::uint32_t item = ListItemDataBits::Expander::set(0, static_cast<std::uint32_t>(t));
    return m_config.DeviceProperties(item, &record, &block) == 1;
}

bool ConfigChildUi::RunDeviceRemoval(int e, int s) {
    // Removal runs as a programming operation on expander e with parameter s, using the tab's
    // model and random source; it succeeds only when the progress dialog ends Accepted.
    CProgramDialog request(m_config.state().programServices());
    request.m_pModel = &m_config.state().model();
    request.m_pRandom = &m_config.state().random;
    request.m_nExpander = e;
    request.m_nParam = s;
    request.m_nOperation = PROG_OP_REMOVE;
    request.m_strCaption = "Detector deletion progress";
    return RunProgramDialog(request, &m_config) == QDialog::Accepted;
}

void ConfigChildUi::ShowTree(std::uint32_t selectData) {
    m_config.FillTree();
    // Selection comes after the refill, so it applies to the newly filled tree.
    m_config.SelectTreeItem(selectData);
}

void ConfigChildUi::ShowList() {
    m_config.FillDeviceList();
}

}  // namespace vessari
