// The RAM/ROM tool's controls over its exchanges.
#include "core/ui/cread_write_ramrom.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vessari {
namespace {

// Period of the "1 sec" repetition, in milliseconds.
constexpr int kRepeatMs = 1000;

QRadioButton* makeRadio(const char* text, const char* id, QWidget* parent) {
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(id);
    return radio;
}

QLineEdit* makeEdit(const char* id, int maxLength, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(id);
    edit->setMaxLength(maxLength);
    return edit;
}

QGroupBox* pairGroup(const char* title, QRadioButton* first, QRadioButton* second, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(first);
    layout->addWidget(second);
    // The button group makes the two radios exclusive, and its parent is the box, so it lasts as
    // long as the box does.
    auto* buttons = new QButtonGroup(group);
    buttons->addButton(first);
    buttons->addButton(second);
    return group;
}

}  // namespace

CReadWriteRAMROM::CReadWriteRAMROM(CComPort& port, const SystemModel& model, const RamRomInputs& inputs,
                                   QWidget* parent)
    : QDialog(parent), m_access(port, model) {
    // The order matters: the controls must exist before showInputs fills them, and updateFields
    // reads the radios that showInputs has just checked.
    setObjectName("dialog178");
    buildControls();
    showInputs(inputs);
    updateFields();
}

void CReadWriteRAMROM::buildControls() {
    m_write = makeRadio("Record", "1037", this);
    m_read = makeRadio("Read", "1038", this);
    m_ram = makeRadio("RAM", "1007", this);
    m_rom = makeRadio("ROM", "1008", this);
    m_address = makeEdit("1001", 8, this);
    m_quantity = makeEdit("1047", 2, this);
    m_data = makeEdit("1015", 48, this);
    m_repeat = new QCheckBox("1 sec", this);
    m_repeat->setObjectName("1013");
    auto* execute = new QPushButton("Execute", this);
    execute->setObjectName("1010");
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("2");
    m_timer = new QTimer(this);
    m_timer->setInterval(kRepeatMs);

    auto* fields = new QFormLayout;
    fields->addRow("Address (hex)", m_address);
    fields->addRow("Qty (1-16)", m_quantity);
    fields->addRow("Data (hex)", m_data);
    auto* groups = new QHBoxLayout;
    groups->addWidget(pairGroup("Operation", m_write, m_read, this));
    groups->addWidget(pairGroup("Memory", m_ram, m_rom, this));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_repeat);
    buttons->addStretch();
    buttons->addWidget(execute);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // Only clicks reach updateFields; setChecked from code emits no clicked, which is why the
    // constructor calls updateFields itself.
    for (QRadioButton* radio : {m_write, m_read, m_ram, m_rom}) {
        connect(radio, &QRadioButton::clicked, this, &CReadWriteRAMROM::updateFields);
    }
    // textChanged also fires on setText from code, so showInputs runs onDataChanged too.
    connect(m_data, &QLineEdit::textChanged, this, &CReadWriteRAMROM::onDataChanged);
    connect(m_repeat, &QCheckBox::toggled, this, &CReadWriteRAMROM::onRepeatToggled);
    connect(m_timer, &QTimer::timeout, this, &CReadWriteRAMROM::OnTimer);
    connect(execute, &QPushButton::clicked, this, [this] { Execute(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

RamRomInputs CReadWriteRAMROM::inputs() const {
    RamRomInputs in;
    in.data = m_data->text().toStdString();
    in.address = m_address->text().toStdString();
    in.quantity = m_quantity->text().toStdString();
    // Anything but Record checked counts as a read; ROM maps to kRamRomSettings, anything else to
    // RAM.
    in.operation = m_write->isChecked() ? kRamRomWrite : kRamRomRead;
    in.memory = m_rom->isChecked() ? kRamRomSettings : kRamRomRam;
    return in;
}

void CReadWriteRAMROM::showInputs(const RamRomInputs& in) {
    (in.operation == kRamRomWrite ? m_write : m_read)->setChecked(true);
    (in.memory == kRamRomSettings ? m_rom : m_ram)->setChecked(true);
    // Checking one radio unchecks its partner through the group, and no clicked is emitted, so the
    // caption and edit states are not refreshed from here.
    m_address->setText(QString::fromStdString(in.address));
    m_quantity->setText(QString::fromStdString(in.quantity));
    // Data is set last: with Record checked, its textChanged runs onDataChanged, which replaces
    // the quantity just set with the one derived from the data.
    m_data->setText(QString::fromStdString(in.data));
}

void CReadWriteRAMROM::updateFields() {
    const RamRomInputs in = inputs();
    setWindowTitle(QString::fromStdString(RamRomCaption(in.operation, in.memory)));
    // Data can be typed only for a write, and quantity only for a read; a write gets its quantity
    // from the data.
    m_data->setReadOnly(in.operation == kRamRomRead);
    m_quantity->setEnabled(in.operation == kRamRomRead);
}

void CReadWriteRAMROM::onDataChanged() {
    // For a read the quantity is left as typed.
    if (!m_write->isChecked()) return;
    m_quantity->setText(QString::fromStdString(QuantityForData(m_data->text().toStdString())));
}

int CReadWriteRAMROM::Execute() {
    RamRomInputs in = inputs();
    const int result = m_access.Execute(in);
    // The controls are refilled only on kRamRomDone; any other result leaves them as the person
    // typed them.
    if (result == kRamRomDone) showInputs(in);
    return result;
}

void CReadWriteRAMROM::onRepeatToggled(bool on) {
    if (on) {
        m_timer->start();
    } else {
        m_timer->stop();
    }
}

void CReadWriteRAMROM::OnTimer() {
    // A tick from inside a message box of a running execution is skipped.
    if (!m_repeat->isChecked() || m_access.IsRunning()) return;
    // Any result but done ends the repetition, so a failing exchange is not retried every second.
    if (Execute() != kRamRomDone) stopRepeat();
}

void CReadWriteRAMROM::stopRepeat() {
    // Unticking emits toggled, which stops the timer through onRepeatToggled; the explicit stop
    // still covers a box that was already clear.
    m_repeat->setChecked(false);
    m_timer->stop();
}

}  // namespace vessari
