// System-device editing's requests carried out by the Configuration tab.
#include "editor/ui/config_system_device_ui.h"

#include "editor/ui/cadd_device.h"
#include "editor/ui/cconfig.h"

namespace vessari {

// Uses the same chooser as node kinds with the quantity field hidden; only the kind index is
// returned, or nothing on cancel.
std::optional<int> ConfigSystemDeviceUi::ChooseSystemDeviceKind(std::span<const NodeKindEntry> entries) {
    CAddDevice chooser(entries, m_config.images(), false, m_config.state().messages(), &m_config);
    if (chooser.exec() != QDialog::Accepted) return std::nullopt;
    return chooser.m_nResult;
}

void ConfigSystemDeviceUi::SystemDeviceProperties(std::uint32_t itemData) {
    // The properties dialog's result is ignored here, unlike the node editing counterparts.
    m_config.SystemDeviceProperties(itemData);
}

void ConfigSystemDeviceUi::ShowTreeAndList() {
    m_config.FillTree();
    m_config.FillDeviceList();
}

bool ConfigSystemDeviceUi::RunSystemDeviceRemoval(int slot, const std::string& caption) {
    return m_config.RunSystemDeviceRemoval(slot, caption);
}

}  // namespace vessari
