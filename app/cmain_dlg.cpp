// Talvoro's main window.
#include "app/cmain_dlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>

#include "app/app_texts.h"
#include "app/cabout_dlg.h"
#include "app/main_tabs.h"
#include "app/tab_icons.h"
#include "core/model/model_defaults.h"
#include "editor/ui/cconfig.h"
#include "monitor/ui/ccontrol_page.h"
#include "monitor/ui/cevent_page.h"
#include "monitor/ui/cnet_page.h"
#include "monitor/ui/cservice_page.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/program_dir.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/serial_port_enum.h"

namespace vessari {
namespace {

// Command ids of menu 131.
enum Command : int {
    // Each id becomes both the key of the action in m_commands and its object name, "cmd" followed
    // by the number.
    kCmdNewSystem = 32790,
    kCmdOpenSystem = 32777,
    kCmdOpenLastSystem = 32785,
    kCmdSaveSystem = 32789,
    kCmdSaveSystemAs = 32779,
    kCmdKeypadImport = 32802,
    kCmdKeypadExport = 32803,
    kCmdExit = 32771,
    kCmdSettings = 132,
    kCmdClearing = 32784,
    kCmdProtocolLog = 32788,
    kCmdWavrek = 32786,
    kCmdMirrant = 32794,
    kCmdCalvineRLib = 32804,
    kCmdHelp = 32791,
    kCmdHelpPdf = 32792,
    kCmdAbout = 32782,
};

}  // namespace

// m_settingsFile is built before m_files, which receives it, because that is the order the members
// are declared in; swapping those declarations would hand m_files an unconstructed object.
CMainDlg::CMainDlg(AppState& state, StartOptions options, QWidget* parent)
    : QDialog(parent),
      m_state(state),
      m_options(std::move(options)),
      m_settingsFile(state.settings, state.messages()),
      m_files(state, m_settingsFile) {
    setObjectName("dialog102");
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // An empty exit function becomes a no-op, so CloseSequence can always call it, and the window
    // then ends only through done(0).
    if (!m_options.exitProcess) m_options.exitProcess = [](int) {};
    // A desktop passed in is only borrowed and must outlive the window, while the Qt one made here
    // is owned through m_ownDesktop.
    if (!m_options.desktop) {
        m_ownDesktop = std::make_unique<QtDesktop>();
        m_options.desktop = m_ownDesktop.get();
    }
    // The platform's problem handler is filled in only together with the platform's port list; a
    // supplied enumerator without a handler keeps an empty one.
    if (!m_options.enumeratePorts) {
        m_options.enumeratePorts = EnumSerialPorts;
        if (!m_options.portListProblem) m_options.portListProblem = SerialDevicesUnlisted;
    }
    if (m_options.executableDir.empty()) m_options.executableDir = executableDirectory();

    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName("menu131");
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("1000");
    // The pages fill the window without a frame of their own: Qt paints that frame's translucent lines
    // with helper threads, which cost Talvoro's first showing about a millisecond on a two-core machine.
    m_tabs->setDocumentMode(true);
    // "Norm" stands only until the first updateStatusLine call, which happens before the
    // constructor returns.
    m_statusLine = new QLabel("Norm", this);
    m_statusLine->setObjectName("1120");
    m_statusLine->setFixedHeight(22);
    m_statusLine->setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_statusLine);

    OnInitDialog();
}

CMainDlg::~CMainDlg() {
    // qApp is checked because the application object may already be gone when the window is
    // destroyed; the filter itself was installed at the end of OnInitDialog.
    if (qApp) qApp->removeEventFilter(this);
}

// The order matters. The menus exist before the first UpdateTitle, which refreshes the File menu
// only once m_commands is filled. Settings are loaded before the command line, the placement and
// the stored tab use them. The event filter goes in last, so Ctrl+S is handled only after start-up
// has finished.
void CMainDlg::OnInitDialog() {
    m_state.resetRuntimeState();
    buildMenus();

    m_state.programDir = m_options.programDir;
    // A fixed seed from the options makes the random sequence repeatable; otherwise the counter
    // value at start-up is used.
    m_state.random.Init(m_options.seed ? *m_options.seed
                                       : static_cast<std::uint32_t>(highResolutionCounter()));
    ResetProgramSettings(m_state.settings);
    m_settingsFile.setDirectory(m_state.programDir);
    m_settingsFile.LoadSettingsFile();

    m_state.newSystem();
    UpdateTitle();
    // The power-control bit starts at zero for every run, whatever the previous run left.
    m_state.monitor.PowerControlBit = 0;

    buildPages();
    // The tab signal is connected only after buildPages, so adding the tabs does not trigger
    // onTabChanged.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CMainDlg::onTabChanged);

    m_statusTimer = new QTimer(this);
    connect(m_statusTimer, &QTimer::timeout, this, &CMainDlg::updateStatusLine);
    // The status line is polled every 100 ms rather than updated by notification.
    m_statusTimer->start(100);
    updateStatusLine();

    runCommandLine();
    applyPlacement();
    selectTab(m_state.settings.ActiveTab);
    qApp->installEventFilter(this);
}

// result stays -1 when nothing is opened, so the pages are refreshed only after an open that
// returned 0. Exactly one argument names the system to open, and that file also becomes the stored
// last system. Any other argument count falls back to the "open last system" setting.
void CMainDlg::runCommandLine() {
    int result = -1;
    if (m_options.arguments.size() == 1) {
        auto& s = m_state.settings;
        // Stored as an absolute path, so that it still names the file when the program starts elsewhere.
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(m_options.arguments[0], ec);
        setFieldText(s.LastSystemPath, sizeof s.LastSystemPath,
                     ec ? m_options.arguments[0] : absolute.string());
        SettingsFlags::LastSystemKnown::assign(s.Flags, 1);
        result = OpenLastSystem();
    } else if (SettingsFlags::OpenLastSystem::test(m_state.settings.Flags)) {
        // The fresh new system is marked as saved, so OpenLastSystem does not ask whether to save
        // it.
        setSaved(m_state.model(), true);
        result = OpenLastSystem();
    }
    if (result == 0) refreshAfterLoad();
}

void CMainDlg::refreshAfterLoad() {
    // A page not built yet shows the model when it is built.
    if (auto* config = qobject_cast<CConfig*>(builtPage(kConfigurationTab))) {
        config->FillTree();
        config->FillDeviceList();
    }
    // Indices 3 and 4 are the "Link quality" and "System service" tabs, in the order buildPages
    // gives the tab texts.
    if (auto* net = qobject_cast<CNetPage*>(builtPage(3))) {
        net->InitLists();
        net->FillChildList();
        net->UpdateQuality();
    }
    if (auto* service = qobject_cast<CServicePage*>(builtPage(4))) {
        service->FillExpanderList();
        service->FillDeviceList();
        service->UpdateAnalogValues();
    }
}

// Registering an id a second time replaces the earlier action in m_commands. Every caller here
// passes built = true.
QAction* CMainDlg::addCommand(QMenu* menu, int id, const QString& text, bool built) {
    auto* action = menu->addAction(text);
    action->setObjectName(QString("cmd%1").arg(id));
    // An entry whose action is not built yet stays visible but disabled, never a silent no-op.
    action->setEnabled(built);
    m_commands[id] = action;
    return action;
}

// Returns nullptr for an id that was never added. updateFileMenu uses the result without a check,
// so it relies on buildMenus having added those ids.
QAction* CMainDlg::commandAction(int id) const {
    const auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

void CMainDlg::buildMenus() {
    // The menu bar and the id map are cleared together, so m_commands holds only the actions of
    // the menus built now.
    m_menuBar->clear();
    m_commands.clear();

    auto* file = m_menuBar->addMenu("File");
    connect(addCommand(file, kCmdNewSystem, "New system", true), &QAction::triggered, this, [this] {
        // page() builds the Configuration page if it does not exist yet; the other pages are
        // refreshed only when NewSystem returns non-zero.
        auto* config = qobject_cast<CConfig*>(page(kConfigurationTab));  // the tab's own command
        if (config && config->NewSystem() != 0) refreshAfterLoad();
    });
    connect(addCommand(file, kCmdOpenSystem, "Open system", true), &QAction::triggered, this, [this] {
        // OpenSystemDialog returns 0 when the user cancels or the open is aborted, and any
        // non-zero result refreshes the pages here. Open last system refreshes on 0 instead.
        if (OpenSystemDialog() != 0) refreshAfterLoad();
    });
    auto* openLast = file->addMenu("Open last system");
    // "No" is only a placeholder; updateFileMenu replaces it with the stored path or "No" whenever
    // the File menu opens.
    connect(addCommand(openLast, kCmdOpenLastSystem, "No", true), &QAction::triggered, this, [this] {
        if (OpenLastSystem() == 0) refreshAfterLoad();
    });
    connect(addCommand(file, kCmdSaveSystem, "Save system\tCtrl+S", true), &QAction::triggered, this,
            [this] { SaveSystem(); });
    connect(addCommand(file, kCmdSaveSystemAs, "Save system as ...", true), &QAction::triggered, this,
            [this] { SaveSystemAs(); });
    file->addSeparator();
    auto* import = file->addMenu("System import");
    connect(addCommand(import, kCmdKeypadImport, "from the keypad KM-R (KMF-R)", true), &QAction::triggered,
            this, &CMainDlg::OnKeypadImport);
    auto* exportMenu = file->addMenu("System export");
    connect(addCommand(exportMenu, kCmdKeypadExport, "to the keypad KM-R (KMF-R)", true), &QAction::triggered,
            this, &CMainDlg::OnKeypadExport);
    file->addSeparator();
    auto* exitAction = addCommand(file, kCmdExit, "Exit", true);
    // Exit runs the same sequence as closing the window, save question included.
    connect(exitAction, &QAction::triggered, this, [this] { CloseSequence(); });
    // The entries' texts and enabled states are recomputed each time the File menu is about to
    // open.
    connect(file, &QMenu::aboutToShow, this, &CMainDlg::updateFileMenu);

    auto* settings = m_menuBar->addMenu("Settings");
    connect(addCommand(settings, kCmdSettings, "Settings", true), &QAction::triggered, this,
            &CMainDlg::OnSettings);

    auto* tools = m_menuBar->addMenu("Tools");
    connect(addCommand(tools, kCmdClearing, "Expanders clearing utility file", true), &QAction::triggered,
            this, &CMainDlg::OnClearingTool);
    connect(
        addCommand(tools, kCmdProtocolLog, "Open protocol log-file ''ProtocolFilt.txt'' for reviewing", true),
        &QAction::triggered, this, [this] {
            // programDir ends with a separator, so joining the name gives the log file directly
            // inside it.
            const std::string path = (m_state.programDir / "ProtocolFilt.txt").string();
            openDocument(path,
                         "Log-file '" + path + "' hasn't been created, or is inaccessible for reading.");
        });
    connect(
        addCommand(tools, kCmdWavrek, "The utility file Wavrek ", true), &QAction::triggered, this,
        [this] { startCompanion("Wavrek", true, {wavrekPortArgument()}, "Can't open file ''Wavrek'' !"); });
    connect(addCommand(tools, kCmdMirrant, "The utility file Mirrant", true), &QAction::triggered, this,
            [this] { startCompanion("Mirrant", true, {}, "Can't open the file ''Mirrant'' !"); });
    connect(
        addCommand(tools, kCmdCalvineRLib, "Program 'CalvineRLib'", true), &QAction::triggered, this,
        [this] { startCompanion("CalvineRLib", false, {}, "Impossible to start file ''CalvineRLib'' !"); });

    auto* help = m_menuBar->addMenu("Help");
    connect(addCommand(help, kCmdHelp, "Help", true), &QAction::triggered, this, [this] {
        openDocument(findBesideProgram("TalvoroHelp.chm"),
                     "The program directory doesn't contain the file 'TalvoroHelp.chm'.");
    });
    connect(addCommand(help, kCmdHelpPdf, "Help (PDF)", true), &QAction::triggered, this, [this] {
        openDocument(findBesideProgram("TalvoroHelp.pdf"),
                     "The program directory doesn't contain the file 'TalvoroHelp.pdf'.");
    });
    auto* about = addCommand(help, kCmdAbout, "About program", true);
    connect(about, &QAction::triggered, this, &CMainDlg::showAbout);

    // Sets the entries' initial state, before the menu is first shown.
    updateFileMenu();
}

void CMainDlg::updateFileMenu() {
    const auto& s = m_state.settings;
    auto* openLast = commandAction(kCmdOpenLastSystem);
    auto* save = commandAction(kCmdSaveSystem);
    const std::string lastPath(fieldText(s.LastSystemPath, sizeof s.LastSystemPath));
    const bool lastKnown = SettingsFlags::LastSystemKnown::test(s.Flags);
    // A stored last path is shortened only when it is longer than 100 characters; the entry is
    // disabled while no last system is known.
    openLast->setText(lastKnown ? QString::fromStdString(shortenedMenuPath(lastPath)) : QString("No"));
    openLast->setEnabled(lastKnown);
    // The save entry names the file Ctrl+S writes: the one the model came from, never merely the last one.
    if (m_state.untouchedNew) {
        save->setText(QString::fromStdString(saveMenuText({})));
        save->setEnabled(false);
    } else {
        save->setText(QString::fromStdString(saveMenuText(m_state.systemFile)));
        // Saving is offered when the model has unsaved changes, or when it has no file yet, so
        // Save then leads to Save as.
        save->setEnabled(!isSaved(m_state.model()) || m_state.systemFile.empty());
    }
    // A system without its CN has nothing a keypad could work with.
    commandAction(kCmdKeypadExport)->setEnabled(isExpanderPresent(m_state.model(), 0));
}

void CMainDlg::buildPages() {
    // This order fixes the tab indices: 0 Events, 1 Configuration, 2 Status, 3 Link quality, 4
    // System service.
    const QString texts[kTabCount] = {"Events", "Configuration", "Status", "Link quality", "System service"};
    // Signals are blocked while the tabs are added, so adding the first tab emits no
    // currentChanged.
    const QSignalBlocker block(m_tabs);
    for (int i = 0; i < kTabCount; ++i) {
        // Each tab holds a frame its page is built into when the tab is first shown.
        auto* frame = new QWidget;
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        // The tab widget takes ownership of the frame; CloseSequence deletes frames to destroy the
        // pages inside them.
        m_tabs->addTab(frame, TabIcon(i), texts[i]);
        m_frames[i] = frame;
    }
    // Building the Events page starts the monitoring, which runs whichever tab is shown.
    page(kEventsTab);
}

// Pages are built lazily. The result is nullptr for an index outside 0..4, once closing has begun,
// and once the frame is gone: the QPointer in m_frames becomes null when CloseSequence deletes the
// frame.
QWidget* CMainDlg::page(int index) {
    if (index < 0 || index >= kTabCount) return nullptr;
    if (m_pages[index]) return m_pages[index];
    QWidget* frame = m_frames[index];
    if (!frame || m_closing) return nullptr;  // no new page once closing has begun
    // A page built at start-up set the title it had just been given; built later, it leaves it alone.
    const QScopedValueRollback building(m_buildingPage, true);
    switch (index) {
        case kEventsTab:
            m_pages[index] = m_eventPage =
                new CEventPage(m_state, *this, nullptr, nullptr, m_options.executableDir);
            break;
        case kConfigurationTab:
            m_pages[index] = new CConfig(m_state, *this);  // shows the model as it is now
            break;
        case 2:
            m_pages[index] = new CControlPage(m_state, *this);
            break;
        case 3:
            m_pages[index] = new CNetPage(m_state, *this, m_options.executableDir);
            break;
        // Only index 4 reaches here, since the range was checked above.
        default:
            m_pages[index] = new CServicePage(m_state, *this);
            break;
    }
    // Adding the page to the frame's layout makes the frame its parent, so deleting the frame also
    // deletes the page and nulls its QPointer in m_pages.
    frame->layout()->addWidget(m_pages[index]);
    return m_pages[index];
}

// Never builds a page, so callers such as refreshAfterLoad touch only pages that already exist.
QWidget* CMainDlg::builtPage(int index) const {
    return index >= 0 && index < kTabCount ? m_pages[index].data() : nullptr;
}

void CMainDlg::SaveSettingsFile() {
    m_settingsFile.Save();
}

void CMainDlg::UpdateTitle() {
    if (m_buildingPage) return;
    // The title text is converted from the local 8-bit encoding.
    setWindowTitle(QString::fromLocal8Bit(
        formatWindowTitle(m_state.settings.Version, m_state.titleBuffer, isSaved(m_state.model()))));
    // m_commands is empty before buildMenus runs, and then there is no File menu to update.
    if (!m_commands.empty()) updateFileMenu();
}

// The text is replaced only when it changes. The palette is rewritten only when the link state
// differs from the one shown, or before it has ever been set; the "coloured" property records that
// first setting. On the first tick with the link up, m_linkOkShown is already true but "coloured"
// is false, so the button colour is still applied.
void CMainDlg::updateStatusLine() {
    const QString text = QString::fromLocal8Bit(m_state.statusText());
    if (m_statusLine->text() != text) m_statusLine->setText(text);
    // The flag is read with an atomic load.
    const bool linkOk = m_state.monitor.LinkOk.load();
    if (linkOk == m_linkOkShown && m_statusLine->property("coloured").toBool()) return;
    QPalette palette = m_statusLine->palette();
    if (linkOk) {
        palette.setColor(QPalette::Window, palette.color(QPalette::Button));
        palette.setColor(QPalette::WindowText, Qt::black);
    } else {
        palette.setColor(QPalette::Window, Qt::red);
        palette.setColor(QPalette::WindowText, Qt::white);
    }
    m_statusLine->setPalette(palette);
    m_statusLine->setProperty("coloured", true);
    m_linkOkShown = linkOk;
}

// The maximised flag wins. Next comes the stored rectangle, if it is at least 100 pixels each way.
// Otherwise the window is 900×640, centred on the primary screen. For example, Left 10 and Right
// 60 give a width of 50, so the default is used.
void CMainDlg::applyPlacement() {
    const auto& s = m_state.settings;
    if (SettingsFlags::Maximised::test(s.Flags)) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    // Right and Bottom are exclusive edges, as CloseSequence stores them one past the last pixel.
    const long height = static_cast<long>(s.WindowBottom) - s.WindowTop;
    const long width = static_cast<long>(s.WindowRight) - s.WindowLeft;
    if (height >= 100 && width >= 100) {
        setGeometry(s.WindowLeft, s.WindowTop, static_cast<int>(width), static_cast<int>(height));
        return;
    }
    resize(900, 640);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void CMainDlg::selectTab(int index) {
    if (index < 0 || index >= m_tabs->count()) index = 0;  // a stored index out of range is ignored
    m_tabs->setCurrentIndex(index);
    // onTabChanged is called directly because setCurrentIndex emits no currentChanged when the
    // index is already current, as tab 0 is at start-up.
    onTabChanged(index);
    m_tabs->setFocus();
}

// Every switch builds the shown page if needed and recalculates the partition masks.
void CMainDlg::onTabChanged(int index) {
    page(index);
    RecalcPartitionMasks(m_state.model(), m_state.monitor);
}

void CMainDlg::showAbout() {
    CAboutDlg about(m_state.settings.Version, this);
    about.exec();
}

// Returns true when there is nothing to save or the user answers No. It returns false on Cancel or
// any other answer. On Yes, it returns true only if the save returns 0.
bool CMainDlg::QuerySaveChanges() {
    if (isSaved(m_state.model()) || m_state.untouchedNew) return true;
    const auto answer =
        m_state.messages().show("Save current settings changes?", "Settings have been changed",
                                MsgIcon::Question, MsgButtons::YesNoCancel);
    if (answer == MsgAnswer::No) return true;
    if (answer != MsgAnswer::Yes) return false;
    return SaveSystem() == 0;  // a failed or cancelled save abandons the command
}

// An injected chooser replaces the dialog entirely. The chosen name is converted with
// QFile::encodeName for the file-system calls, and an empty result means cancelled.
std::string CMainDlg::chooseFile(bool save) {
    if (m_options.chooseFile) return m_options.chooseFile(save);
    const QString filter = "Radio system settings (*.sts);;All files (*)";
    QFileDialog dialog(this, save ? "Save system as" : "Open system", QString(), filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("sts");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

// Returns 0 when the user cancels the question or the file dialog, or when the open is aborted. It
// returns 6 when the requested save fails, and otherwise the result of openPath. The wait cursor
// covers only the open itself.
int CMainDlg::OpenSystemDialog() {
    const FileCommandScope running(m_fileCommandRunning);
    if (!isSaved(m_state.model()) && !m_state.untouchedNew) {
        const auto answer =
            m_state.messages().show("Save current settings changes?", "Settings have been changed",
                                    MsgIcon::Question, MsgButtons::YesNoCancel);
        if (answer == MsgAnswer::Cancel) return 0;
        if (answer == MsgAnswer::Yes && SaveSystem() != 0) return 6;
    }
    const std::string path = chooseFile(false);
    if (path.empty()) return 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int result = m_files.openPath(path, OpenVariant::Dialog);
    QApplication::restoreOverrideCursor();
    UpdateTitle();
    return result == kOpenAborted ? 0 : result;
}

// Returns 1 when no last system is known, 7 on Cancel or an aborted open, and 6 when the requested
// save fails; otherwise it returns the open's result.
int CMainDlg::OpenLastSystem() {
    const FileCommandScope running(m_fileCommandRunning);
    const auto& s = m_state.settings;
    if (!SettingsFlags::LastSystemKnown::test(s.Flags)) return 1;
    if (!isSaved(m_state.model()) && !m_state.untouchedNew) {
        const auto answer =
            m_state.messages().show("Save current settings changes?", "Settings have been changed",
                                    MsgIcon::Question, MsgButtons::YesNoCancel);
        if (answer == MsgAnswer::Cancel) return 7;
        if (answer == MsgAnswer::Yes && SaveSystem() != 0) return 6;
    }
    const std::string path(fieldText(s.LastSystemPath, sizeof s.LastSystemPath));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int result = m_files.openPath(path, OpenVariant::LastSystem);
    QApplication::restoreOverrideCursor();
    UpdateTitle();
    return result == kOpenAborted ? 7 : result;
}

// FileCommandScope restores the previous value, so when SaveSystem falls through to SaveSystemAs,
// the flag stays set until the outer command ends.
int CMainDlg::SaveSystem() {
    const FileCommandScope running(m_fileCommandRunning);
    // Only ever the file the model belongs to; a model without one is saved under a name the user picks.
    if (m_state.systemFile.empty()) return SaveSystemAs();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int result = m_files.savePath(m_state.systemFile);
    QApplication::restoreOverrideCursor();
    UpdateTitle();
    return result;
}

int CMainDlg::SaveSystemAs() {
    const FileCommandScope running(m_fileCommandRunning);
    const std::string path = chooseFile(true);
    // A cancelled file dialog returns 1, which QuerySaveChanges treats as an abandoned command.
    if (path.empty()) return 1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int result = m_files.savePath(path);
    QApplication::restoreOverrideCursor();
    UpdateTitle();
    return result;
}

void CMainDlg::OnSettings() {
    // A false result from the sheet leaves the port and the settings file untouched.
    if (!RunProgramSettingsSheet(m_state.settings, m_state.messages(), m_options.enumeratePorts, this,
                                 &m_state.comPort, m_options.portListProblem))
        return;
    // The link is marked closed, not closed: its next open drops the old port and takes the chosen one.
    m_state.comPort.MarkClosed();
    m_settingsFile.Save();
}

// The program directory is searched first, then the executable's directory. If neither holds the
// file, the program-directory path is returned anyway, so the caller's message still names a
// place. Errors from exists() count as "not there".
std::string CMainDlg::findBesideProgram(const std::string& name) const {
    const auto inProgramDir = m_state.programDir / name;
    std::error_code ec;
    if (std::filesystem::exists(inProgramDir, ec)) return inProgramDir.string();
    const auto besideExe = m_options.executableDir / name;
    if (std::filesystem::exists(besideExe, ec)) return besideExe.string();
    return inProgramDir.string();
}

// For example, a port name of "COM3" gives "-COM3". Without a name, the device name of the port
// path is used, and if both are empty the argument is just "-".
std::string CMainDlg::wavrekPortArgument() const {
    const auto& s = m_state.settings;
    std::string name(fieldText(s.PortName, sizeof s.PortName));
    if (name.empty()) name = deviceNameOfPath(fieldText(s.PortPath, sizeof s.PortPath));
    return "-" + name;
}

// A missing or non-regular file is reported without starting anything and without stopping the
// exchange.
void CMainDlg::startCompanion(const std::string& name, bool stopExchange, std::vector<std::string> arguments,
                              const std::string& startFailure) {
    const std::string path = findBesideProgram(name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        m_state.messages().show("The file ''" + name + "'' is not found in the program root directory!",
                                "Error", MsgIcon::Information);
        return;
    }
    // The companion gets the port.
    if (stopExchange && m_eventPage) m_eventPage->StopExchange();
    if (!m_options.desktop->startProgram(path, arguments)) {
        m_state.messages().show(startFailure, "Error", MsgIcon::Error);
    }
}

// 0 means success; ENOENT shows the caller's own text, and any other error number gets the generic
// box with that number.
void CMainDlg::openDocument(const std::string& path, const std::string& notFoundText) {
    const int error = m_options.desktop->openDocument(path);
    if (error == 0) return;
    const std::string text = error == ENOENT ? notFoundText : documentOpenFailureText(path, error);
    m_state.messages().show(text, "Error", MsgIcon::Information);
}

// Installed on the application, so it sees key presses for every widget. It never consumes the
// key, and always returns the base class's answer.
bool CMainDlg::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+S saves from anywhere in the program; the key then goes on as usual.
    if (event->type() == QEvent::KeyPress && !m_closing) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Not while a file command runs: its file dialog or message box would stack another save over it.
        if (key->key() == Qt::Key_S && key->modifiers() == Qt::ControlModifier && !key->isAutoRepeat() &&
            !m_fileCommandRunning) {
            auto* widget = qobject_cast<QWidget*>(watched);
            QWidget* focus = QApplication::focusWidget();
            // Seen once, by the widget the key is meant for, not again as it travels up to the parents.
            if (widget && widget == (focus ? focus : QApplication::activeWindow())) {
                // This is the same choice SaveSystem makes on its own.
                if (m_state.systemFile.empty()) {
                    SaveSystemAs();
                } else {
                    SaveSystem();
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// m_closing is set before any tab is removed, so page() refuses to rebuild a page during teardown,
// and a second call returns true at once. The geometry is saved with exclusive edges: a frame at
// left 100 and 800 wide has right() 899, so 900 is stored, and applyPlacement gets 800 back.
bool CMainDlg::CloseSequence() {
    if (m_closing) return true;
    if (!QuerySaveChanges()) return false;
    m_closing = true;
    // The tab is read before any removal, because removing tabs changes the current index.
    const int selectedTab = m_tabs->currentIndex();

    // Tabs 0..3 are destroyed with the pages built in them; the System service page stays.
    for (int i = 3; i >= 0; --i) {
        QWidget* frame = m_tabs->widget(i);
        m_tabs->removeTab(i);
        // The pointer is cleared before the frame, and with it the page, is deleted.
        if (i == kEventsTab) m_eventPage = nullptr;
        delete frame;
    }

    auto& s = m_state.settings;
    // normalGeometry stores the restored size even while the window is maximised.
    const QRect frame = normalGeometry();
    s.WindowBottom = frame.bottom() + 1;
    s.WindowTop = frame.top();
    s.WindowLeft = frame.left();
    s.WindowRight = frame.right() + 1;
    SettingsFlags::Maximised::assign(s.Flags, isMaximized() ? 1 : 0);
    s.ActiveTab = selectedTab;
    m_settingsFile.Save();

    done(0);
    m_options.exitProcess(0);
    return true;
}

void CMainDlg::closeEvent(QCloseEvent* event) {
    // Accepts when closing is already under way or the sequence completes; it is refused only when
    // the user abandons the save question.
    if (m_closing || CloseSequence()) {
        event->accept();
    } else {
        event->ignore();
    }
}

// QDialog would otherwise reject the window on Esc and press its default button on Enter.
void CMainDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc do nothing in the main window.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vessari
