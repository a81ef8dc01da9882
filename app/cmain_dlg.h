// Talvoro's main window: tab host, menus, title, start-up and close sequence.
#pragma once

#include <QDialog>
#include <QPointer>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/settings_file.h"
#include "core/files/system_files.h"
#include "core/ui/csettings_common.h"
#include "core/ui/main_window_link.h"
#include "platform/desktop.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QTabWidget;
class QTimer;

namespace vessari {

class CEventPage;

class CMainDlg : public QDialog, public MainWindowLink {
    Q_OBJECT
public:
    struct StartOptions {
        std::filesystem::path programDir;      // ends with a separator
        std::vector<std::string> arguments;    // command-line arguments without the program
        std::function<void(int)> exitProcess;  // ends the process at once
        std::optional<std::uint32_t> seed;     // fixed random seed, else the high-resolution counter
        std::filesystem::path executableDir;   // where companions and help are also looked up
        Desktop* desktop = nullptr;            // programs and documents; the Qt one when null
        CSettingsCommon::PortEnumerator enumeratePorts;    // the platform's port list when empty
        CSettingsCommon::PortListProblem portListProblem;  // the platform's with its port list
        // Asks for a system file to open (save = false) or to save; empty when cancelled.
        std::function<std::string(bool save)> chooseFile;
    };

    CMainDlg(AppState& state, StartOptions options, QWidget* parent = nullptr);
    ~CMainDlg() override;

    // The start-up sequence; runs once, from the constructor.
    void OnInitDialog();
    void UpdateTitle() override;
    void SaveSettingsFile() override;

    // The file commands; results as their documentation gives them.
    int OpenSystemDialog();
    int OpenLastSystem();
    int SaveSystem();
    int SaveSystemAs() override;
    void OnSettings();

    // The close sequence (WM_CLOSE and "Exit"). Returns false when the user abandoned it.
    bool CloseSequence();

    QAction* commandAction(int id) const;
    // The page of tab `index`, built now when it has not been yet (nullptr once its tab is closed).
    QWidget* page(int index);
    // The page of tab `index` when it has been built, else nullptr.
    QWidget* builtPage(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The clearing utility (32784): clears the expander on the port with a typed or the default code, on a
    // temporary model, until a clearing succeeds or the user cancels.
    void OnClearingTool();
    // Keypad export (32803) of the model, and import (32802) into a new system, through the progress window.
    void OnKeypadExport();
    void OnKeypadImport();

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
    void runCommandLine();
    void refreshAfterLoad();
    std::string chooseFile(bool save);
    std::string findBesideProgram(const std::string& name) const;
    void startCompanion(const std::string& name, bool stopExchange, std::vector<std::string> arguments,
                        const std::string& startFailure);
    void openDocument(const std::string& path, const std::string& notFoundText);
    std::string wavrekPortArgument() const;

    AppState& m_state;
    StartOptions m_options;
    std::unique_ptr<Desktop> m_ownDesktop;
    SettingsFile m_settingsFile;
    SystemFiles m_files;
    QMenuBar* m_menuBar = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_statusLine = nullptr;
    std::array<QPointer<QWidget>, 5> m_frames;  // what each tab holds
    std::array<QPointer<QWidget>, 5> m_pages;   // built into their frame when their tab is first shown
    QTimer* m_statusTimer = nullptr;
    std::map<int, QAction*> m_commands;
    // Set while an open or save command runs, its dialogs and messages included.
    struct FileCommandScope {
        explicit FileCommandScope(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
        ~FileCommandScope() { m_flag = m_was; }
        FileCommandScope(const FileCommandScope&) = delete;
        FileCommandScope& operator=(const FileCommandScope&) = delete;
        bool& m_flag;
        bool m_was;
    };
    bool m_fileCommandRunning = false;
    bool m_closing = false;
    bool m_buildingPage = false;
    bool m_linkOkShown = true;
    CEventPage* m_eventPage = nullptr;  // the Events tab, which runs the monitoring exchange
};

}  // namespace vessari
