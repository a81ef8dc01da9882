// What starting a new system asks of the program, answered by the Configuration tab and the main window.
#pragma once

#include "editor/new_system_ui.h"

namespace vessari {

class CConfig;

class ConfigSystemUi final : public NewSystemUi {
public:
    explicit ConfigSystemUi(CConfig& config) : m_config(config) {}

    std::optional<RoutingChoice> ChooseRouting(bool dynamic) override;
    int SaveSystemAs() override;
    void ShowTreeAndList() override;
    void SystemProperties() override;

private:
    CConfig& m_config;
};

}  // namespace vessari
