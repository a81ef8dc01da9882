// The Events tab.
#include "monitor/ui/cevent_page.h"

namespace vessari {

CEventPage::CEventPage(AppState& state, MainWindowLink& mainWindow, QWidget* parent)
    : QWidget(parent), m_state(state), m_mainWindow(mainWindow) {
    setObjectName("dialog129");
}

}  // namespace vessari
