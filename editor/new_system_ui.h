// What starting a new system asks of the program's windows: the routing dialog, saving under a new name,
// the rebuilt views and the system property sheet.
#pragma once

#include <optional>

namespace vessari {

struct RoutingChoice {
    bool dynamic = false;
    bool dontAskAgain = false;  // "Do not show this window anymore"
};

class NewSystemUi {
public:
    virtual ~NewSystemUi() = default;
    // The routing dialog with its radio on `dynamic` and its check box clear; nothing when cancelled.
    virtual std::optional<RoutingChoice> ChooseRouting(bool dynamic) = 0;
    // "Save as" with its file dialog; 0 when the system was saved.
    virtual int SaveSystemAs() = 0;
    virtual void ShowTreeAndList() = 0;
    virtual void SystemProperties() = 0;
};

}  // namespace vessari
