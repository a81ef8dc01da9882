// Sheet kinds by expander type and subtype.
#include "editor/node_sheet_layout.h"

#include <cstdio>

#include "editor/config_tree.h"

namespace vessari {
namespace {

// Formats one number into a caption through a 64-byte buffer, so a longer result is cut short by
// snprintf; `format` must take exactly one int.
std::string numbered(const char* format, int n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// Builds the TMEK-I or TMEK-M sheet. Node 0 never gets the Relay page, and other nodes get it only
// while expander 0's subtype is below 16.
NodeSheetLayout tmekVariant(const SystemModel& m, int n, NodeSheetKind kind, const char* format) {
    NodeSheetLayout layout{kind, numbered(format, n), {NodePage::General, NodePage::Partitions}};
    // The relay page only while the CN is a plain kind; a -I or -M CN has no relays to link.
    if (n != 0 && m.ExpanderSubtype[0] < 16) layout.pages.push_back(NodePage::Relay);
    layout.pages.push_back(NodePage::Users);
    return layout;
}

}  // namespace

// Router nodes are numbered in the caption from their offset past the expanders, so node
// kExpanderCount + 1 is captioned as router 1.
NodeSheetLayout NodeSheetLayoutOf(const SystemModel& m, int node) {
    if (node >= kExpanderCount && node < kNodeCount) {
        return {NodeSheetKind::Router,
                numbered("Properties of router Ostra-M %d", node - kExpanderCount),
                {NodePage::General}};
    }
    // Negative and out-of-range nodes get the default layout, whose kind None means no sheet.
    if (node < 0 || node >= kExpanderCount) return {};
    switch (ExpanderHeaderBits::ExpanderType::get(m.Expanders[node].ExpanderHeader)) {
        case 0:
            switch (ExpanderVariant(m, node)) {
                case 1:
                    return tmekVariant(m, node, NodeSheetKind::TmekI, "Properties of expander TMEK-I %d");
                case 2:
                    return tmekVariant(m, node, NodeSheetKind::TmekM, "Properties of expander TMEK-M %d");
                // The plain TMEK always has the Relay page, node 0 included, unlike the -I and -M
                // variants.
                default:
                    return {NodeSheetKind::Tmek,
                            numbered("Properties of expander TMEK %d", node),
                            {NodePage::General, NodePage::Partitions, NodePage::Relay, NodePage::Users}};
            }
        case 1:
            return {NodeSheetKind::Tmef,
                    numbered("Properties of expander TMEF %d", node),
                    {NodePage::General, NodePage::TmefPartitions}};
        // Type 2 has one fixed caption with no node number.
        case 2:
            return {NodeSheetKind::Tmef240,
                    "Properties of expander TMEF-240",
                    {NodePage::General, NodePage::TmefPartitions}};
        // Unknown expander types get no sheet.
        default:
            return {};
    }
}

}  // namespace vessari
