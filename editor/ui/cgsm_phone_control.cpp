// The supervision dialog of a GSM communicator's telephone.
#include "editor/ui/cgsm_phone_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/ctext_info_pane.h"
#include "editor/gsm_sms_commands.h"
#include "editor/ui/accept_cancel_buttons.h"
#include "editor/ui/cp1251_text.h"
#include "editor/ui/named_widget.h"

namespace vessari {
namespace {

// Sixteen checks are laid out in two rows of eight. For example, k = 10 goes to row 1, column 2.
constexpr int kCheckCount = 16;
constexpr int kFirstCheckId = 1040;
// kCommandIds, kCommandTexts and m_commands run in parallel; entry c stands for bit c of
// m_control.commands.
constexpr int kCommandIds[] = {1025, 1026, 1027, 1028, 1029};
constexpr const char* kCommandTexts[] = {"Status request", "Relay activation",
                                         "Faults and fire alarms reset\r\n", "Disarming", "Arm "};

}  // namespace

CGSMPhoneControl::CGSMPhoneControl(const SystemModel& model, GsmPhoneRecord& record, const QString& number,
                                   QWidget* parent)
    : QDialog(parent), m_model(model), m_record(record), m_control(OpenGsmPhoneControl(record)) {
    setObjectName("dialog238");
    setWindowTitle("Supervision from this number");
    // An empty number box in the telephone dialog falls back to the number stored in the record.
    buildControls(number.isEmpty() ? QString::fromStdString(OpenGsmPhone(record).number) : number);
    // m_updating makes the index-changed handlers ignore this filling. The first addItem selects
    // row 0 and would otherwise fire expanderChosen before the relays exist.
    m_updating = true;
    for (int e = 0; e < kExpanderCount; ++e)
        if (isExpanderPresent(model, e)) m_expander->addItem(QString::number(e), e);
    m_action->setCurrentIndex(m_control.action);
    for (std::size_t c = 0; c < m_commands.size(); ++c)
        m_commands[c]->setChecked((m_control.commands >> c) & 1u);
    m_updating = false;
    fillRelays();
    // Runs after m_updating is cleared, so the relay list is ready when the action's controls and
    // selection are applied.
    updateAction();
}

void CGSMPhoneControl::buildControls(const QString& number) {
    m_number = named(new QLineEdit(number, this), 1001);
    m_number->setReadOnly(true);
    m_action = named(new QComboBox(this), 1016);
    for (int a = 0; a < kGsmCallActionCount; ++a) m_action->addItem(GsmCallActionText(a));
    m_expander = named(new QComboBox(this), 1019);
    m_relay = named(new QComboBox(this), 1020);
    m_globalPartitions = named(new QCheckBox("Global partitions", this), 1021);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Telephone", this), 0, 0);
    fields->addWidget(m_number, 0, 1);
    fields->addWidget(new QLabel("Action during incoming call", this), 1, 0);
    fields->addWidget(m_action, 1, 1);
    fields->addWidget(new QLabel("Expander", this), 2, 0);
    fields->addWidget(m_expander, 2, 1);
    fields->addWidget(new QLabel("Relay", this), 3, 0);
    fields->addWidget(m_relay, 3, 1);
    fields->addWidget(m_globalPartitions, 4, 0, 1, 2);

    auto* checks = new QGridLayout;
    for (int k = 0; k < kCheckCount; ++k) {
        m_checks[k] = named(new QCheckBox(QString::number(k + 1), this), kFirstCheckId + k);
        checks->addWidget(m_checks[k], k / 8, k % 8);
        // Connected to clicked, which only the user triggers, so the setChecked calls in
        // updateAction and checkClicked do not re-enter checkClicked.
        connect(m_checks[k], &QCheckBox::clicked, this, [this, k] { checkClicked(k); });
    }

    auto* commands = new QGroupBox("SMS commands", this);
    auto* commandsLayout = new QVBoxLayout(commands);
    for (std::size_t c = 0; c < m_commands.size(); ++c) {
        m_commands[c] = named(new QCheckBox(kCommandTexts[c], commands), kCommandIds[c]);
        commandsLayout->addWidget(m_commands[c]);
    }
    auto* format = named(new QPushButton("SMS commands format", commands), 1011);
    commandsLayout->addWidget(format);

    connect(m_action, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_updating || index < 0) return;
        m_control.action = index;
        updateAction();
    });
    connect(m_expander, &QComboBox::currentIndexChanged, this, &CGSMPhoneControl::expanderChosen);
    connect(m_relay, &QComboBox::currentIndexChanged, this, &CGSMPhoneControl::relayChosen);
    connect(m_globalPartitions, &QCheckBox::clicked, this, [this](bool on) {
        // The box means global partitions, so a checked box stores local = false.
        m_control.local = !on;
        updateAction();
    });
    connect(format, &QPushButton::clicked, this, &CGSMPhoneControl::ShowCommandsFormat);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(checks);
    layout->addWidget(commands);
    layout->addLayout(AcceptCancelButtons(this, [this] { OnOK(); }));
}

void CGSMPhoneControl::updateAction() {
    m_control = ApplyGsmAction(m_control);
    // An action may change the expander ("No" makes it 0): the relay list must be that expander's.
    if (m_control.expander != m_relaysExpander) fillRelays();
    const GsmActionControls on = GsmActionControlsFor(m_control);
    m_updating = true;
    m_expander->setEnabled(on.expander);
    // An expander missing from the list makes findData return -1, which leaves the combo without a
    // selection.
    m_expander->setCurrentIndex(m_expander->findData(m_control.expander));
    m_relay->setEnabled(on.relay);
    // The relay selection is cleared first; selectRelay restores the stored code afterwards, but
    // only when the action uses a relay.
    m_relay->setCurrentIndex(-1);
    m_globalPartitions->setEnabled(on.globalPartitions);
    m_globalPartitions->setChecked(on.globalPartitions && !m_control.local);
    const bool checksOn = on.checks != GsmActionChecks::None;
    for (int k = 0; k < kCheckCount; ++k) {
        // Only the first shownChecks boxes are visible. For example, shownChecks = 8 shows the
        // first row only.
        m_checks[k]->setVisible(k < on.shownChecks);
        m_checks[k]->setEnabled(checksOn);
        m_checks[k]->setChecked(checksOn && GsmCheckSet(m_control, k));
    }
    m_updating = false;
    if (on.relay) selectRelay();
}

void CGSMPhoneControl::fillRelays() {
    m_updating = true;
    m_relays = GsmRelayEntries(m_model, m_control.expander);
    // Records whose relays the list holds, so updateAction refills the list only when the expander
    // has changed.
    m_relaysExpander = m_control.expander;
    m_relay->clear();
    for (const GsmRelayEntry& entry : m_relays) m_relay->addItem(fromCp1251(entry.text));
    m_relay->setCurrentIndex(-1);
    m_updating = false;
}

void CGSMPhoneControl::selectRelay() {
    m_updating = true;
    for (std::size_t r = 0; r < m_relays.size(); ++r)
        if (m_relays[r].code == m_control.selection) m_relay->setCurrentIndex(static_cast<int>(r));
    m_updating = false;
}

void CGSMPhoneControl::expanderChosen(int index) {
    if (m_updating || index < 0) return;
    // The expander is read from item data, not from the row, because the list skips absent
    // expanders.
    m_control.expander = m_expander->itemData(index).toInt();
    fillRelays();
    if (GsmActionControlsFor(m_control).relay) selectRelay();
}

void CGSMPhoneControl::relayChosen(int index) {
    // The guard covers the -1 index a clear() emits and any row beyond the current relay list.
    if (m_updating || index < 0 || index >= static_cast<int>(m_relays.size())) return;
    m_control.selection = m_relays[static_cast<std::size_t>(index)].code;
}

void CGSMPhoneControl::checkClicked(int k) {
    // ClickGsmCheck may change other checks as well, so all sixteen boxes are redrawn from the
    // result.
    m_control = ClickGsmCheck(m_control, k);
    m_updating = true;
    for (int c = 0; c < kCheckCount; ++c) m_checks[c]->setChecked(GsmCheckSet(m_control, c));
    m_updating = false;
}

void CGSMPhoneControl::OnOK() {
    // Commands are rebuilt from the boxes only on accept. For example, the first and last boxes
    // checked give 0x11.
    m_control.commands = 0;
    for (std::size_t c = 0; c < m_commands.size(); ++c)
        if (m_commands[c]->isChecked())
            m_control.commands = static_cast<std::uint8_t>(m_control.commands | 1u << c);
    // Writes into the caller's record through the reference; Cancel never reaches this line, so
    // the record stays untouched.
    WriteGsmPhoneControl(m_record, m_control);
    accept();
}

void CGSMPhoneControl::ShowCommandsFormat() {
    CTextInfoPane pane(this);
    pane.setCaption(kGsmSmsCommandsCaption);
    pane.setText(QString::fromStdString(GsmSmsCommandReference()));
    pane.exec();
}

}  // namespace vessari
