// What adding and removing nodes asks of the Configuration tab: the kind chooser, the property sheets,
// the rebuilt views and the engine's clearing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "editor/node_kinds.h"

namespace vessari {

struct NodeKindChoice {
    int code = -1;
    int quantity = 1;
};

class NodeEditorUi {
public:
    virtual ~NodeEditorUi() = default;
    // The chooser over `entries`; the quantity is asked only when `askQuantity`. Nothing when cancelled.
    virtual std::optional<NodeKindChoice> ChooseKind(std::span<const NodeKindEntry> entries,
                                                     bool askQuantity) = 0;
    // The property sheets; true when the user confirmed with OK.
    virtual bool ExpanderProperties(std::uint32_t address) = 0;
    virtual bool RouterProperties(std::uint32_t address) = 0;
    // Rebuilds the tree and selects the item with this data word.
    virtual void ShowTree(std::uint32_t selectData) = 0;
    // Rebuilds the tree and the device list.
    virtual void ShowTreeAndList() = 0;
    // Runs the engine's clearing of node 0-31 with this caption; true only when its window ended with OK.
    virtual bool RunClearing(int node, const std::string& caption) = 0;
};

}  // namespace vessari
