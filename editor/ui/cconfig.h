// The Configuration tab.
#pragma once

#include <QWidget>

#include "core/app_state.h"
#include "core/ui/main_window_link.h"

namespace vessari {

class CConfig : public QWidget {
    Q_OBJECT
public:
    CConfig(AppState& state, MainWindowLink& mainWindow, QWidget* parent = nullptr);

private:
    AppState& m_state;
    MainWindowLink& m_mainWindow;
};

}  // namespace vessari
