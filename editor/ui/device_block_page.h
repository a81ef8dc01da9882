// A child device page that edits a copy of the device's extension block: the sheet hands the record and the
// block to it on OK.
#pragma once

#include "core/model/system_model.h"
#include "core/ui/property_page.h"

namespace vessari {

class DeviceBlockPage : public PropertyPage {
    Q_OBJECT
public:
    using PropertyPage::PropertyPage;

    // The sheet's OK: the page's values into the device's record (the one its table edits) and its block.
    virtual void storeInto(ChildDeviceRecord& record, DeviceExtBlock& block) const = 0;
};

}  // namespace vessari
