// Which property sheet an expander or router gets: its kind, caption and pages.
#pragma once

#include <string>
#include <vector>

#include "core/model/system_model.h"

namespace vessari {

enum class NodeSheetKind { None, Tmek, TmekI, TmekM, Tmef, Tmef240, Router };
enum class NodePage { General, Partitions, TmefPartitions, Relay, Users };

struct NodeSheetLayout {
    NodeSheetKind kind = NodeSheetKind::None;  // None: the node gets no sheet
    std::string caption;
    std::vector<NodePage> pages;  // in the sheet's order
};

// Node 0-15 (expander) or 16-31 (router).
NodeSheetLayout NodeSheetLayoutOf(const SystemModel& m, int node);

inline bool isTmekFamily(NodeSheetKind kind) {
    return kind == NodeSheetKind::Tmek || kind == NodeSheetKind::TmekI || kind == NodeSheetKind::TmekM;
}

}  // namespace vessari
