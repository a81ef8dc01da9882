// The system property sheet.
#include "editor/ui/system_property_sheet.h"

#include <memory>
#include <vector>

#include "core/ui/cproperty_sheet.h"
#include "editor/pages/system_general_page.h"
#include "editor/ui/csystem_common_props.h"
#include "editor/ui/csystem_lumeri_255_props.h"
#include "editor/ui/csystem_lumeri_2k_props.h"
#include "editor/ui/csystem_sor512_props.h"

namespace vessari {
namespace {

// Only the three listed signal lines have a page; any other kind gives nullptr and the sheet shows
// only the General page.
NodeSheetPage* signalLinePage(SignalLinePage kind, SystemModel& work, MessageService& messages) {
    switch (kind) {
        case SignalLinePage::Sorvel512:
            return new CSystemSor512Props(work, messages);
        case SignalLinePage::Lumeri2K:
            return new CSystemLumeri2KProps(work, messages);
        case SignalLinePage::Lumeri240:
            return new CSystemLumeri255Props(work, messages);
        default:
            return nullptr;
    }
}

}  // namespace

bool RunSystemPropertySheet(SystemModel& model, bool showCodes, MessageService& messages, QWidget* parent) {
    // The pages edit this copy, so a cancelled sheet leaves `model` unchanged.
    const auto work = std::make_unique<SystemModel>(model);
    CPropertySheet sheet("System properties", parent);
    sheet.setObjectName("systemSheet");
    std::vector<NodeSheetPage*> pages{new CSystemCommonProps(*work, showCodes, messages)};
    // The signal-line kind is read from the original model; the page itself is built over the
    // copy.
    if (NodeSheetPage* page = signalLinePage(SignalLinePageOf(model), *work, messages)) pages.push_back(page);
    for (NodeSheetPage* page : pages) sheet.AddPage(page);
    if (sheet.exec() != QDialog::Accepted) return false;
    // The copy replaces the model but not its Saved mark: the model may have been saved meanwhile (Ctrl+S).
    const bool saved = isSaved(model);
    // The copy replaces the model whole, and the Saved mark is put back right after so the
    // assignment does not change it.
    model = *work;
    setSaved(model, saved);
    // WriteBack runs after the replacement, so the pages write into the model that now holds the
    // copy's data.
    for (const NodeSheetPage* page : pages) page->WriteBack(model);
    return true;
}

}  // namespace vessari
