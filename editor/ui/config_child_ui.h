// Child device editing's requests carried out by the Configuration tab.
#pragma once

#include "editor/child_device_editor_ui.h"

namespace vessari {

class CConfig;

// Hands each child-device request to the CConfig it holds by reference, so that tab must outlive
// this object.
class ConfigChildUi final : public ChildDeviceEditorUi {
public:
    explicit ConfigChildUi(CConfig& config) : m_config(config) {}

    std::optional<ChildKindChoice> ChooseChildKind(const std::array<AddDeviceCategory, 4>& lists) override;
    bool NewDeviceProperties(int t, ChildDeviceRecord& record, DeviceExtBlock& block) override;
    bool RunDeviceRemoval(int e, int s) override;
    void ShowTree(std::uint32_t selectData) override;
    void ShowList() override;

private:
    // Not owned.
    CConfig& m_config;
};

}  // namespace vessari
