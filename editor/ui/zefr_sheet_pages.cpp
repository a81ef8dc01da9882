// The actuating block's further pages.
#include "editor/ui/zefr_sheet_pages.h"

#include "core/app_state.h"
#include "core/programming/cprogram_dialog.h"
#include "core/ui/cproperty_sheet.h"
#include "core/ui/program_progress_window.h"
#include "editor/ui/child_common_page.h"
#include "editor/ui/czefr_in_out_props.h"
#include "editor/ui/czefr_users_props.h"

namespace vessari {

ZefRSheetPages::ZefRSheetPages(CPropertySheet& sheet, CChildCommonPage& general, PageContext context,
                               const ChildDeviceRecord& record, DeviceExtBlock& block, AppState& state)
    : m_block(block) {
    general.SetAddressCaption("Address ZEF-R");
    // The in/out page binds to the block it is given (the device's, or the add form's), not to the
    // context's block.
    context.block = block.Bytes;
    m_inOut = new CZEFRInOutProps(context, general);
    sheet.AddPage(m_inOut);
    // The General page's node is the expander and its item is the ZEF-R address; both are copied
    // into the runner by value.
    const int n = context.node;
    const int address = context.item;
    // The runner fills a program request from the application state; `item` is passed in and read
    // back from the request whether or not the dialog was accepted, and the return value is true
    // only on Accepted.
    auto runner = [&state, n, address](QWidget* over, int operation, int& item, std::uint32_t keyGroups,
                                       const std::string& caption) {
        CProgramDialog request(state.programServices());
        request.m_pModel = &state.model();
        request.m_pRandom = &state.random;
        request.m_nSettingsFlags = state.settings.Flags;
        request.m_nExpander = n;
        request.m_nParam = address;
        request.m_nItem = item;
        request.m_nKeyGroups = keyGroups;
        request.m_nOperation = operation;
        request.m_strCaption = caption;
        const bool ok = RunProgramDialog(request, over) == QDialog::Accepted;
        item = request.m_nItem;
        return ok;
    };
    m_keys = new CZEFRUsersProps(state.model(), n, address, record, block, state.messages(), runner);
    sheet.AddPage(m_keys);
}

// Called after the sheet's OK: the in/out table stores its values, then the keys page writes its
// part of the same block.
void ZefRSheetPages::store() {
    m_inOut->binder().store();
    m_keys->storeInto(m_block);
}

}  // namespace vessari
