// The Status tab.
#include "monitor/ui/ccontrol_page.h"

namespace vessari {

CControlPage::CControlPage(AppState& state, MainWindowLink& mainWindow, QWidget* parent)
    : QWidget(parent), m_state(state), m_mainWindow(mainWindow) {
    setObjectName("dialog136");
}

}  // namespace vessari
