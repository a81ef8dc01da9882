// What system-device editing asks of the Configuration tab, answered by the tab's widgets.
#pragma once

#include "editor/system_device_ui.h"

namespace vessari {

class CConfig;

class ConfigSystemDeviceUi final : public SystemDeviceUi {
public:
    explicit ConfigSystemDeviceUi(CConfig& config) : m_config(config) {}

    std::optional<int> ChooseSystemDeviceKind(std::span<const NodeKindEntry> entries) override;
    void SystemDeviceProperties(std::uint32_t itemData) override;
    void ShowTreeAndList() override;
    bool RunSystemDeviceRemoval(int slot, const std::string& caption) override;

private:
    CConfig& m_config;
};

}  // namespace vessari
