// The System service tab.
#include "monitor/ui/cservice_page.h"

namespace vessari {

CServicePage::CServicePage(AppState& state, MainWindowLink& mainWindow, QWidget* parent)
    : QWidget(parent), m_state(state), m_mainWindow(mainWindow) {
    setObjectName("dialog248");
}

}  // namespace vessari
