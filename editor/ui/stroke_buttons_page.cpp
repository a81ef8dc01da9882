// The stroke list page's widgets.
#include "editor/ui/stroke_buttons_page.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/ui/item_table.h"
#include "editor/ui/caction.h"
#include "editor/ui/command_menu.h"

namespace vessari {
namespace {

// Each cell carries the stroke id under this role, so a selected row maps back to its stroke
// whatever order rows() returns.
constexpr int kStrokeRole = Qt::UserRole;

// Twenty titles: "Pressure", "Action", the partitions 1 to 16, then "Ostra" and "Relay"; fill()
// places a row's texts by column index, so texts[c] lands under title c.
QStringList columnTitles() {
    QStringList titles{"Pressure", "Action"};
    for (int p = 1; p <= 16; ++p) titles << QString::number(p);
    titles << "Ostra"
           << "Relay";
    return titles;
}

}  // namespace

StrokeButtonsPage::StrokeButtonsPage(StrokeDevice device, const SystemModel& m, int expander,
                                     const ChildDeviceRecord& record, const DeviceExtBlock& block,
                                     MessageService& messages, QWidget* parent)
    : PropertyPage("Buttons strokes", parent),
      m_strokes(device, block, record.DeviceOptions),
      m_model(m),
      m_expander(expander),
      m_messages(messages) {
    // The KmdR device uses dialog 195's name and every other device dialog 149's.
    setObjectName(device == StrokeDevice::KmdR ? "dialog195" : "dialog149");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Partitions/Groups of executive devices (ED)", this);
    auto* groupLayout = new QVBoxLayout(group);
    m_list = new ItemTable(group);
    m_list->setObjectName("1005");
    m_list->setColumnCount(static_cast<int>(columnTitles().size()));
    m_list->setHorizontalHeaderLabels(columnTitles());
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place; a double-click or the context menu opens the stroke's own
    // dialog.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    groupLayout->addWidget(m_list);
    layout->addWidget(group);
    // A double-click only asks for "Properties"; runCommand opens the dialog only when the
    // stroke's menu offers that command.
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this] {
        const int stroke = selectedStroke();
        if (stroke != StrokeButtons::kNoRow) runCommand(StrokeButtons::kPropertiesCommand, stroke);
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, &StrokeButtonsPage::contextMenu);
    fill();
    ShowEveryColumn(m_list);
}

// Rebuilds every cell from m_strokes after each change and keeps the selected row when that row
// still exists.
void StrokeButtonsPage::fill() {
    const int current = m_list->currentRow();
    const auto rows = m_strokes.rows();
    m_list->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < m_list->columnCount(); ++c) {
            const std::size_t at = static_cast<std::size_t>(c);
            // A row with fewer texts than columns leaves the remaining cells blank rather than
            // reading past its texts.
            auto* item = new QTableWidgetItem(
                at < rows[r].texts.size() ? QString::fromStdString(rows[r].texts[at]) : QString());
            item->setData(kStrokeRole, rows[r].stroke);
            item->setToolTip(item->text());
            m_list->setItem(r, c, item);
        }
    }
    // With a row count of 0, or a previous row at or beyond the new count, nothing is selected.
    if (current >= 0 && current < m_list->rowCount()) m_list->selectRow(current);
}

// Rows are selected whole and every cell of a row holds the same stroke id, so the first selected
// item is enough.
int StrokeButtonsPage::selectedStroke() const {
    const auto selected = m_list->selectedItems();
    if (selected.isEmpty()) return StrokeButtons::kNoRow;
    return selected.front()->data(kStrokeRole).toInt();
}

// The stroke changes, and the list is refilled, only after the dialog's OK; Cancel leaves
// m_strokes as it was.
void StrokeButtonsPage::openStroke(int stroke) {
    CAction action(m_model, m_strokes.nameOf(stroke), m_strokes.strokeOf(stroke), stroke, m_expander, this);
    if (action.exec() != QDialog::Accepted) return;
    m_strokes.apply(stroke, action.result());
    fill();
}

// The two default commands refill the list only when StrokeButtons reports a change; any other
// value, including one the menu returns that names none of the three commands, does nothing.
void StrokeButtonsPage::runCommand(int command, int stroke) {
    switch (command) {
        case StrokeButtons::kPropertiesCommand: {
            const auto menu = m_strokes.menuFor(stroke);
            if (std::find(menu.begin(), menu.end(), command) != menu.end()) openStroke(stroke);
            break;
        }
        case StrokeButtons::kDefaultCommand:
            if (m_strokes.setDefault(stroke)) fill();
            break;
        case StrokeButtons::kAllDefaultCommand:
            if (m_strokes.setAllDefault(m_messages)) fill();
            break;
        default:
            break;
    }
}

// The menu is built from whatever menuFor offers for the selected stroke, kNoRow included, so the
// model alone decides which commands appear.
void StrokeButtonsPage::contextMenu(const QPoint& at) {
    const int stroke = selectedStroke();
    std::vector<MenuEntry> entries;
    for (int command : m_strokes.menuFor(stroke)) {
        switch (command) {
            case StrokeButtons::kDefaultCommand:
                entries.push_back({command, "By default"});
                break;
            case StrokeButtons::kAllDefaultCommand:
                entries.push_back({command, "All by default"});
                break;
            case StrokeButtons::kPropertiesCommand:
                entries.push_back({command, "Properties"});
                break;
            default:
                // A command with no text here still takes an empty entry, so the menu keeps one
                // entry per command menuFor returns.
                entries.push_back({});
                break;
        }
    }
    // With no entries no menu is shown.
    if (entries.empty()) return;
    runCommand(ExecCommandMenu(this, m_list->viewport()->mapToGlobal(at), entries), stroke);
}

}  // namespace vessari
