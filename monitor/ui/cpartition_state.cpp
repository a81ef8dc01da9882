// The devices status window.
#include "monitor/ui/cpartition_state.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

#include "core/programming/cprogram_dialog.h"
#include "core/ui/program_progress_window.h"
#include "editor/ui/command_menu.h"
#include "monitor/status_view.h"
#include "monitor/ui/ccontrol_page.h"

namespace vessari {
namespace {

// The tree items keep their packed item word in this role; ItemKindOf, ItemExpander, ItemPartition
// and ItemAddress decode it again.
constexpr int kPartitionDataRole = Qt::UserRole;
// The period of the automatic update, matching the "Automatically (5 sec)" check box; the first
// tick comes 5 seconds after the box is checked.
constexpr int kAutoUpdateMs = 5000;

// One guard for the process: while a reading or command runs, selection changes, "Update" and the timer
// wait their turn (the modal windows' loops deliver them).
bool g_updateGuard = false;

// Sets the shared flag for the lifetime of one reading or command and clears it on destruction,
// also when an exception leaves the scope; it cannot be copied, so each guard clears the flag
// once.
class UpdateGuard {
public:
    UpdateGuard() { g_updateGuard = true; }
    ~UpdateGuard() { g_updateGuard = false; }
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;
};

// Fill colour of a state disc; any image without its own case, including an unknown one, is drawn
// grey.
QColor stateColour(int image) {
    switch (image) {
        case kImageActive:
            return {102, 204, 255};
        case kImageArmed:
            return {0, 204, 0};
        case kImageTrouble:
            return {255, 153, 0};
        case kImageAlarm:
            return {255, 0, 0};
        default:
            return {127, 127, 127};
    }
}

// A null item or an item without data both give 0, so callers can pass currentItem() straight in.
std::uint32_t dataOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kPartitionDataRole).toUInt() : 0;
}

}  // namespace

// Image indices fall into three ranges: below kImageExpanderTmek a state disc, up to
// kFirstDeviceImage an expander box (the TMEK one blue, the other purple), and from there a device
// tile.
QIcon StatusWindowImage(int image) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (image < kImageExpanderTmek) {
        p.setBrush(stateColour(image));
        p.setPen(Qt::black);
        p.drawEllipse(2, 2, 12, 12);
    } else if (image < kFirstDeviceImage) {
        p.setBrush(image == kImageExpanderTmek ? QColor(40, 90, 200) : QColor(130, 60, 170));
        p.setPen(Qt::black);
        p.drawRect(1, 3, 14, 10);
        p.setPen(Qt::white);
        p.drawLine(4, 8, 12, 8);
    } else {
        // A device: a tile in its type's hue with the type number; a global variant has a dark corner.
        const int type = DeviceImageType(image);
        // Each type turns the hue 37 degrees, wrapping at 360: type 3 gets hue 111 and type 10
        // gets 370 % 360 = 10.
        p.setBrush(QColor::fromHsv((type * 37) % 360, 90, 235));
        p.setPen(Qt::black);
        p.drawRoundedRect(0, 0, 15, 15, 3, 3);
        QFont font = p.font();
        font.setPixelSize(9);
        p.setFont(font);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(type));
        if (DeviceImageIsGlobal(image)) p.fillRect(11, 11, 4, 4, Qt::black);
    }
    return QIcon(pixmap);
}

CPartitionState::CPartitionState(CControlPage& owner, bool global, int partition, int expander,
                                 int globalNumber, QWidget* parent)
    : QDialog(parent), m_owner(owner) {
    setObjectName("dialog218");
    setWindowTitle("Devices status");
    m_window.global = global;
    // The global form drops partition and expander to -1, so ReadStatus stays idle until a
    // selection supplies them.
    m_window.partition = global ? -1 : partition;
    m_window.expander = global ? -1 : expander;
    m_window.globalNumber = globalNumber;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Partitions composition", this));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("1002");
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_tree, 2);
    layout->addWidget(new QLabel("Devices status", this));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName("1001");
    m_text->setReadOnly(true);
    layout->addWidget(m_text, 1);
    auto* buttons = new QHBoxLayout;
    auto* update = new QPushButton("Update", this);
    update->setObjectName("1010");
    m_auto = new QCheckBox("Automatically (5 sec)", this);
    m_auto->setObjectName("1013");
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("1");
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("2");
    buttons->addWidget(update);
    buttons->addWidget(m_auto);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(420, 520);

    // One icon per index from 0 to kFirstDeviceImage + DeviceImageCount() - 1; addItem ignores any
    // image outside this range.
    const int images = kFirstDeviceImage + DeviceImageCount();
    for (int k = 0; k < images; ++k) m_images.push_back(StatusWindowImage(k));

    connect(update, &QPushButton::clicked, this, &CPartitionState::OnUpdate);
    connect(m_auto, &QCheckBox::clicked, this, &CPartitionState::OnAutoClicked);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &CPartitionState::OnSelChanged);
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, &CPartitionState::OnTreeMenu);
    // The timer calls the same slot as "Update", so a tick that arrives while the guard is set is
    // skipped, not queued.
    connect(&m_autoTimer, &QTimer::timeout, this, &CPartitionState::OnUpdate);
}

void CPartitionState::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing the window again, for example after it is minimised, must not start a second
    // reading.
    if (m_initialised) return;
    m_initialised = true;
    // The reading runs once the window is on screen, as its own modal window over this one.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The call is queued so the dialog is painted before the modal progress window opens
            // over it, and the tree is built only after the reading ends.
            ReadStatus();
            BuildTree();
        },
        Qt::QueuedConnection);
}

// Runs a status-read request for the window's current partition and expander as a modal program
// window; BuildTree then takes its data from a copy of the monitor state.
void CPartitionState::ReadStatus() {
    // The global form reads nothing until a partition or a device of an expander is selected.
    if (m_window.expander < 0) return;
    AppState& state = m_owner.state();
    CProgramDialog request(state.programServices());
    request.m_pModel = &state.model();
    request.m_pRandom = &state.random;
    request.m_nItem = m_window.partition;
    request.m_nExpander = m_window.expander;
    request.m_nOperation = PROG_OP_READ_STATUS;
    char caption[64];
    // The caption is at most 63 characters; snprintf cuts any longer text.
    std::snprintf(caption, sizeof caption, "Reading of expander %d properties", m_window.expander);
    request.m_strCaption = caption;
    RunProgramDialog(request, this);
}

// Adds the item and its whole subtree depth-first; `selected` ends as the last bold node in that
// order, or keeps what the caller passed if none is bold.
QTreeWidgetItem* CPartitionState::addItem(QTreeWidgetItem* parent, const StatusTreeItem& item,
                                          QTreeWidgetItem*& selected) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    node->setText(0, QString::fromStdString(item.text));
    node->setData(0, kPartitionDataRole, item.data);
    if (item.image >= 0 && item.image < static_cast<int>(m_images.size())) {
        const QIcon& icon = m_images[static_cast<std::size_t>(item.image)];
        // Ghosted: the node is not programmed, or the device not stored in its expander.
        node->setIcon(0, item.ghosted ? QIcon(icon.pixmap(16, 16, QIcon::Disabled)) : icon);
    }
    if (item.ghosted) node->setForeground(0, QColor(128, 128, 128));
    // The ghosted flag has its own role so it does not disturb the packed word in
    // kPartitionDataRole.
    node->setData(0, Qt::UserRole + 1, item.ghosted);
    if (item.bold) {
        QFont font = node->font(0);
        font.setBold(true);
        node->setFont(0, font);
        selected = node;
    }
    for (const StatusTreeItem& child : item.children) addItem(node, child, selected);
    // Expansion is set after the children exist, since an item without children has nothing to
    // expand.
    node->setExpanded(item.expanded);
    return node;
}

void CPartitionState::BuildTree() {
    // With signals blocked, clear() and setCurrentItem() do not call OnSelChanged, which could
    // start another reading.
    const QSignalBlocker block(m_tree);
    const QTreeWidgetItem* before = m_tree->currentItem();
    const bool hadSelection = before && before->isSelected();
    // The packed word is read before clear() deletes the old items.
    const std::uint32_t previous = dataOf(before);
    m_tree->clear();
    const MonitorStatusCopy copy = CopyMonitorStatus(m_owner.state().monitor);
    QTreeWidgetItem* selected = nullptr;
    addItem(nullptr, BuildStatusTree(m_owner.state().model(), copy, m_window), selected);
    if (selected) {
        m_tree->setCurrentItem(selected);
        m_tree->scrollToItem(selected);
    }
    // A selection the user made earlier wins over the bold item: it is found again by its packed
    // word and its parent is opened.
    if (hadSelection) {
        if (QTreeWidgetItem* again = FindItemByData(previous)) {
            if (again->parent()) again->parent()->setExpanded(true);
            m_tree->setCurrentItem(again);
            m_tree->scrollToItem(again);
        }
    }
}

// Searches in pre-order from the first top-level item: the root is depth 0, and items at depth 3
// are compared but their children are not.
QTreeWidgetItem* CPartitionState::FindItemByData(std::uint32_t data) const {
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    if (!root) return nullptr;
    const std::function<QTreeWidgetItem*(QTreeWidgetItem*, int)> search = [&](QTreeWidgetItem* item,
                                                                              int depth) {
        if (dataOf(item) == data) return item;
        if (depth == 3) return static_cast<QTreeWidgetItem*>(nullptr);
        for (int k = 0; k < item->childCount(); ++k) {
            if (QTreeWidgetItem* found = search(item->child(k), depth + 1)) return found;
        }
        return static_cast<QTreeWidgetItem*>(nullptr);
    };
    return search(root, 0);
}

// Text is produced only for a local partition, or for a device with address above 0 that is
// present in the model; any other item leaves the text empty.
void CPartitionState::ShowStatusText() {
    const QTreeWidgetItem* item = m_tree->currentItem();
    const std::uint32_t data = dataOf(item);
    const SystemModel& m = m_owner.state().model();
    const MonitorStatusCopy copy = CopyMonitorStatus(m_owner.state().monitor);
    m_strText.clear();
    const int e = ItemExpander(data);
    const int a = ItemAddress(data);
    switch (item ? ItemKindOf(data) : StatusItemKind::None) {
        case StatusItemKind::Device:
            if (a > 0 && isDevicePresent(m.Expanders[e].Devices[a]))
                m_strText = DeviceStatusText(m, copy, e, a);
            break;
        case StatusItemKind::LocalPartition:
            m_strText = PartitionStatusText(m, copy, e, ItemPartition(data));
            break;
        default:
            break;
    }
    // Line breaks in the produced text are turned from CR LF into LF for the plain text view.
    m_text->setPlainText(QString::fromStdString(m_strText).replace("\r\n", "\n"));
}

void CPartitionState::OnSelChanged() {
    // The modal program window's event loop can deliver selection changes; while a reading runs
    // they are dropped here.
    if (g_updateGuard) return;
    UpdateGuard guard;
    const QTreeWidgetItem* item = m_tree->currentItem();
    const std::uint32_t data = dataOf(item);
    const StatusItemKind kind = item ? ItemKindOf(data) : StatusItemKind::None;
    const int e = ItemExpander(data);
    const int p = ItemPartition(data);
    const bool device = kind == StatusItemKind::Device && ItemAddress(data) > 0 &&
                        isDevicePresent(m_owner.state().model().Expanders[e].Devices[ItemAddress(data)]);
    // A new reading runs only when the selection moves to another expander and partition pair:
    // selecting partition 3 of expander 1 while the window already shows expander 1, partition 3
    // only refreshes the text.
    if ((kind == StatusItemKind::LocalPartition || device) &&
        (e != m_window.expander || p != m_window.partition)) {
        m_window.expander = e;
        m_window.partition = p;
        ReadStatus();
        BuildTree();
    }
    ShowStatusText();
}

// Same order as the first showing: read, rebuild the tree, then the text for the item that is
// selected after the rebuild.
void CPartitionState::OnUpdate() {
    if (g_updateGuard) return;
    UpdateGuard guard;
    ReadStatus();
    BuildTree();
    ShowStatusText();
}

// The state of the box at the click decides the action, so clicking it again stops the timer.
void CPartitionState::OnAutoClicked() {
    if (m_auto->isChecked()) {
        m_autoTimer.start(kAutoUpdateMs);
    } else {
        m_autoTimer.stop();
    }
}

void CPartitionState::OnTreeMenu(const QPoint& pos) {
    QTreeWidgetItem* item = m_tree->itemAt(pos);
    if (!item) return;
    const std::uint32_t data = dataOf(item);
    std::vector<MenuEntry> entries;
    // Only partition items get menu entries; for any other item an empty list is passed, and a
    // result of 0 means nothing was chosen.
    if (ItemKindOf(data) == StatusItemKind::GlobalPartition) {
        entries = GlobalPartitionMenu(ItemPartition(data), false);
    } else if (ItemKindOf(data) == StatusItemKind::LocalPartition) {
        entries = LocalPartitionMenu(ItemExpander(data), ItemPartition(data), false);
    }
    const int chosen = ExecCommandMenu(this, m_tree->viewport()->mapToGlobal(pos), entries);
    if (chosen != 0) OnCommand(chosen);
}

void CPartitionState::OnCommand(int id) {
    // The window offers no rearm; its ids stop at reset.
    if (id < 0x0B00 || id > 0x10FF) return;
    const auto command = PartitionCommandOf(id);
    if (!command) return;
    // The guard is taken without checking the flag, and the tree is rebuilt from the monitor state
    // without a new status reading.
    UpdateGuard guard;
    RunPartitionCommand(m_owner, command->item, command->expander, command->action);
    BuildTree();
    ShowStatusText();
}

}  // namespace vessari
