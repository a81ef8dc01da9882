// The pages the actuating block's sheet shows after its "General" page, and what they store after OK.
#pragma once

#include "core/model/system_model.h"
#include "editor/page_binder.h"

namespace vessari {

class AppState;
class CChildCommonPage;
class CPropertySheet;
class CZEFRInOutProps;
class CZEFRUsersProps;

class ZefRSheetPages {
public:
    // `context` is the General page's; `record` and `block` are the device's (or the add form's). The keys
    // page runs its engine requests with the program's services over the program's model.
    ZefRSheetPages(CPropertySheet& sheet, CChildCommonPage& general, PageContext context,
                   const ChildDeviceRecord& record, DeviceExtBlock& block, AppState& state);

    // The sheet's OK.
    void store();

private:
    CZEFRInOutProps* m_inOut;
    CZEFRUsersProps* m_keys;
    DeviceExtBlock& m_block;
};

}  // namespace vessari
