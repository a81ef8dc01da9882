// What adding and removing system devices asks of the Configuration tab: the kind chooser, the device's
// sheet, the rebuilt views and the engine's removal from the CN.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "editor/node_kinds.h"

namespace vessari {

class SystemDeviceUi {
public:
    virtual ~SystemDeviceUi() = default;
    // The chooser over `entries`, without a quantity: the chosen entry's code, nothing when cancelled.
    virtual std::optional<int> ChooseSystemDeviceKind(std::span<const NodeKindEntry> entries) = 0;
    // The property sheet of the system device with this tree item data (0x800 | slot 1-8).
    virtual void SystemDeviceProperties(std::uint32_t itemData) = 0;
    // Rebuilds the tree and the device list.
    virtual void ShowTreeAndList() = 0;
    // Runs the engine's removal of slot 0-7 from the CN with this caption; true only when its window ended
    // with OK.
    virtual bool RunSystemDeviceRemoval(int slot, const std::string& caption) = 0;
};

}  // namespace vessari
