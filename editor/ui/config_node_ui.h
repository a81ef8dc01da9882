// What node editing asks of the Configuration tab, answered by the tab's widgets.
#pragma once

#include "editor/node_editor_ui.h"

namespace vessari {

class CConfig;

class ConfigNodeUi final : public NodeEditorUi {
public:
    explicit ConfigNodeUi(CConfig& config) : m_config(config) {}

    std::optional<NodeKindChoice> ChooseKind(std::span<const NodeKindEntry> entries,
                                             bool askQuantity) override;
    bool ExpanderProperties(std::uint32_t address) override;
    bool RouterProperties(std::uint32_t address) override;
    void ShowTree(std::uint32_t selectData) override;
    void ShowTreeAndList() override;
    bool RunClearing(int node, const std::string& caption) override;

private:
    CConfig& m_config;
};

}  // namespace vessari
