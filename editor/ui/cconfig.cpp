// The Configuration tab.
#include "editor/ui/cconfig.h"

namespace vessari {

CConfig::CConfig(AppState& state, MainWindowLink& mainWindow, QWidget* parent)
    : QWidget(parent), m_state(state), m_mainWindow(mainWindow) {
    setObjectName("dialog130");
}

}  // namespace vessari
