// The GSM communicator's "General / MS" page (dialog 234) over the sheet's copy of the device's data.
#pragma once

#include <memory>

#include "editor/gsm_device_copy.h"
#include "editor/ui/binder_page.h"

namespace vessari {

class CSystemGSMProps : public BinderPage {
    Q_OBJECT
public:
    CSystemGSMProps(SystemModel& model, std::shared_ptr<GsmDeviceCopy> copy, MessageService& messages,
                    QWidget* parent = nullptr);

    // The page's values into the copy, then the copy into the model.
    void WriteBack(SystemModel& model) const override;

private:
    std::shared_ptr<GsmDeviceCopy> m_copy;
};

}  // namespace vessari
