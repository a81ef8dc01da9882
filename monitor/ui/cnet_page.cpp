// The Link quality tab.
#include "monitor/ui/cnet_page.h"

namespace vessari {

CNetPage::CNetPage(AppState& state, MainWindowLink& mainWindow, QWidget* parent)
    : QWidget(parent), m_state(state), m_mainWindow(mainWindow) {
    setObjectName("dialog137");
}

}  // namespace vessari
