// The Status tab.
#include "monitor/ui/ccontrol_page.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>

#include "core/model/model_defaults.h"
#include "core/programming/cprogram_dialog.h"
#include "core/ui/program_progress_window.h"
#include "editor/ui/command_menu.h"
#include "monitor/ui/cpartition_state.h"

namespace vessari {
namespace {

// Every 100 ms the page takes a fresh status copy, repaints, recomputes the hover and writes the
// controls.
constexpr int kControlTimerMs = 100;
constexpr int kTooltipVisibleMs = 10000;
// The grid of partition squares: 15 px squares on a 20 px column and 18 px row pitch, offset
// inside their group box. For example, expander 2, partition 3 sits at box left + 130 and box top
// + 86.
constexpr int kRowPitch = 18;
constexpr int kColumnPitch = 20;
constexpr int kXOffset = 70;
constexpr int kSquare = 15;
constexpr int kYOffset = 50;

// Object ids of the value boxes, listed in the same order as the labels 1064..1071 and HoverInfo's
// values. The ids themselves are not in sequence.
constexpr std::array<int, 8> kValueBoxIds = {1001, 1002, 1008, 1005, 1003, 1004, 1006, 1007};
constexpr std::array<int, 8> kGroupButtonIds = {1013, 1014, 1016, 1017, 1018, 1019, 1020, 1021};
constexpr std::array<const char*, 8> kLegendTexts = {"No devices",  "Disarmed",     "Disarmed, active",
                                                     "Armed, norm", "Fault/tamper", "Fire warning",
                                                     "Alarm",       "Fire"};

QString id(int value) {
    return QString::number(value);
}

constexpr int kLeastWidth = 690;
constexpr int kLeastHeight = 470;

// ButtonFace has no RGB, so it takes the palette's button colour.
QColor colourOf(StatusColour colour, const QPalette& palette) {
    const auto rgb = ColourRgb(colour);
    return rgb ? QColor(rgb->r, rgb->g, rgb->b) : palette.color(QPalette::Button);
}

QLabel* makeLabel(QWidget* parent, int objectId, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(id(objectId));
    return label;
}

}  // namespace

CControlPage::CControlPage(AppState& state, MainWindowLink& mainWindow, QWidget* parent)
    : QWidget(parent), m_state(state), m_mainWindow(mainWindow) {
    // Mouse tracking delivers moves without a pressed button, which the hover needs.
    setObjectName("dialog136");
    setMouseTracking(true);
    // The controls must exist before ArrangeControls positions them. The timer starts last, once
    // the page is complete.
    buildControls();
    // What the arrangement below needs: the right column down to the name box above the hint, and room for
    // a row of the local partitions above the routers and groups; the main window cannot be made smaller.
    setMinimumSize(kLeastWidth, kLeastHeight);
    ArrangeControls();
    connect(&m_timer, &QTimer::timeout, this, &CControlPage::OnTimer);
    m_timer.start(kControlTimerMs);
}

bool CControlPage::event(QEvent* event) {
    // One tool for the whole page ("System partitions status"), active only while an item is pointed at:
    // then it shows that item's title and text.
    if (event->type() == QEvent::ToolTip) {
        // The event is always consumed, so Qt's own tooltip never appears when nothing is pointed
        // at.
        if (m_tooltipItem >= 0) showTooltip(static_cast<QHelpEvent*>(event)->globalPos());
        return true;
    }
    return QWidget::event(event);
}

void CControlPage::showTooltip(const QPoint& globalPos) {
    // No tooltip while the partition menu is open.
    if (m_menuShown) return;
    // Title and text are HTML-escaped first; only then do newlines become <br>, so device comments
    // cannot inject markup.
    QToolTip::showText(globalPos,
                       "<b>" + m_tooltipTitle.toHtmlEscaped() + "</b><br>" +
                           m_tooltipText.toHtmlEscaped().replace('\n', "<br>"),
                       this, QRect(), kTooltipVisibleMs);
}

void CControlPage::buildControls() {
    m_global = new QGroupBox("Global partitions", this);
    m_global->setObjectName("1061");
    m_local = new QGroupBox("Expanders' local partitions", this);
    m_local->setObjectName("1060");
    m_routers = new QGroupBox("Ostra-M routers status", this);
    m_routers->setObjectName("1072");
    m_groups = new QGroupBox("Groups of output modules", this);
    m_groups->setObjectName("1063");
    m_hint = makeLabel(this, 1096, "Point the mouse cursor at the square and double-click it!");
    m_legend = makeLabel(this, 1062, "Legend (in the priority order)");
    for (int k = 0; k < 8; ++k) {
        m_legendTexts[k] = makeLabel(this, 1080 + k, kLegendTexts[k]);
        m_valueLabels[k] = makeLabel(this, 1064 + k, kDefaultValueLabels[k]);
        m_labels[k] = kDefaultValueLabels[k];
        m_valueBoxes[k] = new QLineEdit(this);
        m_valueBoxes[k]->setObjectName(id(kValueBoxIds[k]));
        m_valueBoxes[k]->setReadOnly(true);
        // The group buttons are children of the groups box. A click passes the 1-based group
        // number and the button's new checked state.
        m_groupButtons[k] = new QPushButton(m_groups);
        m_groupButtons[k]->setObjectName(id(kGroupButtonIds[k]));
        m_groupButtons[k]->setCheckable(true);
        m_groupButtons[k]->setFixedSize(20, 20);  // a square without text, smaller than a text button
        connect(m_groupButtons[k], &QPushButton::clicked, this,
                [this, k](bool on) { OnGroupClicked(k + 1, on); });
        m_groupNumbers[k] = makeLabel(m_groups, 1088 + k, QString(" %1 ").arg(k + 1));
        m_groupNumbers[k]->setAutoFillBackground(true);
    }
    m_nameBox = new QLineEdit(this);
    m_nameBox->setObjectName("1015");
    m_nameBox->setReadOnly(true);
    m_on = makeLabel(m_groups, 1097, "On");
    // The "On" label has no double-click signal of its own, so the page filters its events; see
    // eventFilter.
    m_on->installEventFilter(this);
    // The children pass the cursor's moves to the page, which decides what is pointed at.
    for (QWidget* w : {static_cast<QWidget*>(m_global), static_cast<QWidget*>(m_local),
                       static_cast<QWidget*>(m_routers)}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

// Everything below the local box is anchored to the page height. At the least height of 470 the
// local box is 150 px tall, the routers box starts at 245, the groups box at 310 and the hint at
// 390.
void CControlPage::ArrangeControls() {
    const int l = 0;
    const int t = 0;
    const int b = height();
    m_global->setGeometry(l + 10, t, 420, 80);
    m_local->setGeometry(l + 10, t + 90, 420, std::max(0, b - t - 320));
    m_routers->setGeometry(l + 10, b - 225, 420, 60);
    m_groups->setGeometry(l + 10, b - 160, 240, 70);
    m_hint->setGeometry(l + 10, b - 80, 480, 50);
    m_legend->setGeometry(450, t, 200, 18);
    for (int k = 0; k < 8; ++k) {
        m_legendTexts[k]->setGeometry(475, t + 20 + 18 * k, 170, 16);
        m_valueLabels[k]->setGeometry(450, t + 180 + 22 * k, 130, 20);
        m_valueBoxes[k]->setGeometry(585, t + 180 + 22 * k, 90, 22);
    }
    m_nameBox->setGeometry(450, t + 360, 225, 22);
    // The routers box is shown only when the model uses dynamic routing, matching the painting and
    // hit tests.
    m_routers->setVisible(isDynamicRouting(m_state.model()));

    // DrawStatus returns at once while the page is hidden. Otherwise it refreshes the copy and the
    // hover fields that writeControls then puts into the widgets.
    DrawStatus();
    // Inside the groups box: "On", the buttons and their numbers.
    m_on->setGeometry(10, 40, 25, 20);
    // Groups 1-4 and 5-8 form two rows of four buttons, with the second set 100 px further right.
    for (int k = 0; k < 4; ++k) {
        m_groupButtons[k]->setGeometry(40 + 25 * k, 40, 20, 20);
        m_groupButtons[k + 4]->setGeometry(140 + 25 * k, 40, 20, 20);
    }
    m_groupNumbers[0]->setGeometry(37, 20, 20, 20);
    for (int k = 0; k < 3; ++k) m_groupNumbers[k + 1]->setGeometry(62 + 25 * k, 20, 20, 20);
    m_groupNumbers[4]->setGeometry(137, 20, 20, 20);
    for (int k = 0; k < 3; ++k) m_groupNumbers[k + 5]->setGeometry(162 + 25 * k, 20, 20, 20);
    writeControls();
}

void CControlPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeControls();
}

// ---------------------------------------------------------------- geometry

QRect CControlPage::localSquare(int i, int p) const {
    // The squares are painted on the page itself, positioned from the local box's geometry rather
    // than drawn inside the box.
    const QRect g = m_local->geometry();
    return {g.left() + kXOffset + kColumnPitch * p, g.top() + kYOffset + kRowPitch * i, kSquare, kSquare};
}

QRect CControlPage::globalSquare(int j) const {
    const QRect g = m_global->geometry();
    return {g.left() + kXOffset + kColumnPitch * j, g.top() + 40, kSquare, kSquare};
}

QRect CControlPage::expanderLabel(int i) const {
    const QRect g = m_local->geometry();
    return {g.left() + 15, g.top() + kYOffset + kRowPitch * i, 30, 16};
}

QRect CControlPage::routerLabel(int r) const {
    const QRect g = m_routers->geometry();
    return {g.left() + 10 + 24 * r, g.top() + 25, 20, 20};
}

bool CControlPage::localRowVisible(int i) const {
    // A row counts only when its top plus 20 px fits inside the box. With a box height of 150,
    // that means 50 + 18i + 20 <= 150, which keeps rows 0..4.
    const QRect g = m_local->geometry();
    return g.top() + kYOffset + kRowPitch * i + 20 <= g.top() + g.height();
}

// Tests in priority order: local squares, then global squares, expander labels and router labels;
// the first hit wins. It reads m_copy from the last DrawStatus, so what is hit matches what was
// painted. A square without a shown state gives no hit.
CControlPage::Hit CControlPage::hitTest(const QPoint& pos) const {
    const SystemModel& m = m_state.model();
    const std::uint32_t flags = m_state.settings.Flags;
    for (int i = 0; i < kExpanderCount; ++i) {
        if (!isExpanderPresent(m, i) || !localRowVisible(i)) continue;
        for (int p = 0; p < kPartitionCount; ++p) {
            if (localSquare(i, p).contains(pos) &&
                ShowsPartitionState(m_copy.ExpanderPartitions[i], p, flags))
                return {Hit::Kind::Local, i, p};
        }
    }
    for (int j = 0; j < kGlobalPartitionCount; ++j) {
        if (globalSquare(j).contains(pos) && ((m_copy.GlobalPartitions.withDevices >> j) & 1u))
            return {Hit::Kind::Global, j, 0};
    }
    for (int i = 0; i < kExpanderCount; ++i) {
        if (isExpanderPresent(m, i) && localRowVisible(i) && expanderLabel(i).contains(pos))
            return {Hit::Kind::Expander, i, 0};
    }
    if (isDynamicRouting(m)) {
        for (int r = 0; r < kRouterCount; ++r) {
            if (RouterFlagsBits::Present::test(m.Routers[r].RouterFlags) && routerLabel(r).contains(pos))
                return {Hit::Kind::Router, r, 0};
        }
    }
    return {};
}

// ---------------------------------------------------------------- drawing

void CControlPage::DrawStatus() {
    if (!isVisible()) return;
    // This copy is what hit tests, hover values and painting all read until the next tick.
    m_copy = CopyMonitorStatus(m_state.monitor);
    // The group buttons follow OutputGroupsState. A click's check mark is therefore replaced by
    // the reported state on the next tick.
    for (int k = 0; k < 8; ++k) m_groupChecks[k] = (m_copy.OutputGroupsState >> k) & 1u;
    paintGroupNumbers();
    // The hover is recomputed from the stored cursor on each tick, so the values refresh even when
    // the mouse does not move.
    updateHover();
    update();
}

void CControlPage::OnTimer() {
    DrawStatus();
    writeControls();
}

void CControlPage::writeControls() {
    for (int k = 0; k < 8; ++k) {
        // Texts are written only when they differ, so an unchanged box is not touched every 100
        // ms.
        if (m_valueLabels[k]->text() != m_labels[k]) m_valueLabels[k]->setText(m_labels[k]);
        if (m_valueBoxes[k]->text() != m_values[k]) m_valueBoxes[k]->setText(m_values[k]);
        m_groupButtons[k]->setChecked(m_groupChecks[k]);
    }
    if (m_nameBox->text() != m_name) m_nameBox->setText(m_name);
}

void CControlPage::paintGroupNumbers() {
    // CurrentLevel 0xFF is treated as no link: every number then keeps the button colour. With a
    // link, a group whose bit is clear shows white on red.
    const bool link = m_copy.CurrentLevel != 0xFF;
    for (int k = 0; k < 8; ++k) {
        const bool red = link && !((m_copy.OutputGroupsState >> k) & 1u);
        QPalette palette = m_groupNumbers[k]->palette();
        palette.setColor(QPalette::Window, red ? QColor(Qt::red) : this->palette().color(QPalette::Button));
        palette.setColor(QPalette::WindowText, red ? QColor(Qt::white) : QColor(Qt::black));
        m_groupNumbers[k]->setPalette(palette);
    }
}

// Labels and name are always replaced. A value box changes only where the hover supplies a value.
void CControlPage::updateHover() {
    const SystemModel& m = m_state.model();
    const Hit hit = hitTest(m_cursor);
    HoverInfo info;
    switch (hit.kind) {
        case Hit::Kind::Local:
            info = LocalPartitionHover(m, m_copy, hit.index, hit.partition);
            break;
        case Hit::Kind::Global:
            info = GlobalPartitionHover(m, m_copy, hit.index);
            break;
        case Hit::Kind::Expander:
            info = ExpanderHover(m_copy, hit.index);
            break;
        case Hit::Kind::Router:
            info = RouterHover(m_copy, hit.index);
            break;
        case Hit::Kind::None:
            info = NoHover();
            break;
    }
    for (int k = 0; k < 8; ++k) {
        m_labels[k] = QString::fromStdString(info.labels[k]);
        if (info.values[k]) m_values[k] = QString::fromStdString(*info.values[k]);
    }
    m_name = QString::fromStdString(info.name);
    if (info.item < 0) {
        m_tooltipItem = -1;
        QToolTip::hideText();
        return;
    }
    // Moving within one item leaves its tooltip as it is.
    if (info.item == m_tooltipItem) return;
    m_tooltipItem = info.item;
    m_tooltipTitle = QString::fromStdString(info.title);
    m_tooltipText = QString::fromStdString(info.text);
    showTooltip(mapToGlobal(m_cursor));
}

void CControlPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const SystemModel& m = m_state.model();
    const QPalette& pal = palette();
    const std::uint32_t flags = m_state.settings.Flags;
    painter.setPen(Qt::black);
    const auto square = [&](const QRect& r, StatusColour colour) {
        painter.fillRect(r, colourOf(colour, pal));
    };
    // Texts are black on their background: the button face unless a label's state colours it.
    const auto label = [&](const QRect& r, const QString& text, StatusColour colour,
                           int align = Qt::AlignCenter) {
        painter.fillRect(r, colourOf(colour, pal));
        painter.drawText(r, align, text);
    };
    const int left = Qt::AlignLeft | Qt::AlignVCenter;

    // The global row, with its caption and numbers, is drawn only when at least one global
    // partition has devices. Only those partitions get a square.
    if (m_copy.GlobalPartitions.withDevices != 0) {
        const QRect g = m_global->geometry();
        label(QRect(g.left(), g.top() + 20, 60, 20), "GLOB.", StatusColour::ButtonFace);
        for (int j = 0; j < kGlobalPartitionCount; ++j) {
            label(QRect(g.left() + kXOffset + kColumnPitch * j, g.top() + 20, 18, 20), QString::number(j + 1),
                  StatusColour::ButtonFace, left);
            if ((m_copy.GlobalPartitions.withDevices >> j) & 1u)
                square(globalSquare(j), PartitionColor(m_copy.GlobalPartitions, j));
        }
    }

    const QRect lg = m_local->geometry();
    // The partition numbers above the local columns appear only once at least one expander row has
    // been drawn.
    bool numbers = false;
    for (int i = 0; i < kExpanderCount; ++i) {
        if (!isExpanderPresent(m, i) || !localRowVisible(i)) continue;
        const int y = lg.top() + kYOffset + kRowPitch * i;
        label(QRect(lg.left(), y, 60, 20), QString("Ostra %1").arg(i), ExpanderLabelColour(m_copy, i));
        numbers = true;
        for (int p = 0; p < kPartitionCount; ++p) {
            const auto& s = m_copy.ExpanderPartitions[i];
            square(localSquare(i, p),
                   ShowsPartitionState(s, p, flags) ? PartitionColor(s, p) : StatusColour::NoDevices);
        }
    }
    if (numbers) {
        for (int p = 0; p < kPartitionCount; ++p) {
            label(QRect(lg.left() + kXOffset + kColumnPitch * p, lg.top() + 30, 18, 20),
                  QString::number(p + 1), StatusColour::ButtonFace, left);
        }
    }

    if (isDynamicRouting(m)) {
        for (int r = 0; r < kRouterCount; ++r) {
            if (RouterFlagsBits::Present::test(m.Routers[r].RouterFlags))
                label(routerLabel(r), QString(" %1 ").arg(r), RouterLabelColour(m_copy, r));
        }
    }

    // Each legend square lines up with the top of its legend text.
    const int legendX = m_legend->geometry().left() + 5;
    for (int k = 0; k < 8; ++k)
        square(QRect(legendX, m_legendTexts[k]->geometry().top(), kSquare, kSquare), kLegendColours[k]);
}

// ---------------------------------------------------------------- mouse and commands

void CControlPage::mouseMoveEvent(QMouseEvent* event) {
    // Only records the cursor. The hover follows on the next timer tick, up to 100 ms later.
    m_cursor = event->position().toPoint();
    QWidget::mouseMoveEvent(event);
}

void CControlPage::mouseDoubleClickEvent(QMouseEvent* event) {
    OnLButtonDblClk(event->position().toPoint());
}

void CControlPage::contextMenuEvent(QContextMenuEvent* event) {
    OnPartitionMenu(event->pos(), event->globalPos());
}

void CControlPage::OnLButtonDblClk(const QPoint& pos) {
    const Hit hit = hitTest(pos);
    const SystemModel& m = m_state.model();
    if (hit.kind == Hit::Kind::Local) {
        // A double-click needs the partition to have devices, even when the settings flag shows
        // its state anyway. The window also gets the partition's 1-based global-partition number
        // from the model.
        if (!((m_copy.ExpanderPartitions[hit.index].withDevices >> hit.partition) & 1u)) return;
        const int global = static_cast<int>(
            PartitionBits::GlobalPartition::get(m.Expanders[hit.index].Partitions[hit.partition].Word0));
        CPartitionState window(*this, false, hit.partition, hit.index, global, this);
        window.exec();
    } else if (hit.kind == Hit::Kind::Global) {
        // A global square opens the same window with no partition or expander (-1) and its 1-based
        // number.
        CPartitionState window(*this, true, -1, -1, hit.index + 1, this);
        window.exec();
    }
}

void CControlPage::OnPartitionMenu(const QPoint& pos, const QPoint& globalPos) {
    const Hit hit = hitTest(pos);
    std::vector<MenuEntry> entries;
    if (hit.kind == Hit::Kind::Global) {
        entries = GlobalPartitionMenu(hit.index, true);
    } else if (hit.kind == Hit::Kind::Local && OffersLocalMenu(m_state.model(), hit.index)) {
        entries = LocalPartitionMenu(hit.index, hit.partition, true);
    }
    if (entries.empty()) return;
    // The menu opens where the tooltip stands: the tip goes and stays away while the menu is shown.
    QToolTip::hideText();
    // The flag keeps showTooltip from reopening the tip while the menu is shown. A result of 0 is
    // treated as no choice.
    m_menuShown = true;
    const int chosen = ExecCommandMenu(this, globalPos, entries);
    m_menuShown = false;
    if (chosen != 0) OnCommand(chosen);
}

void CControlPage::OnCommand(int id) {
    const auto command = PartitionCommandOf(id);
    // Ids that are not partition commands are ignored.
    if (command) RunPartitionCommand(*this, command->item, command->expander, command->action);
}

void CControlPage::OnGroupClicked(int k, bool on) {
    // Group k is bit k-1 of the mask; for example, group 3 sends 0x04.
    RunGroupsCommand(*this, 1 << (k - 1), on);
}

// Double-clicking "On" toggles the first button and sends its new state for all eight groups at
// once (mask 0xFF).
void CControlPage::OnGroupsLabelDblClk() {
    QPushButton* first = m_groupButtons[0];
    first->setChecked(!first->isChecked());
    RunGroupsCommand(*this, 0xFF, first->isChecked());
}

bool CControlPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_on && event->type() == QEvent::MouseButtonDblClick) {
        OnGroupsLabelDblClk();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the engine's requests

namespace {

void runControlRequest(CControlPage& page, int expander, int operation, int item, int param,
                       const std::string& caption) {
    // Each request fills one CProgramDialog with the model, random source, expander, item,
    // parameter, operation and caption, then runs it with the page as parent.
    AppState& state = page.state();
    CProgramDialog request(state.programServices());
    request.m_pModel = &state.model();
    request.m_pRandom = &state.random;
    request.m_nExpander = expander;
    request.m_nItem = item;
    request.m_nParam = param;
    request.m_nOperation = operation;
    request.m_strCaption = caption;
    RunProgramDialog(request, &page);
}

}  // namespace

// Local items carry the +256 from PartitionCommandOf, and the action goes as the parameter: 3 arm,
// 4 disarm, 5 reset, 14 rearm.
void RunPartitionCommand(CControlPage& page, int item, int expander, int action) {
    runControlRequest(page, expander, PROG_OP_PARTITION, item, action,
                      PartitionCommandCaption(item, expander, action));
}

// The mask names the groups, and the parameter is 1 to switch them on or 0 to switch them off.
void RunGroupsCommand(CControlPage& page, int mask, bool on) {
    runControlRequest(page, 0, PROG_OP_GROUPS, mask, on ? 1 : 0, GroupsCommandCaption(on));
}

}  // namespace vessari
