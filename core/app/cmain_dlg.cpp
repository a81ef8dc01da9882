// Talvoro's main window.
#include "core/app/cmain_dlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/cabout_dlg.h"
#include "core/app_texts.h"
#include "core/model_defaults.h"
#include "editor/ui/cconfig.h"
#include "monitor/ui/ccontrol_page.h"
#include "monitor/ui/cevent_page.h"
#include "monitor/ui/cnet_page.h"
#include "monitor/ui/cservice_page.h"
#include "platform/clock.h"
#include "platform/code_page.h"

namespace vessari {
namespace {

// Sizes the parallel text, icon and page arrays in buildPages, so a new tab needs an entry in all
// three.
constexpr int kTabCount = 5;

// Command ids of menu 131.
enum Command : int {
    // Each id is also the key of m_commands and part of the action's object name, so the ids must
    // stay distinct; a repeated id would make the map keep only the later action.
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

// Builds the menu bar, tab widget and status line first because OnInitDialog, called last, fills
// the menus, adds the pages and sets the status text on these widgets.
CMainDlg::CMainDlg(AppState& state, StartOptions options, QWidget* parent)
    : QDialog(parent), m_state(state), m_options(std::move(options)) {
    setObjectName("dialog102");
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // An empty exitProcess becomes a no-op, so CloseSequence can call it without a check.
    if (!m_options.exitProcess) m_options.exitProcess = [](int) {};

    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName("menu131");
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("1000");
    m_statusLine = new QLabel("Norm", this);
    m_statusLine->setObjectName("1120");
    // The status line keeps a fixed 22-pixel height; the stretch factor on the tab widget below
    // gives it all the other vertical space.
    m_statusLine->setFixedHeight(22);
    // Without background filling, the red or button-coloured Window role that updateStatusLine
    // puts into the palette would not be painted.
    m_statusLine->setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_statusLine);

    OnInitDialog();
}

CMainDlg::~CMainDlg() = default;

// The order matters. The reset zeroes the settings, so buildMenus first shows the "No" texts.
// Defaults are loaded before newSystem, which reads settings.Flags. The title follows newSystem,
// so it shows "New...". Pages exist before the tab signal is connected and before selectTab. With
// the zeroed window fields, applyPlacement falls back to the default size.
void CMainDlg::OnInitDialog() {
    m_state.resetRuntimeState();
    buildMenus();

    m_state.programDir = m_options.programDir;
    // A fixed seed from the start options makes the sequence repeatable; otherwise the
    // high-resolution counter, cut to 32 bits, seeds it.
    m_state.random.Init(m_options.seed ? *m_options.seed : static_cast<std::uint32_t>(highResolutionCounter()));
    ResetProgramSettings(m_state.settings);

    m_state.newSystem();
    UpdateTitle();
    // Set after newSystem, which is handed the monitor tables, so the bit is zero whatever
    // newSystem left there.
    m_state.monitor.PowerControlBit = 0;

    buildPages();
    connect(m_tabs, &QTabWidget::currentChanged, this, &CMainDlg::onTabChanged);

    // The timer polls every 100 ms because the pages and the monitoring worker only store the text
    // through AppState. The direct call below paints the line before the first tick.
    m_statusTimer = new QTimer(this);
    connect(m_statusTimer, &QTimer::timeout, this, &CMainDlg::updateStatusLine);
    m_statusTimer->start(100);
    updateStatusLine();

    applyPlacement();
    selectTab(m_state.settings.ActiveTab);
}

// The object name is "cmd" plus the id, for example "cmd32771" for Exit. A disabled entry is still
// recorded in m_commands, so commandAction finds every built entry.
QAction* CMainDlg::addCommand(QMenu* menu, int id, const QString& text, bool built) {
    auto* action = menu->addAction(text);
    action->setObjectName(QString("cmd%1").arg(id));
    // An entry whose action is not built yet stays visible but disabled, never a silent no-op.
    action->setEnabled(built);
    m_commands[id] = action;
    return action;
}

// Returns nullptr for an id that buildMenus did not register; updateFileMenu dereferences its
// results, so it must only run after buildMenus.
QAction* CMainDlg::commandAction(int id) const {
    const auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

// m_commands is cleared together with the bar, so it never keeps actions from an earlier build.
// Only Exit and About are enabled and connected here; every other entry is disabled.
void CMainDlg::buildMenus() {
    m_menuBar->clear();
    m_commands.clear();

    auto* file = m_menuBar->addMenu("File");
    addCommand(file, kCmdNewSystem, "New system", false);
    addCommand(file, kCmdOpenSystem, "Open system", false);
    auto* openLast = file->addMenu("Open last system");
    addCommand(openLast, kCmdOpenLastSystem, "No", false);
    addCommand(file, kCmdSaveSystem, "Save system\tCtrl+S", false);
    addCommand(file, kCmdSaveSystemAs, "Save system as ...", false);
    file->addSeparator();
    auto* import = file->addMenu("System import");
    addCommand(import, kCmdKeypadImport, "from the keypad KM-R (KMF-R)", false);
    auto* exportMenu = file->addMenu("System export");
    addCommand(exportMenu, kCmdKeypadExport, "to the keypad KM-R (KMF-R)", false);
    file->addSeparator();
    auto* exitAction = addCommand(file, kCmdExit, "Exit", true);
    // Exit takes the same path as closing the window, including the save question.
    connect(exitAction, &QAction::triggered, this, [this] { CloseSequence(); });
    // The File texts are recomputed each time the menu opens, because the last-system flag and the
    // untouched state can change between openings.
    connect(file, &QMenu::aboutToShow, this, &CMainDlg::updateFileMenu);

    auto* settings = m_menuBar->addMenu("Settings");
    addCommand(settings, kCmdSettings, "Settings", false);

    auto* tools = m_menuBar->addMenu("Tools");
    addCommand(tools, kCmdClearing, "Expanders clearing utility file", false);
    addCommand(tools, kCmdProtocolLog, "Open protocol log-file ''ProtocolFilt.txt'' for reviewing", false);
    addCommand(tools, kCmdWavrek, "The utility file Wavrek ", false);
    addCommand(tools, kCmdMirrant, "The utility file Mirrant", false);
    addCommand(tools, kCmdCalvineRLib, "Program 'CalvineRLib'", false);

    auto* help = m_menuBar->addMenu("Help");
    addCommand(help, kCmdHelp, "Help", false);
    addCommand(help, kCmdHelpPdf, "Help (PDF)", false);
    auto* about = addCommand(help, kCmdAbout, "About program", true);
    connect(about, &QAction::triggered, this, &CMainDlg::showAbout);

    // Sets the texts once now, so they are right even before the menu is first opened.
    updateFileMenu();
}

void CMainDlg::updateFileMenu() {
    const auto& s = m_state.settings;
    auto* openLast = commandAction(kCmdOpenLastSystem);
    auto* save = commandAction(kCmdSaveSystem);
    // fieldText is given the field size, so the read stays inside the 260-byte array.
    const std::string lastPath(fieldText(s.LastSystemPath, sizeof s.LastSystemPath));
    // There are three cases. With a known last system, "Open last system" shows its shortened
    // path, and the save text names that path unless the model is still untouched. Without one,
    // both entries fall back to "No" and the unnamed save text.
    if (SettingsFlags::LastSystemKnown::test(s.Flags)) {
        openLast->setText(QString::fromLocal8Bit(shortenedMenuPath(lastPath)));
        if (m_state.untouchedNew) {
            save->setText(QString::fromStdString(saveMenuText({})));
        } else {
            save->setText(QString::fromLocal8Bit(saveMenuText(lastPath)));
        }
    } else {
        openLast->setText("No");
        save->setText(QString::fromStdString(saveMenuText({})));
    }
    // File commands are enabled by the system-file code once it exists.
}

void CMainDlg::buildPages() {
    const QString texts[kTabCount] = {"Events", "Configuration", "Status", "Link quality", "System service"};
    const QStyle::StandardPixmap icons[kTabCount] = {QStyle::SP_FileDialogDetailedView, QStyle::SP_ComputerIcon,
                                                     QStyle::SP_DialogApplyButton, QStyle::SP_DriveNetIcon,
                                                     QStyle::SP_FileDialogInfoView};
    // The page order matches texts and icons index for index. CloseSequence relies on System
    // service being the last of the five tabs.
    QWidget* pages[kTabCount] = {
        new CEventPage(m_state, *this),
        new CConfig(m_state, *this),
        new CControlPage(m_state, *this),
        new CNetPage(m_state, *this),
        new CServicePage(m_state, *this),
    };
    // Blocks currentChanged while tabs are added; the first addTab moves the current index from -1
    // to 0.
    const QSignalBlocker block(m_tabs);
    for (int i = 0; i < kTabCount; ++i) m_tabs->addTab(pages[i], style()->standardIcon(icons[i]), texts[i]);
}

void CMainDlg::UpdateTitle() {
    // The title is built from the version, titleBuffer and whether the model counts as saved; the
    // pages call this through MainWindowLink when these change.
    setWindowTitle(QString::fromLocal8Bit(
        formatWindowTitle(m_state.settings.Version, m_state.titleBuffer, isSaved(m_state.model()))));
}

void CMainDlg::updateStatusLine() {
    const QString text = QString::fromLocal8Bit(m_state.statusText());
    // The text is compared first, so an unchanged text costs no relabel on each 100 ms tick.
    if (m_statusLine->text() != text) m_statusLine->setText(text);
    const bool linkOk = m_state.monitor.LinkOk.load();
    // The palette is only rebuilt when the link state changed or the line was never coloured. The
    // "coloured" property is unset at first and reads false, so the first call paints even though
    // m_linkOkShown starts true.
    if (linkOk == m_linkOkShown && m_statusLine->property("coloured").toBool()) return;
    QPalette palette = m_statusLine->palette();
    // A working link shows the button colour with black text; a lost link shows white on red.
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

void CMainDlg::applyPlacement() {
    const auto& s = m_state.settings;
    // A stored maximised state wins over the stored rectangle.
    if (SettingsFlags::Maximised::test(s.Flags)) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    // Right and bottom are exclusive, as CloseSequence stores them. For example, left 10 and right
    // 910 give a width of 900. A rectangle under 100 pixels either way, such as the all-zero one
    // after a reset, is not used.
    const long height = static_cast<long>(s.WindowBottom) - s.WindowTop;
    const long width = static_cast<long>(s.WindowRight) - s.WindowLeft;
    if (height >= 100 && width >= 100) {
        setGeometry(s.WindowLeft, s.WindowTop, static_cast<int>(width), static_cast<int>(height));
        return;
    }
    // The fallback is 900 by 640, centred on the primary screen's available area. Without a
    // primary screen the window keeps its position.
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
    // Called directly because setCurrentIndex emits currentChanged only when the index changes;
    // selecting tab 0 while it is already current would otherwise skip the recalculation.
    onTabChanged(index);
    m_tabs->setFocus();
}

// The partition masks are recomputed on every tab switch; the index itself is not used.
void CMainDlg::onTabChanged(int) { RecalcPartitionMasks(m_state.model(), m_state.monitor); }

void CMainDlg::showAbout() {
    CAboutDlg about(m_state.settings.Version, this);
    about.exec();
}

bool CMainDlg::QuerySaveChanges() {
    // No question is asked for a saved model or an untouched new one.
    if (isSaved(m_state.model()) || m_state.untouchedNew) return true;
    const auto answer = m_state.messages().show("Save current settings changes?", "Settings have been changed",
                                                MsgIcon::Question, MsgButtons::YesNoCancel);
    // Only "No" lets the command go on; "Cancel" and "Yes" both return false.
    if (answer == MsgAnswer::No) return true;
    // Saving is not available yet, so "Yes" cannot succeed and abandons the command like a failed save.
    return false;
}

bool CMainDlg::CloseSequence() {
    // A call after the sequence has begun returns true at once, without asking again.
    if (m_closing) return true;
    if (!QuerySaveChanges()) return false;
    m_closing = true;
    // Read before the tabs are removed, because removing tabs shifts the current index.
    const int selectedTab = m_tabs->currentIndex();

    // Tabs 0..3 are destroyed; the System service page stays.
    for (int i = 3; i >= 0; --i) {
        // Works from index 3 down, so each removal leaves the lower indices in place; afterwards
        // the System service page is the only tab, at index 0.
        QWidget* page = m_tabs->widget(i);
        m_tabs->removeTab(i);
        delete page;
    }

    auto& s = m_state.settings;
    // normalGeometry is the unmaximised rectangle, so a maximised window still stores its restored
    // size. The +1 makes right and bottom exclusive: left 10, width 900 gives right() 909 and a
    // stored 910.
    const QRect frame = normalGeometry();
    s.WindowBottom = frame.bottom() + 1;
    s.WindowTop = frame.top();
    s.WindowLeft = frame.left();
    s.WindowRight = frame.right() + 1;
    SettingsFlags::Maximised::assign(s.Flags, isMaximized() ? 1 : 0);
    s.ActiveTab = selectedTab;

    // The dialog is finished first, then the process is ended through the start option.
    done(0);
    m_options.exitProcess(0);
    return true;
}

void CMainDlg::closeEvent(QCloseEvent* event) {
    // The event is accepted once closing has begun or the sequence completes; ignoring it keeps
    // the window open after "Cancel" or "Yes".
    if (m_closing || CloseSequence()) {
        event->accept();
    } else {
        event->ignore();
    }
}

// QDialog would otherwise reject the dialog on Esc and trigger a default button on Enter; every
// other key goes to QDialog unchanged.
void CMainDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc do nothing in the main window.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vessari
