// Property page.
#include "core/ui/property_page.h"

namespace vessari {

void PropertyPage::ensureInitialised() {
    if (m_initialised) return;
    m_initialised = true;
    OnInitDialog();
}

// Initialising before QWidget's own handling fills the controls before the page first appears.
void PropertyPage::showEvent(QShowEvent* event) {
    ensureInitialised();
    QWidget::showEvent(event);
}

}  // namespace vessari
