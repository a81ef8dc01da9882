// Talvoro's main window: tab host, menus, title, start-up and close sequence.
#pragma once

#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/ui/main_window_link.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QTabWidget;
class QTimer;

namespace vessari {

class CMainDlg : public QDialog, public MainWindowLink {
    Q_OBJECT
public:
    struct StartOptions {
        std::filesystem::path programDir;              // ends with a separator
        std::vector<std::string> arguments;            // command-line arguments without the program
        std::function<void(int)> exitProcess;          // ends the process at once
        std::optional<std::uint32_t> seed;             // fixed random seed, else the high-resolution counter
    };

    CMainDlg(AppState& state, StartOptions options, QWidget* parent = nullptr);
    ~CMainDlg() override;

    // The start-up sequence; runs once, from the constructor.
    void OnInitDialog();
    void UpdateTitle() override;

    // The close sequence (WM_CLOSE and "Exit"). Returns false when the user abandoned it.
    bool CloseSequence();

    QAction* commandAction(int id) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenus();
    void buildPages();
    void updateFileMenu();
    void updateStatusLine();
    void applyPlacement();
    void selectTab(int index);
    void onTabChanged(int index);
    void showAbout();
    // The save question; false when the command is abandoned.
    bool QuerySaveChanges();
    QAction* addCommand(QMenu* menu, int id, const QString& text, bool built);

    AppState& m_state;
    StartOptions m_options;
    QMenuBar* m_menuBar = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_statusLine = nullptr;
    QTimer* m_statusTimer = nullptr;
    std::map<int, QAction*> m_commands;
    bool m_closing = false;
    bool m_linkOkShown = true;
};

}  // namespace vessari
