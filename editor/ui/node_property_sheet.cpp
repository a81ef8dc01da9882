// The expander and router property sheets.
#include "editor/ui/node_property_sheet.h"

#include <QTabWidget>

#include <memory>
#include <vector>

#include "core/ui/cproperty_sheet.h"
#include "editor/general_page_values.h"
#include "editor/node_sheet_layout.h"
#include "editor/ui/ctmef_parts_props.h"
#include "editor/ui/ctmek_common_props.h"
#include "editor/ui/ctmek_parts_props.h"
#include "editor/ui/ctmek_relay_props.h"
#include "editor/ui/ctmek_user_props.h"

namespace vessari {
namespace {

// The page of a kind.
NodeSheetPage* makePage(NodePage page, SystemModel& work, int node, NodeSheetKind kind,
                        const SystemModel& model, bool showCodes, MessageService& messages) {
    // Every page edits `work`. Only General also reads the untouched `model`, to load its starting
    // values. A page value the switch does not list gives nullptr, which the caller skips.
    switch (page) {
        case NodePage::General:
            return new CTMEKCommonProps(work, node, kind, LoadGeneralPage(model, node), showCodes);
        case NodePage::Partitions:
            return new CTMEKPartsProps(work, node, messages);
        case NodePage::TmefPartitions:
            return new CTMEFPartsProps(work, node, messages);
        case NodePage::Relay:
            return new CTMEKRelayProps(work, node, kind, messages);
        case NodePage::Users:
            return new CTMEKUserProps(work, node, messages);
    }
    return nullptr;
}

// A mismatch counts only when a code change was asked for. For example, a new code of 1234
// confirmed as 1243 is a mismatch, but any pair is accepted while changeCode is false.
bool codesMismatch(const CTMEKCommonProps& general) {
    const GeneralPageValues& v = general.values();
    return v.changeCode && v.newCode != v.confirmCode;
}

}  // namespace

bool RunNodePropertySheet(SystemModel& model, int node, bool showCodes, MessageService& messages,
                          QWidget* parent) {
    const NodeSheetLayout layout = NodeSheetLayoutOf(model, node);
    if (layout.kind == NodeSheetKind::None) return false;

    // The copy is declared before the sheet, so it outlives the sheet and every page that holds a
    // reference to it.
    const auto work = std::make_unique<SystemModel>(model);
    CPropertySheet sheet(QString::fromStdString(layout.caption), parent);
    sheet.setObjectName("nodeSheet");
    std::vector<NodeSheetPage*> pages;
    CTMEKCommonProps* general = nullptr;
    for (NodePage kind : layout.pages) {
        NodeSheetPage* page = makePage(kind, *work, node, layout.kind, model, showCodes, messages);
        if (!page) continue;
        // The General page is kept for the code check after OK. The cast holds because makePage
        // builds a CTMEKCommonProps for NodePage::General.
        if (kind == NodePage::General) general = static_cast<CTMEKCommonProps*>(page);
        pages.push_back(page);
        sheet.AddPage(page);
    }

    int result = sheet.exec();
    // The same sheet comes back with the user's input until the two new codes agree or the user cancels.
    while (result == QDialog::Accepted && general && codesMismatch(*general)) {
        messages.show("Access password and confirmed access password mismatch!",
                      "Access password changing error", MsgIcon::Error);
        result = sheet.exec();
    }
    // On Cancel the working copy is dropped and `model` is not touched.
    if (result != QDialog::Accepted) return false;

    model = *work;
    // WriteBack runs only after the copy has replaced `model`; otherwise the copy would overwrite
    // what the pages wrote.
    for (const NodeSheetPage* page : pages) page->WriteBack(model);
    return true;
}

}  // namespace vessari
