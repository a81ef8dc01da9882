// Node editing's requests carried out by the Configuration tab.
#include "editor/ui/config_node_ui.h"

#include "editor/ui/cadd_device.h"
#include "editor/ui/cconfig.h"

namespace vessari {

std::optional<NodeKindChoice> ConfigNodeUi::ChooseKind(std::span<const NodeKindEntry> entries,
                                                       bool askQuantity) {
    // Quantity is offered only when the caller asks for it and the model uses dynamic routing.
    const bool showQuantity = askQuantity && isDynamicRouting(m_config.state().model());
    CAddDevice chooser(entries, m_config.images(), showQuantity, m_config.state().messages(), &m_config);
    if (chooser.exec() != QDialog::Accepted) return std::nullopt;
    return NodeKindChoice{chooser.m_nResult, chooser.m_nQuantity};
}

bool ConfigNodeUi::ExpanderProperties(std::uint32_t address) {
    // Only a dialog result of 1 counts as confirmed; any other value reports false.
    return m_config.ExpanderProperties(address) == 1;
}

bool ConfigNodeUi::RouterProperties(std::uint32_t address) {
    return m_config.RouterProperties(address) == 1;
}

void ConfigNodeUi::ShowTree(std::uint32_t selectData) {
    m_config.FillTree();
    m_config.SelectTreeItem(selectData);
}

// Refills both views without selecting anything, unlike ShowTree.
void ConfigNodeUi::ShowTreeAndList() {
    m_config.FillTree();
    m_config.FillDeviceList();
}

bool ConfigNodeUi::RunClearing(int node, const std::string& caption) {
    const auto& runner = m_config.clearingRunner();
    // With no clearing runner set, clearing reports failure and nothing runs.
    return runner ? runner(node, caption) : false;
}

}  // namespace vessari
