// The telephone dialog of the GSM communicator.
#include "editor/ui/cgsm_phone.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/ui/item_table.h"
#include "editor/ui/accept_cancel_buttons.h"
#include "editor/ui/cgsm_phone_control.h"
#include "editor/ui/cp1251_text.h"
#include "editor/ui/named_widget.h"

namespace vessari {
namespace {

constexpr int kPhoneNameLength = kGsmPhoneNameSize - 1;
// Only clicks in this column, or on its header, change event bits; the text column ignores clicks.
constexpr int kSmsColumn = 1;
// The position of each entry is the stored m_fields.mode value.
constexpr const char* kModes[] = {"All - SMS", "arm/disarm - calls + sounds 2 sec, others - SMS",
                                  "Arm - calls (voice mode), disarm - calls (data mode), others - SMS"};
// The combo index is cast straight to GsmTextSignals, so the order of these entries must follow
// that enum's values.
constexpr const char* kTextSignals[] = {"Do not send", "Call w/o answer", "SMS"};

// The table has no selection and no editing, so cells change only through the cellClicked
// handlers, which flip bits and then redraw.
QTableWidget* gridList(int id, int rows, int columns, QWidget* parent) {
    auto* list = named(new ItemTable(rows, columns, parent), id);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return list;
}

// Creates the item on the first fill and reuses it afterwards, so the fill functions can be called
// again after every click.
void setCell(QTableWidget* list, int row, int column, const QString& text) {
    auto* item = list->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        list->setItem(row, column, item);
    }
    item->setText(text);
}

QString mark(bool set) {
    return set ? "+" : " ";
}

}  // namespace

// m_fields is declared before m_columns, so it is already filled when GsmPartitionColumns reads
// its partitions. records.at throws std::out_of_range for an i outside the records.
CGSMPhone::CGSMPhone(const SystemModel& model, const GsmPhoneRecords& records, int i, const std::string& name,
                     std::uint16_t inUse, MessageService& messages, QWidget* parent)
    : QDialog(parent),
      m_model(model),
      m_records(records),
      m_phone(i),
      m_fields(OpenGsmPhone(records.at(static_cast<std::size_t>(i)))),
      m_name(name),
      m_columns(GsmPartitionColumns(inUse, m_fields.partitions)),
      m_messages(messages) {
    setObjectName("dialog237");
    setWindowTitle("Telephone number properties");
    buildControls(name);
    // The initial text is set before textChanged is connected, so this call sets the first enabled
    // state of the dependent controls.
    numberChanged();
}

void CGSMPhone::buildControls(const std::string& name) {
    m_number = named(new QLineEdit(QString::fromStdString(m_fields.number), this), 1001);
    m_number->setMaxLength(kGsmPhoneNumberDigits);
    m_nameBox = named(new QLineEdit(QString::fromStdString(cp1251ToUtf8(name)), this), 1002);
    m_nameBox->setMaxLength(kPhoneNameLength);
    limitToCp1251(m_nameBox);
    // Made in the order they stand on the screen, which is the order Tab goes through them.
    m_partitions = buildPartitions();
    m_mode = named(new QComboBox(this), 1017);
    for (const char* mode : kModes) m_mode->addItem(mode);
    // A stored mode beyond the three entries shows no selection, and readControls then keeps it.
    // For example, mode 5 gives index -1 and stays 5 when the dialog is accepted.
    m_mode->setCurrentIndex(m_fields.mode < m_mode->count() ? m_fields.mode : -1);
    m_textSignals = named(new QComboBox(this), 1018);
    for (const char* signal : kTextSignals) m_textSignals->addItem(signal);
    m_textSignals->setCurrentIndex(static_cast<int>(m_fields.textSignals));
    m_retransmit = named(new QCheckBox("Retransmit incoming SMS to this number", this), 1013);
    m_retransmit->setChecked(m_fields.retransmit);
    m_duplicate = named(new QCheckBox("Duplicate alarm SMS by audible warning signals", this), 1014);
    m_duplicate->setChecked(m_fields.duplicate);
    m_terminalActivation = named(new QCheckBox("GSM terminal activation", this), 1026);
    m_terminalActivation->setChecked(m_fields.terminalActivation);
    m_noLink = named(new QCheckBox("No link with Ostra, MS, GSM net", this), 1027);
    m_noLink->setChecked(m_fields.noLink);
    m_adjust = named(new QPushButton("Adjust", this), 1010);
    m_events = buildEvents();

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Telephone number", this), 0, 0);
    fields->addWidget(m_number, 0, 1);
    fields->addWidget(new QLabel("Name", this), 1, 0);
    fields->addWidget(m_nameBox, 1, 1);
    fields->addWidget(new QLabel("Global partitions referring to this telephone", this), 2, 0, 1, 2);
    fields->addWidget(m_partitions, 3, 0, 1, 2);
    fields->addWidget(new QLabel("Events transmitting mode", this), 4, 0);
    fields->addWidget(m_mode, 4, 1);
    fields->addWidget(new QLabel("Text signals", this), 5, 0);
    fields->addWidget(m_textSignals, 5, 1);
    fields->addWidget(m_retransmit, 6, 0, 1, 2);
    fields->addWidget(m_duplicate, 7, 0, 1, 2);
    fields->addWidget(m_terminalActivation, 8, 0, 1, 2);
    fields->addWidget(m_noLink, 9, 0, 1, 2);
    fields->addWidget(m_adjust, 10, 0);

    auto* events = new QVBoxLayout;
    events->addWidget(new QLabel("Send system events-SMS", this));
    events->addWidget(m_events, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(fields);
    columns->addLayout(events);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(AcceptCancelButtons(this, [this] { OnOK(); }));

    // Every control except the number box; numberChanged enables or disables all of them together.
    m_dependent = {m_nameBox, m_partitions,  m_events, m_retransmit,         m_duplicate,
                   m_mode,    m_textSignals, m_noLink, m_terminalActivation, m_adjust};
    connect(m_number, &QLineEdit::textChanged, this, &CGSMPhone::numberChanged);
    connect(m_adjust, &QPushButton::clicked, this, &CGSMPhone::Adjust);
}

QTableWidget* CGSMPhone::buildPartitions() {
    // One row with one column per global partition in m_columns. Headers count from 1, so
    // partition 0 is headed "1".
    auto* list = gridList(1006, 1, static_cast<int>(m_columns.size()), this);
    QStringList headers;
    for (const int g : m_columns) headers << QString::number(g + 1);
    list->setHorizontalHeaderLabels(headers);
    connect(list, &QTableWidget::cellClicked, this, [this](int, int column) {
        if (column < 0 || column >= static_cast<int>(m_columns.size())) return;
        // Flips the bit of the global partition behind the clicked column, then redraws the whole
        // row. For example, a column that maps to partition 5 flips bit 5 (0x20).
        m_fields.partitions = static_cast<std::uint16_t>(m_fields.partitions ^ 1u << m_columns[column]);
        fillPartitions();
    });
    // Set here because fillPartitions writes through the member; buildControls later stores the
    // same pointer again.
    m_partitions = list;
    fillPartitions();
    return list;
}

QTableWidget* CGSMPhone::buildEvents() {
    auto* list = gridList(1005, kGsmEventRowCount, 2, this);
    list->setHorizontalHeaderLabels({"Event", "SMS"});
    list->horizontalHeader()->setSectionsClickable(true);
    connect(list, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column != kSmsColumn) return;
        m_fields.events = ToggleGsmEventRow(m_fields.events, row);
        fillEvents();
    });
    // A click on the "SMS" header toggles every event at once through ToggleAllGsmEvents.
    connect(list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column != kSmsColumn) return;
        m_fields.events = ToggleAllGsmEvents(m_fields.events);
        fillEvents();
    });
    m_events = list;
    fillEvents();
    // Wide enough for both columns: the list never scrolls sideways under a click.
    list->resizeColumnsToContents();
    // The minimum width is the header length, plus the width of a vertical scroll bar, plus both
    // frame edges.
    list->setMinimumWidth(list->horizontalHeader()->length() + list->verticalScrollBar()->sizeHint().width() +
                          2 * list->frameWidth());
    return list;
}

void CGSMPhone::fillPartitions() {
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        setCell(m_partitions, 0, static_cast<int>(c), mark((m_fields.partitions >> m_columns[c]) & 1u));
}

void CGSMPhone::fillEvents() {
    const auto rows = GsmEventRows();
    for (int r = 0; r < kGsmEventRowCount; ++r) {
        const GsmEventRow& row = rows[static_cast<std::size_t>(r)];
        setCell(m_events, r, 0, row.text);
        // Rows with a negative bit are text only, so their SMS cell stays empty.
        setCell(m_events, r, kSmsColumn, row.bit < 0 ? QString() : mark((m_fields.events >> row.bit) & 1u));
    }
}

void CGSMPhone::numberChanged() {
    // Any typed text enables the controls; whether the number holds a dial character is checked
    // only in OnOK.
    const bool on = !m_number->text().isEmpty();
    for (QWidget* widget : m_dependent) widget->setEnabled(on);
}

void CGSMPhone::Adjust() {
    // The supervision dialog writes into this dialog's copy of record i. Its changes leave this
    // dialog only through records(), and the number passed is the one typed now, not the stored
    // one.
    CGSMPhoneControl dialog(m_model, m_records[static_cast<std::size_t>(m_phone)], m_number->text(), this);
    dialog.exec();
}

void CGSMPhone::readControls() {
    m_fields.number = m_number->text().toStdString();
    // The name is converted back to Windows-1251, the form the constructor received it in.
    m_name = utf8ToCp1251(m_nameBox->text().toStdString());
    m_fields.retransmit = m_retransmit->isChecked();
    m_fields.duplicate = m_duplicate->isChecked();
    // Index -1 occurs only when the stored mode was out of range and nothing was chosen; the
    // loaded mode is then kept.
    if (m_mode->currentIndex() >= 0) m_fields.mode = m_mode->currentIndex();
    m_fields.textSignals = static_cast<GsmTextSignals>(m_textSignals->currentIndex());
    m_fields.terminalActivation = m_terminalActivation->isChecked();
    m_fields.noLink = m_noLink->isChecked();
}

void CGSMPhone::OnOK() {
    // The controls are read first, so the number check sees what is typed rather than the loaded
    // number.
    readControls();
    if (!HasGsmPhoneNumber(m_fields.number)) {
        // Packed, such a number would free the record and drop the telephone without a word.
        if (m_messages.show("Telephone number is not set, the settings won't be saved. Close the window?",
                            "Confirmation", MsgIcon::Question, MsgButtons::YesNo,
                            MsgAnswer::No) == MsgAnswer::Yes)
            reject();
        // Answering "No" returns here and leaves the dialog open for editing.
        return;
    }
    accept();
}

}  // namespace vessari
