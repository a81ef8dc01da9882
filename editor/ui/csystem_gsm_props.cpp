// The GSM communicator's general page.
#include "editor/ui/csystem_gsm_props.h"

#include <utility>

#include "editor/pages/gsm_pages.h"

namespace vessari {

// The shared pointer keeps the copy alive as long as this page, and the controls bind to its data
// block.
CSystemGSMProps::CSystemGSMProps(SystemModel& model, std::shared_ptr<GsmDeviceCopy> copy,
                                 MessageService& messages, QWidget* parent)
    : BinderPage("General / MS", "dialog234", kGsmGeneralPage,
                 {.model = &model, .block = copy->data(), .messages = &messages}, parent),
      m_copy(std::move(copy)) {}

// The base write-back comes first so the copy holds the page's values before it is stored into the
// model.
void CSystemGSMProps::WriteBack(SystemModel& model) const {
    BinderPage::WriteBack(model);
    m_copy->StoreInto(model);
}

}  // namespace vessari
