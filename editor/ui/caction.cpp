// The stroke dialog's widgets.
#include "editor/ui/caction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vessari {
namespace {

// Creates an empty combo with the given objectName and parents it to `parent`, so Qt deletes it
// along with that widget.
QComboBox* actionCombo(const char* id, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(id);
    return box;
}

}  // namespace

// m_dialog is built in the initializer, before any widget, so actionItems() and expanders() can
// fill the combos. All index signals are connected only after every widget exists, and the closing
// refresh() loads m_dialog's state into them.
CAction::CAction(const SystemModel& m, const std::string& name, const Stroke& stroke, int position,
                 int deviceExpander, QWidget* parent)
    : QDialog(parent), m_dialog(m, name, stroke, position, deviceExpander) {
    setObjectName("dialog159");
    setWindowTitle("Stroke properties");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    layout->addLayout(top);
    auto* nameBox = new QLineEdit(QString::fromStdString(m_dialog.name()), this);
    nameBox->setObjectName("1001");
    nameBox->setReadOnly(true);
    top->addRow("Pressure", nameBox);
    m_action = actionCombo("1016", this);
    // Items go in before the currentIndexChanged connection below is made, so the first item
    // becoming current while filling does not reach m_dialog.selectAction.
    for (const std::string& item : m_dialog.actionItems()) m_action->addItem(QString::fromStdString(item));
    top->addRow("Action", m_action);

    auto* relayGroup = new QGroupBox("TMEK relay supervision", this);
    auto* relayForm = new QFormLayout(relayGroup);
    m_expander = actionCombo("1017", relayGroup);
    for (int e : m_dialog.expanders()) m_expander->addItem(QString::number(e));
    relayForm->addRow("TMEK", m_expander);
    m_relay = actionCombo("1014", relayGroup);
    m_relay->addItems({"Р1", "Р2", "Р3", "СО", "ЗО"});
    relayForm->addRow("Relay", m_relay);
    layout->addWidget(relayGroup);

    auto* typeGroup = new QGroupBox("Control type", this);
    auto* typeLayout = new QVBoxLayout(typeGroup);
    m_controlType = actionCombo("1022", typeGroup);
    m_controlType->addItems({"Groups Off", "Groups On", "Groups Stop"});
    typeLayout->addWidget(m_controlType);
    layout->addWidget(typeGroup);

    m_partitions = new QGroupBox("Partitions/groups of ED list", this);
    m_partitions->setObjectName("1137");
    // The filter routes double clicks on the group's own frame to eventFilter.
    m_partitions->installEventFilter(this);
    auto* grid = new QGridLayout(m_partitions);
    // Checks sit eight to a row: check p goes to row p / 8, column p % 8, so p = 10 lands on row
    // 1, column 2 with the caption "11".
    for (int p = 0; p < StrokeDialog::kPartitionChecks; ++p) {
        m_checks[p] = new QCheckBox(QString::number(p + 1), m_partitions);
        m_checks[p]->setObjectName(QString::number(StrokeDialog::kCheckIds[p]));
        grid->addWidget(m_checks[p], p / 8, p % 8);
        // clicked fires only on user clicks, not on setChecked, so refresh() cannot re-enter here.
        // refresh() then sets every check from m_dialog, so each check shows what m_dialog holds
        // after the click, not Qt's own toggle.
        connect(m_checks[p], &QCheckBox::clicked, this, [this, p] {
            m_dialog.clickCheck(p);
            refresh();
        });
    }
    layout->addWidget(m_partitions);

    auto* buttons = new QDialogButtonBox(this);
    auto* accept = buttons->addButton("Accept", QDialogButtonBox::AcceptRole);
    accept->setObjectName("IDOK");
    auto* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("IDCANCEL");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // refresh() sets indices, which emits currentIndexChanged; m_refreshing keeps those emissions
    // from being taken as user choices. After a new action, refresh() re-reads the other controls'
    // items and enabling from m_dialog.
    connect(m_action, &QComboBox::currentIndexChanged, this, [this](int item) {
        if (m_refreshing) return;
        m_dialog.selectAction(item);
        refresh();
    });
    // The other combos only forward the choice and do not refresh the dialog.
    connect(m_expander, &QComboBox::currentIndexChanged, this, [this](int item) {
        if (!m_refreshing) m_dialog.selectExpander(item);
    });
    connect(m_relay, &QComboBox::currentIndexChanged, this, [this](int item) {
        if (!m_refreshing) m_dialog.selectRelay(item);
    });
    connect(m_controlType, &QComboBox::currentIndexChanged, this, [this](int item) {
        if (!m_refreshing) m_dialog.selectControlType(item);
    });
    refresh();
}

// m_refreshing stays true for the whole pass, so the index handlers ignore every change made here.
void CAction::refresh() {
    m_refreshing = true;
    m_action->setCurrentIndex(m_dialog.actionItem());
    m_expander->setCurrentIndex(m_dialog.expanderItem());
    m_expander->setEnabled(m_dialog.expanderEnabled());
    m_relay->setCurrentIndex(m_dialog.relayItem());
    m_relay->setEnabled(m_dialog.relayEnabled());
    m_controlType->setCurrentIndex(m_dialog.controlTypeItem());
    m_controlType->setEnabled(m_dialog.controlTypeEnabled());
    for (int p = 0; p < StrokeDialog::kPartitionChecks; ++p) {
        m_checks[p]->setEnabled(m_dialog.checkEnabled(p));
        m_checks[p]->setVisible(m_dialog.checkVisible(p));
        m_checks[p]->setChecked(m_dialog.checkChecked(p));
    }
    m_refreshing = false;
}

// Returning true consumes the double click, so the group box never sees it. Every other event, and
// any event on other objects, goes to the base filter.
bool CAction::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_partitions && event->type() == QEvent::MouseButtonDblClick) {
        m_dialog.doubleClickPartitions();
        refresh();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vessari
