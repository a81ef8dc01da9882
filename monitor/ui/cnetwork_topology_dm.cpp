// The network topology window.
#include "monitor/ui/cnetwork_topology_dm.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <chrono>
#include <cstring>
#include <initializer_list>
#include <random>

#include "core/model/format_duration.h"
#include "platform/qt/chart_area.h"
#include "platform/qt/chart_loader.h"

namespace vessari {
namespace {

// The timer lambda passes this id to OnTimer, which ignores any other id.
constexpr int kTimerId = 6;
// Two seconds, matching the "Auto (2 s)" check box.
constexpr int kTopologyTimerMs = 2000;
// Node numbers are drawn 7 px right of and 7 px above their point.
constexpr int kLabelOffset = 7;

// Menu command ids. The autosave period ids in kAutosaveItems are handled separately through
// AutosavePeriodOfCommand in OnCommand's default branch.
enum Command : int {
    kCmdDownloadBackground = 32815,
    kCmdShowBackground = 32816,
    kCmdDisposeLinear = 32817,
    kCmdDisposeRadial = 32818,
    kCmdSaveImage = 32819,
    kCmdPrint = 32820,
    kCmdExit = 32821,
};

struct AutosaveItem {
    int id;
    const char* text;
};
// Menu order is by period length, which is why the 10 sec entry comes first although its id is the
// highest.
constexpr AutosaveItem kAutosaveItems[] = {{32849, "10 sec"},  {32841, "1 min"},   {32842, "5 min"},
                                           {32843, "30 min"},  {32844, "1 hour"},  {32845, "2 hours"},
                                           {32846, "5 hours"}, {32847, "12 hours"}};

// Builds any widget that takes a text and a parent, and gives it the object name.
template <class T>
T* makeControl(QWidget* parent, const char* id, const QString& text) {
    auto* control = new T(text, parent);
    control->setObjectName(id);
    return control;
}

// Converts between paths and QStrings through Qt's local 8-bit file name encoding, in both
// directions.
QString fromPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

std::filesystem::path toPath(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

QColor colourOf(const Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

}  // namespace

CNetworkTopologyDM::CNetworkTopologyDM(AppState& state, MainWindowLink& mainWindow,
                                       TopologyAutosave& autosave, ChartLoader& charts, QWidget* parent)
    : QWidget(parent, Qt::Window), m_state(state), m_mainWindow(mainWindow), m_autosave(autosave) {
    setObjectName("dialog247");
    // Closing deletes the window, and CNetPage's QPointer to it then becomes null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Wireless system network topology");
    buildControls(charts);
    buildMenu();
    // The options come from the settings word; closeEvent encodes them back.
    m_options = DecodeTopologyOptions(m_state.settings.TopologyOptions);
    writeControls();
    // The tables are copied before buildTree, which builds the tree and the node filter from their
    // parent table.
    copyTables();
    buildTree();
    enableEvaluation();
    m_filter->setCurrentIndex(0);
    // The filter shows its first entry, and m_filterNode is set to -1 after fillNodeFilter has set
    // it from that entry.
    m_filterNode = -1;
    // Axes are set before the first DrawChart, since they depend on the layout read from the
    // options.
    setAxes();
    DrawChart();
    resize(950, 680);
    m_auto->setChecked(true);
    // Autosave ticks come from this timer, so it must run for autosave even when Auto is
    // unchecked.
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(kTimerId); });
    m_timer.start(kTopologyTimerMs);
}

CNetworkTopologyDM::~CNetworkTopologyDM() = default;

// ---------------------------------------------------------------- controls

void CNetworkTopologyDM::buildControls(ChartLoader& charts) {
    m_client = new QWidget(this);

    m_chart = charts.newChartArea(m_client);
    m_chart->setObjectName("1112");
    // Series 0, the only series, holds one scatter point per drawn node with 12 px markers.
    m_chart->setMarkerSize(m_chart->addSeries(ChartArea::SeriesKind::Scatter), 12);
    // The overlay is painted over the chart on every redraw: node labels first, then the lines and
    // their texts.
    m_chart->setOverlay([this](QPainter& painter) {
        paintLabels(painter);
        paintLines(painter);
    });
    // Canvas mouse events go to eventFilter, which runs node dragging.
    m_chart->canvas()->installEventFilter(this);

    // The chart takes the room; the controls stand in a column on the right, each inside its frame.
    auto* distribution = makeControl<QGroupBox>(m_client, "1113", "Nodes distribution");
    auto* show = makeControl<QGroupBox>(m_client, "1114", "Show");
    auto* composition = makeControl<QGroupBox>(show, "1115", "Composition");
    m_linear = makeControl<QRadioButton>(distribution, "1007", "Linear");
    m_radial = makeControl<QRadioButton>(distribution, "1008", "Radial");
    m_arbitrary = makeControl<QRadioButton>(distribution, "1037", "Arbitrary");
    m_mainTree = makeControl<QCheckBox>(show, "1014", "Main tree");
    m_complete = makeControl<QCheckBox>(show, "1013", "Complete graph");
    auto* forNode = makeControl<QLabel>(show, "1116", "For the node");
    m_filter = new QComboBox(show);
    m_filter->setObjectName("1022");
    auto* evaluation = makeControl<QLabel>(show, "1117", "With evaluation");
    m_perfect = makeControl<QCheckBox>(show, "1020", "Perfect (\"5\")");
    m_good = makeControl<QCheckBox>(show, "1021", "Good (\"4\")");
    m_satisfactory = makeControl<QCheckBox>(show, "1023", "Satisf (\"3\")");
    m_numbers = makeControl<QCheckBox>(show, "1015", "Nodes numbers");
    m_text = makeControl<QCheckBox>(show, "1018", "Text. information");
    m_expanders = makeControl<QCheckBox>(composition, "1016", "Expanders");
    m_routers = makeControl<QCheckBox>(composition, "1017", "Routers");
    m_update = makeControl<QPushButton>(show, "1010", "Update");
    m_auto = makeControl<QCheckBox>(show, "1025", "Auto (2 s)");
    m_random = makeControl<QPushButton>(show, "1011", "Random graph");
    // The random graph button starts hidden, so OnRandomGraph is reachable only once the button is
    // shown.
    m_random->hide();
    // No autoDefault, so Enter reaches keyPressEvent and closes the window instead of pressing a
    // button.
    for (QPushButton* button : {m_update, m_random}) button->setAutoDefault(false);

    auto* distributionLayout = new QVBoxLayout(distribution);
    for (QWidget* w : std::initializer_list<QWidget*>{m_linear, m_radial, m_arbitrary})
        distributionLayout->addWidget(w);
    auto* compositionLayout = new QVBoxLayout(composition);
    compositionLayout->addWidget(m_expanders);
    compositionLayout->addWidget(m_routers);
    auto* showLayout = new QVBoxLayout(show);
    for (QWidget* w : std::initializer_list<QWidget*>{m_mainTree, m_complete, forNode, m_filter, evaluation,
                                                      m_perfect, m_good, m_satisfactory, m_numbers,
                                                      composition, m_text, m_update, m_auto, m_random})
        showLayout->addWidget(w);
    auto* column = new QVBoxLayout;
    column->addWidget(distribution);
    column->addWidget(show);
    column->addStretch(1);
    auto* clientLayout = new QHBoxLayout(m_client);
    clientLayout->addWidget(m_chart, 1);
    clientLayout->addLayout(column);

    for (QRadioButton* radio : {m_linear, m_radial, m_arbitrary}) {
        // toggled fires for the radio turned off as well as the one turned on; only the one turned
        // on runs OnLayout, so it runs once per change.
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on) OnLayout();
        });
    }
    // clicked fires only on user clicks, so writeControls' setChecked calls do not redraw.
    for (QCheckBox* check : {m_mainTree, m_expanders, m_routers, m_text, m_perfect, m_good, m_satisfactory})
        connect(check, &QCheckBox::clicked, this, &CNetworkTopologyDM::DrawChart);
    // The complete graph check box enables the evaluation check boxes and the node filter, then
    // redraws.
    connect(m_complete, &QCheckBox::clicked, this, [this] {
        enableEvaluation();
        DrawChart();
    });
    // Numbers are painted only in the overlay, so a redraw is enough and the layout is not
    // recomputed.
    connect(m_numbers, &QCheckBox::clicked, this, [this] {
        readControls();
        m_chart->redraw();
    });
    // activated fires only on a user choice. The item's data is the node number used by
    // TopologyLines.
    connect(m_filter, &QComboBox::activated, this, [this] {
        m_filterNode = m_filter->currentData().toInt();
        DrawChart();
    });
    connect(m_update, &QPushButton::clicked, this, &CNetworkTopologyDM::OnUpdate);
    connect(m_random, &QPushButton::clicked, this, &CNetworkTopologyDM::OnRandomGraph);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_client);
}

void CNetworkTopologyDM::buildMenu() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName("menu248");
    // The menu bar goes into the layout made in buildControls, so buildMenu must run after it.
    layout()->setMenuBar(bar);
    // Each action is named "cmd" plus its id, which updateAutosaveChecks relies on to find it.
    auto command = [this](QMenu* menu, int id, const char* text) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString("cmd%1").arg(id));
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        return action;
    };
    QMenu* file = bar->addMenu("File");
    command(file, kCmdSaveImage, "Save image into file");
    QMenu* autosave = file->addMenu("Image autosave with the period");
    for (const AutosaveItem& item : kAutosaveItems) command(autosave, item.id, item.text)->setCheckable(true);
    command(file, kCmdPrint, "Print");
    file->addSeparator();
    command(file, kCmdExit, "Exit");
    QMenu* type = bar->addMenu("Type");
    m_arbitraryMenu = type->addMenu("Arbitrary nodes location");
    command(m_arbitraryMenu, kCmdDownloadBackground, "Download background image for this system");
    m_showBackground = command(m_arbitraryMenu, kCmdShowBackground, "Show background image");
    m_showBackground->setCheckable(true);
    m_arbitraryMenu->addSeparator();
    command(m_arbitraryMenu, kCmdDisposeLinear, "Dispose the nodes linearly");
    command(m_arbitraryMenu, kCmdDisposeRadial, "Dispose the nodes radially");
    // The checks and enabled states are refreshed each time the Type menu or its submenu opens.
    connect(type, &QMenu::aboutToShow, this, &CNetworkTopologyDM::updateMenu);
    connect(m_arbitraryMenu, &QMenu::aboutToShow, this, &CNetworkTopologyDM::updateMenu);
    updateAutosaveChecks();
}

void CNetworkTopologyDM::readControls() {
    m_options.mainTree = m_mainTree->isChecked();
    m_options.completeGraph = m_complete->isChecked();
    m_options.perfect = m_perfect->isChecked();
    m_options.good = m_good->isChecked();
    m_options.satisfactory = m_satisfactory->isChecked();
    m_options.expanders = m_expanders->isChecked();
    m_options.routers = m_routers->isChecked();
    m_options.numbers = m_numbers->isChecked();
    m_options.textInformation = m_text->isChecked();
    // Linear is taken whenever neither Radial nor Arbitrary is checked.
    m_options.layout = m_radial->isChecked()      ? kLayoutRadial
                       : m_arbitrary->isChecked() ? kLayoutArbitrary
                                                  : kLayoutLinear;
}

void CNetworkTopologyDM::writeControls() {
    // Blocked so that checking a radio does not run OnLayout. The check boxes emit clicked, which
    // setChecked does not trigger, so they need no blocker.
    const QSignalBlocker blockLinear(m_linear);
    const QSignalBlocker blockRadial(m_radial);
    const QSignalBlocker blockArbitrary(m_arbitrary);
    m_mainTree->setChecked(m_options.mainTree);
    m_complete->setChecked(m_options.completeGraph);
    m_perfect->setChecked(m_options.perfect);
    m_good->setChecked(m_options.good);
    m_satisfactory->setChecked(m_options.satisfactory);
    m_expanders->setChecked(m_options.expanders);
    m_routers->setChecked(m_options.routers);
    m_numbers->setChecked(m_options.numbers);
    m_text->setChecked(m_options.textInformation);
    QRadioButton* radios[] = {m_linear, m_radial, m_arbitrary};
    // The layout value indexes the radios in the order linear, radial, arbitrary.
    radios[m_options.layout]->setChecked(true);
    updateMenu();
}

// The evaluation check boxes and the node filter are enabled only while the complete graph is
// checked.
void CNetworkTopologyDM::enableEvaluation() {
    const bool on = m_complete->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{m_perfect, m_good, m_satisfactory, m_filter})
        control->setEnabled(on);
}

// Every item of the arbitrary-location submenu except separators is enabled only in arbitrary
// layout; the background check follows m_options.
void CNetworkTopologyDM::updateMenu() {
    const bool arbitrary = m_arbitrary->isChecked();
    for (QAction* action : m_arbitraryMenu->actions()) {
        if (!action->isSeparator()) action->setEnabled(arbitrary);
    }
    m_showBackground->setChecked(m_options.background);
}

void CNetworkTopologyDM::updateAutosaveChecks() {
    for (const AutosaveItem& item : kAutosaveItems) {
        if (auto* action = findChild<QAction*>(QString("cmd%1").arg(item.id)))
            action->setChecked(AutosavePeriodOfCommand(item.id) == m_autosave.period());
    }
}

// ---------------------------------------------------------------- tree and drawing

void CNetworkTopologyDM::copyTables() {
    m_tables = CopyTopologyTables(m_state.monitor);
}

void CNetworkTopologyDM::buildTree() {
    m_tree = BuildNodeTree(m_tables.parents);
    fillNodeFilter();
}

void CNetworkTopologyDM::fillNodeFilter() {
    // The previous filter node is kept when it is still listed; otherwise the first entry (index
    // 0) is chosen. The blocker stops activated from firing while the list is refilled.
    const QSignalBlocker block(m_filter);
    m_filter->clear();
    int selected = 0;
    for (const auto& [label, node] : NodeFilterItems(m_tree)) {
        if (node == m_filterNode) selected = m_filter->count();
        m_filter->addItem(QString::fromStdString(label), node);
    }
    m_filter->setCurrentIndex(selected);
    m_filterNode = m_filter->currentData().toInt();
}

void CNetworkTopologyDM::setAxes() {
    // Linear layout spans -5 to 195 across and -100 to 100 up; radial and arbitrary use -100 to
    // 100 on both axes.
    m_chart->setAxisRange(Qt::Vertical, -100, 100);
    if (m_options.layout == kLayoutLinear) {
        m_chart->setAxisRange(Qt::Horizontal, -5, 195);
    } else {
        m_chart->setAxisRange(Qt::Horizontal, -100, 100);
    }
}

void CNetworkTopologyDM::DrawChart() {
    // Reads the controls, places the tree's nodes in the model for the layout, turns the drawn
    // nodes into series 0, reloads the background and redraws.
    readControls();
    ComputeLayout(m_tree, m_options.layout, m_state.model());
    QList<QPointF> points;
    for (const TopologyPoint& p : DrawnPoints(m_tree, m_options.layout, m_options)) points.append({p.x, p.y});
    m_chart->setPoints(0, points);
    loadBackground();
    m_chart->redraw();
}

void CNetworkTopologyDM::loadBackground() {
    QImage picture;
    // The background is used only in arbitrary layout with the background option on; in every
    // other case an empty image clears it.
    if (m_options.layout == kLayoutArbitrary && m_options.background) {
        const std::filesystem::path file =
            FindBackgroundImage(m_state.programDir / "CustomImages", m_state.model().SystemCode);
        // Qt reads no EMF or WMF picture: such a background stays undrawn.
        if (!file.empty()) picture.load(fromPath(file));
    }
    m_chart->setBackgroundPicture(picture);
}

const QImage& CNetworkTopologyDM::backgroundPicture() const {
    return m_chart->backgroundPicture();
}

QPointF CNetworkTopologyDM::scenePoint(int node) const {
    // The node's point indexes series 0. An index outside the series gives (-1, -1) instead of a
    // pixel.
    const int index = m_tree.nodes[static_cast<std::size_t>(node)].point;
    const QList<QPointF> points = m_chart->points(0);
    if (index < 0 || index >= points.size()) return {-1, -1};
    return m_chart->pixelOf(points[index]);
}

QPoint CNetworkTopologyDM::nodePixel(int node) const {
    // Nodes with no point give (-1, -1) without touching the chart.
    if (m_tree.nodes[static_cast<std::size_t>(node)].point < 0) return {-1, -1};
    return scenePoint(node).toPoint();
}

QPointF CNetworkTopologyDM::valueAt(const QPoint& viewportPixel) const {
    return m_chart->valueAt(viewportPixel);
}

void CNetworkTopologyDM::paintLabels(QPainter& painter) {
    // Labels are drawn only with the node numbers option, and only for nodes that have a point.
    if (!m_options.numbers) return;
    painter.setPen(Qt::black);
    for (const TopologyNode& node : m_tree.nodes) {
        if (node.point < 0) continue;
        const QPointF at = scenePoint(node.number) + QPointF(kLabelOffset, -kLabelOffset);
        painter.drawText(at, QString::fromStdString(NodeLabel(node.number)));
    }
}

void CNetworkTopologyDM::paintLines(QPainter& painter) {
    QFont font("Arial");
    font.setPixelSize(13);
    painter.setFont(font);
    const std::uint32_t now = m_state.clock().tickCount();
    for (const TopologyLine& line : TopologyLines(m_tree, m_tables, m_options, m_filterNode)) {
        const QPointF a = scenePoint(line.from);
        const QPointF b = scenePoint(line.to);
        const std::array<int, 4> s = ShortenLine(a.x(), a.y(), b.x(), b.y());
        painter.setPen(QPen(colourOf(LinkColour(line.code)), line.tree ? 5 : 1));
        painter.drawLine(s[0], s[1], s[2], s[3]);
        if (!line.tree || !m_options.textInformation) continue;
        // The age in seconds uses unsigned tick arithmetic, so it stays correct when the count
        // wraps. With now 5000 and a block time of 2000, the age is 3 s.
        const std::uint32_t age = (now - m_tables.blockTime[line.to]) / 1000;
        const std::string text = TreeLineText(m_tables, line.from, line.to, FormatDuration(age, false));
        // The text starts 15 px left of the middle of the shortened line.
        painter.drawText(QPointF((s[0] + s[2]) / 2 - 15, (s[1] + s[3]) / 2), QString::fromStdString(text));
    }
}

// ---------------------------------------------------------------- timer and commands

void CNetworkTopologyDM::OnTimer(int id) {
    if (id != kTimerId) return;
    // With Auto on, the tables are recopied each tick. The tree and filter are rebuilt only when
    // the parent table changed, but the chart is always redrawn.
    if (m_auto->isChecked()) {
        const TopologyTables fresh = CopyTopologyTables(m_state.monitor);
        const bool parentsChanged = std::memcmp(fresh.parents, m_tables.parents, sizeof fresh.parents) != 0;
        m_tables = fresh;
        if (parentsChanged) buildTree();
        DrawChart();
    }
    // The autosave runs on every tick, whether or not Auto is checked.
    if (const std::optional<std::string> name = m_autosave.Tick()) saveAutosavePicture(*name);
}

void CNetworkTopologyDM::saveAutosavePicture(const std::string& name) {
    const std::filesystem::path folder = m_state.programDir / "SaveIMG";
    std::error_code ignored;
    // Folder creation errors are ignored; the save that follows then fails quietly.
    std::filesystem::create_directories(folder, ignored);
    // The autosave runs unattended: a picture that cannot be written is skipped silently.
    renderChart().save(fromPath(folder / name), "JPG");
}

QImage CNetworkTopologyDM::renderChart() {
    return m_chart->image();
}

void CNetworkTopologyDM::OnUpdate() {
    copyTables();
    buildTree();
    DrawChart();
}

void CNetworkTopologyDM::OnLayout() {
    // Axes depend on the layout, so the controls are read before setAxes, and the menu follows the
    // new layout.
    readControls();
    setAxes();
    updateMenu();
    DrawChart();
}

void CNetworkTopologyDM::OnCommand(int id) {
    switch (id) {
        case kCmdSaveImage:
            OnSaveImage();
            return;
        case kCmdPrint:
            OnPrint();
            return;
        case kCmdExit:
            close();
            return;
        case kCmdDownloadBackground:
            OnDownloadBackground();
            return;
        case kCmdShowBackground:
            OnShowBackground();
            return;
        case kCmdDisposeLinear:
            OnDispose(kLayoutLinear);
            return;
        case kCmdDisposeRadial:
            OnDispose(kLayoutRadial);
            return;
        default:
            // Any other id is tried as an autosave period; 0 means it is not one and nothing
            // happens.
            if (const int seconds = AutosavePeriodOfCommand(id); seconds != 0) OnAutosavePeriod(seconds);
    }
}

void CNetworkTopologyDM::OnRandomGraph() {
    // The seed comes from the steady clock, so each press gives a different graph.
    const auto seed = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937 random(seed);
    bool root = false;
    for (std::uint8_t& parent : m_tables.parents) {
        parent = static_cast<std::uint8_t>(random() % kTopologyNodes);
        root = root || parent == 0;
    }
    // When no node drew parent 0, one random node is given parent 0, so the tree always has at
    // least one.
    if (!root) m_tables.parents[random() % kTopologyNodes] = 0;
    buildTree();
    // The same seed is set again before the block bytes are filled.
    random.seed(seed);
    for (auto& block : m_tables.blocks) {
        for (std::uint8_t& byte : block) byte = static_cast<std::uint8_t>(random());
    }
    DrawChart();
}

void CNetworkTopologyDM::OnAutosavePeriod(int seconds) {
    m_autosave.Choose(seconds);
    // The menu checks are updated at once to show the chosen period.
    updateAutosaveChecks();
}

void CNetworkTopologyDM::OnSaveImage() {
    QFileDialog dialog(this, QString(), QString(), "JPEG files (*.jpg);;Files BMP (*.bmp);;All files (*.*)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("jpg");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString file = dialog.selectedFiles().first();
    // The format comes from the chosen path. An unknown format returns silently; a save that fails
    // shows an error.
    const PictureFormat format = PictureFormatOf(toPath(file));
    if (format == PictureFormat::None) return;
    if (renderChart().save(file, format == PictureFormat::Jpeg ? "JPG" : "BMP")) return;
    m_state.messages().show("Cannot save the image into the file " + toPath(file).string(), "Error message",
                            MsgIcon::Error);
}

void CNetworkTopologyDM::OnPrint() {
    // Drawn again at the printer's resolution, lines and texts included, over the whole page.
    m_chart->print(this, m_printer);
}

void CNetworkTopologyDM::OnDownloadBackground() {
    QFileDialog dialog(this, QString(), QString(), "Images (*.jpg *.jpeg *.bmp *.emf *.wmf) ");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // The current picture is dropped before the install, so a failed install leaves no background.
    m_chart->setBackgroundPicture({});
    // A folder or copy that fails leaves no picture, as a missing picture file does.
    InstallBackgroundImage(m_state.programDir, m_state.model().SystemCode,
                           toPath(dialog.selectedFiles().first()));
    // The background is switched on so DrawChart loads the newly installed file.
    m_options.background = true;
    updateMenu();
    DrawChart();
}

void CNetworkTopologyDM::OnShowBackground() {
    m_options.background = !m_options.background;
    updateMenu();
    DrawChart();
}

void CNetworkTopologyDM::OnDispose(int layout) {
    // Disposing works only in arbitrary layout. StoreLayout writes the linear or radial positions
    // into the model as the arbitrary ones.
    if (!m_arbitrary->isChecked()) return;
    StoreLayout(m_tree, layout, m_state.model());
    DrawChart();
    m_mainWindow.UpdateTitle();
}

// ---------------------------------------------------------------- dragging

bool CNetworkTopologyDM::mousePress(const QPoint& pixel, Qt::MouseButton button) {
    // Dragging needs the left button in arbitrary layout. HitNode picks a node from the pixel
    // positions of all drawn nodes; a miss leaves the press unhandled.
    if (button != Qt::LeftButton || m_options.layout != kLayoutArbitrary) return false;
    std::vector<PixelPoint> points;
    for (const TopologyNode& node : m_tree.nodes) {
        if (node.point < 0) continue;
        const QPoint at = nodePixel(node.number);
        points.push_back({node.number, at.x(), at.y()});
    }
    m_draggedNode = HitNode(points, pixel.x(), pixel.y());
    if (m_draggedNode < 0) return false;
    m_chart->canvas()->setCursor(Qt::SizeAllCursor);
    return true;
}

void CNetworkTopologyDM::mouseMove(const QPoint& pixel) {
    if (m_draggedNode >= 0) moveDraggedNode(pixel);
}

void CNetworkTopologyDM::mouseRelease(const QPoint& pixel, Qt::MouseButton button) {
    // The cursor is reset on every release. A drag in progress is finished at the release point
    // and then ended with -1.
    m_chart->canvas()->unsetCursor();
    if (m_options.layout != kLayoutArbitrary || button != Qt::LeftButton || m_draggedNode < 0) return;
    moveDraggedNode(pixel);
    m_draggedNode = -1;
}

void CNetworkTopologyDM::moveDraggedNode(const QPoint& pixel) {
    // The pixel is converted to chart values and stored as the node's position in the model, and
    // the chart is redrawn from there.
    const QPointF value = valueAt(pixel);
    SetNodePosition(m_state.model(), m_draggedNode, value.x(), value.y());
    DrawChart();
    m_mainWindow.UpdateTitle();
}

bool CNetworkTopologyDM::eventFilter(QObject* watched, QEvent* event) {
    // A press is consumed only when it hits a node; moves and the release are consumed only while
    // a drag is in progress.
    if (m_chart == nullptr || watched != m_chart->canvas()) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            return mousePress(mouse->position().toPoint(), mouse->button());
        }
        case QEvent::MouseMove:
            if (m_draggedNode < 0) return false;
            mouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const bool dragging = m_draggedNode >= 0;
            mouseRelease(mouse->position().toPoint(), mouse->button());
            return dragging;
        }
        default:
            return false;
    }
}

// ---------------------------------------------------------------- closing

void CNetworkTopologyDM::keyPressEvent(QKeyEvent* event) {
    // Enter, Return and Esc all close the window, which saves its options in closeEvent.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            close();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void CNetworkTopologyDM::closeEvent(QCloseEvent* event) {
    // Stops the timer, reads the controls, stores them as the settings word and saves the settings
    // file before the window is accepted for closing and deletion.
    m_timer.stop();
    readControls();
    m_state.settings.TopologyOptions = EncodeTopologyOptions(m_options);
    m_mainWindow.SaveSettingsFile();
    event->accept();
}

}  // namespace vessari
