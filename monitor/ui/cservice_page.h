// The System service tab.
#pragma once

#include <QWidget>

#include "core/app_state.h"
#include "core/ui/main_window_link.h"

namespace vessari {

class CServicePage : public QWidget {
    Q_OBJECT
public:
    CServicePage(AppState& state, MainWindowLink& mainWindow, QWidget* parent = nullptr);

private:
    AppState& m_state;
    MainWindowLink& m_mainWindow;
};

}  // namespace vessari
