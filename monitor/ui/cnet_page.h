// The Link quality tab.
#pragma once

#include <QWidget>

#include "core/app_state.h"
#include "core/ui/main_window_link.h"

namespace vessari {

class CNetPage : public QWidget {
    Q_OBJECT
public:
    CNetPage(AppState& state, MainWindowLink& mainWindow, QWidget* parent = nullptr);

private:
    AppState& m_state;
    MainWindowLink& m_mainWindow;
};

}  // namespace vessari
