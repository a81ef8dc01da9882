// The "Start of sounding" page's widgets.
#include "editor/ui/ccalvine_r_event_mask_props.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/ui/item_table.h"
#include "editor/pages/device_page_words.h"
#include "editor/pages/trigger_pages.h"
#include "editor/pages/voice_light_pages.h"
#include "editor/ui/binder_page.h"

namespace vessari {
namespace {

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

CCalvineREventMaskProps::CCalvineREventMaskProps(const PageContext& context, const DeviceExtBlock& block,
                                                 std::uint16_t globalMask, const PageBinder* general,
                                                 QWidget* parent)
    : DeviceBlockPage("Start of sounding", parent),
      m_lists(context.form, pageDevice(context), block, globalMask),
      m_general(general),
      m_table(new BinderPage("Start of sounding", "triggerTable", kMessageTriggerPage, context, this)),
      m_timeLimit(new QComboBox(this)),
      m_choice(new QComboBox(this)) {
    setObjectName("dialog231");
    auto* layout = new QVBoxLayout(this);
    auto* local = new QGroupBox(QString("Local partitions of Ostra %1").arg(context.node), this);
    local->setObjectName("1104");
    (new QVBoxLayout(local))->addWidget(m_local = makeList(List::Local, "1005", local));
    auto* global = new QGroupBox("Global partitions", this);
    (new QVBoxLayout(global))->addWidget(m_global = makeList(List::Global, "1006", global));
    layout->addWidget(local);
    layout->addWidget(global);
    layout->addWidget(m_table);
    m_timeLimit->setObjectName(QString::number(kTriggerTimeLimitId));
    auto* form = new QFormLayout;
    form->addRow("Sounding time limitation", m_timeLimit);
    layout->addLayout(form);
    // m_filling suppresses write-backs while fillTimeLimits repopulates the combo. Index -1, which
    // appears while the combo is cleared, is ignored as well.
    connect(m_timeLimit, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling && index >= 0) m_lists.setTimeLimit(index);
    });
    m_choice->setObjectName("1022");
    // The in-place editor starts hidden. openChoice moves it into the clicked table's viewport and
    // places it over the cell.
    m_choice->hide();
    connect(m_choice, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling && index >= 0) chosen(index);
    });
    // activated also fires when the current entry is picked again, so reselecting it still closes
    // the editor. The resulting second call to chosen returns early, because hideChoice has
    // already reset the row.
    connect(m_choice, &QComboBox::activated, this, [this](int index) { chosen(index); });
    fillList(List::Local);
    fillList(List::Global);
    ShowEveryColumn(m_local);
    ShowEveryColumn(m_global);
    fillTimeLimits();
}

QTableWidget* CCalvineREventMaskProps::makeList(List list, const char* id, QWidget* parent) {
    auto* widget = new ItemTable(parent);
    widget->setObjectName(id);
    QStringList titles;
    for (const std::string& title : m_lists.columnTitles()) titles << fromStd(title);
    widget->setColumnCount(static_cast<int>(titles.size()));
    widget->setHorizontalHeaderLabels(titles);
    widget->horizontalHeader()->setSectionsClickable(true);
    widget->verticalHeader()->hide();
    widget->setShowGrid(true);
    widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    widget->setSelectionMode(QAbstractItemView::NoSelection);
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QTableWidget::cellClicked, this,
            [this, list](int row, int column) { openChoice(list, row, column); });
    connect(widget, &QWidget::customContextMenuRequested, this, [this] { hideChoice(); });
    // Header clicks reorder the rows, so an open editor is hidden before the model re-sorts the
    // list and the table is refilled.
    connect(widget->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, list](int column) {
        hideChoice();
        m_lists.clickHeader(list, column);
        fillList(list);
    });
    return widget;
}

void CCalvineREventMaskProps::fillList(List list) {
    QTableWidget* widget = listWidget(list);
    const int rows = m_lists.rowCount(list);
    // setItem replaces each cell's previous item, so a refill leaves no old items behind.
    widget->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < widget->columnCount(); ++column)
            widget->setItem(row, column, new QTableWidgetItem(fromStd(m_lists.cell(list, row, column))));
    }
}

void CCalvineREventMaskProps::fillTimeLimits() {
    // Without a General page the supply counts as not external, and the first time limitation is
    // named accordingly.
    const bool external = m_general && VintorExternalSupply(*m_general);
    m_filling = true;
    m_timeLimit->clear();
    for (const std::string& item : m_lists.timeLimitItems(external)) m_timeLimit->addItem(fromStd(item));
    // Setting the index inside the m_filling guard keeps it from being written back into the
    // lists.
    m_timeLimit->setCurrentIndex(m_lists.timeLimit());
    m_filling = false;
}

void CCalvineREventMaskProps::showEvent(QShowEvent* event) {
    // Refilling before the base show picks up any supply change made on the General page since the
    // last showing.
    fillTimeLimits();
    DeviceBlockPage::showEvent(event);
}

void CCalvineREventMaskProps::openChoice(List list, int row, int column) {
    const auto choice = m_lists.choiceAt(list, row, column);
    // A cell with no choices closes any open editor instead of opening one.
    if (!choice) {
        hideChoice();
        return;
    }
    QTableWidget* widget = listWidget(list);
    m_choiceList = list;
    m_choiceRow = row;
    m_choiceColumn = column;
    // The guard stops clearing and refilling the combo from triggering chosen with a transient
    // index.
    m_filling = true;
    m_choice->clear();
    for (const std::string& item : choice->items) m_choice->addItem(fromStd(item));
    m_choice->setCurrentIndex(choice->selected);
    m_filling = false;
    // Reparenting to the viewport puts the combo in the same coordinates as visualItemRect, so it
    // covers exactly the clicked cell.
    m_choice->setParent(widget->viewport());
    m_choice->setGeometry(widget->visualItemRect(widget->item(row, column)));
    m_choice->show();
    m_choice->setFocus();
}

void CCalvineREventMaskProps::hideChoice() {
    m_choice->hide();
    m_choiceRow = -1;
}

void CCalvineREventMaskProps::chosen(int index) {
    // Signals arriving after the editor was hidden, or before a cell was opened, are dropped.
    if (m_choiceRow < 0 || !m_choice->isVisible()) return;
    m_lists.choose(m_choiceList, m_choiceRow, m_choiceColumn, index);
    // The list is refilled while m_choiceList is still valid; hideChoice then clears the row.
    fillList(m_choiceList);
    hideChoice();
}

void CCalvineREventMaskProps::storeInto(ChildDeviceRecord& record, DeviceExtBlock& block) const {
    // The trigger table's binder stores its values first, then the lists write into the record and
    // the block.
    m_table->binder().store();
    m_lists.storeInto(record, block);
}

}  // namespace vessari
