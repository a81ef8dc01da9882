// What adding and deleting child devices asks of the Configuration tab: the catalogue dialog, the child
// device sheet, the engine's removal and the rebuilt views.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "editor/child_device_rules.h"

namespace vessari {

struct ChildKindChoice {
    int code = -1;  // type, or type | 0x80 for a global device
    int subtype = 0;
    int quantity = 1;
};

class ChildDeviceEditorUi {
public:
    virtual ~ChildDeviceEditorUi() = default;
    // The catalogue over the four lists; nothing when cancelled or nothing was chosen.
    virtual std::optional<ChildKindChoice> ChooseChildKind(const std::array<AddDeviceCategory, 4>& lists) = 0;
    // The child device sheet for a device not placed yet, in expander t's slot 0; true when confirmed.
    virtual bool NewDeviceProperties(int t, ChildDeviceRecord& record, DeviceExtBlock& block) = 0;
    // The engine's removal of device s of expander e; true only when its window ended with OK.
    virtual bool RunDeviceRemoval(int e, int s) = 0;
    // Rebuilds the tree and selects the item with this data word.
    virtual void ShowTree(std::uint32_t selectData) = 0;
    // Rebuilds the device list.
    virtual void ShowList() = 0;
};

}  // namespace vessari
