// The General page of the expander and router sheets.
#include "editor/ui/ctmek_common_props.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "editor/ui/cp1251_text.h"
#include "platform/code_page.h"

namespace vessari {
namespace {

// Period choices. fillCombos shows only the first layout.periodEntries of them, so the stored
// period is an index into this array.
const char* const kPeriodTexts[] = {"12 sec", "32 sec", "1 min", "2 min"};
// Supervision choices. In dynamic routing the combo omits the first entry, so the same stored
// index names a different text.
const char* const kSupervisionTexts[] = {"1.5 min", "3 min", "9 min", "15 min"};
// Relay names shared by the own and CN rows; index r matches bit r of ownRelays and cnRelays.
const char* const kRelayNames[kRelayCount] = {"R1", "R2", "R3", "LA", "SA"};
// Object names of the own-relay check boxes, in the order of kRelayNames.
constexpr int kOwnRelayIds[kRelayCount] = {1017, 1021, 1018, 1022, 1019};
// Object names of the CN-relay check boxes, in the order of kRelayNames.
constexpr int kCnRelayIds[kRelayCount] = {1023, 1024, 1025, 1026, 1027};

// Packs the boxes into a mask with bit r for relay r; with R1 and LA checked the mask is 1 | 8 =
// 9.
std::uint32_t checkedMask(const std::array<QCheckBox*, kRelayCount>& checks) {
    std::uint32_t mask = 0;
    for (int r = 0; r < kRelayCount; ++r) {
        if (checks[r]->isChecked()) mask |= 1u << r;
    }
    return mask;
}

// Inverse of checkedMask. Bit r sets box r, and bits at kRelayCount or above are ignored.
void checkMask(const std::array<QCheckBox*, kRelayCount>& checks, std::uint32_t mask) {
    for (int r = 0; r < kRelayCount; ++r) checks[r]->setChecked((mask >> r) & 1u);
}

}  // namespace

// The page edits its own copy of values, which OnOK updates and WriteBack stores. The controls are
// only created here and get no content until OnInitDialog.
CTMEKCommonProps::CTMEKCommonProps(SystemModel& work, int node, NodeSheetKind kind,
                                   const GeneralPageValues& values, bool showCodes, QWidget* parent)
    : NodeSheetPage("General", work, node, parent), m_kind(kind), m_values(values), m_showCodes(showCodes) {
    setObjectName("dialog150");
    buildControls();
}

// The numeric id becomes the widget's object name.
QCheckBox* CTMEKCommonProps::addCheck(int id, const QString& text, QWidget* parent) {
    auto* check = new QCheckBox(text, parent);
    check->setObjectName(QString::number(id));
    return check;
}

// Up to four digits; shown as '*' unless the settings ask for codes in clear.
QLineEdit* CTMEKCommonProps::addCodeBox(int id) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::number(id));
    box->setMaxLength(4);
    // Only zero to four digits are accepted, so an empty code is allowed through.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), box));
    box->setEchoMode(m_showCodes ? QLineEdit::Normal : QLineEdit::Password);
    box->setStyleSheet("lineedit-password-character: 42");
    return box;
}

// Creates every control once, whatever the node is; applyLayout decides visibility and enabling
// later.
void CTMEKCommonProps::buildControls() {
    auto* top = new QGridLayout;
    m_address = new QLineEdit(this);
    m_address->setObjectName("1001");
    // The address is only displayed, and OnOK never reads it back.
    m_address->setReadOnly(true);
    top->addWidget(new QLabel("Expander address", this), 0, 0);
    top->addWidget(m_address, 0, 1);
    m_period = new QComboBox(this);
    m_period->setObjectName("1014");
    top->addWidget(new QLabel("Period of control signals transmission", this), 1, 0);
    top->addWidget(m_period, 1, 1);
    m_supervision = new QComboBox(this);
    m_supervision->setObjectName("1015");
    m_supervisionLabel = new QLabel("Child expanders' supervision period", this);
    m_supervisionLabel->setObjectName("supervisionLabel");
    top->addWidget(m_supervisionLabel, 2, 0);
    top->addWidget(m_supervision, 2, 1);

    m_power = new QGroupBox("Expander power supply", this);
    m_power->setObjectName("powerGroup");
    m_primary = addCheck(1013, "Primary PS control", m_power);
    m_secondary = addCheck(1016, "Secondary PS control", m_power);
    auto* powerLayout = new QVBoxLayout(m_power);
    powerLayout->addWidget(m_primary);
    powerLayout->addWidget(m_secondary);

    auto* codes = new QGridLayout;
    m_currentCode = addCodeBox(1049);
    m_changeCode = addCheck(1020, "Change the access password", this);
    // Enables or disables the new and confirmation code boxes as soon as the box is clicked.
    connect(m_changeCode, &QCheckBox::clicked, this, &CTMEKCommonProps::OnChangePasswordClicked);
    m_newCode = addCodeBox(1047);
    m_confirmCode = addCodeBox(1048);
    codes->addWidget(new QLabel("Current password", this), 0, 0);
    codes->addWidget(m_currentCode, 0, 1);
    codes->addWidget(m_changeCode, 1, 0, 1, 2);
    codes->addWidget(new QLabel("New password", this), 2, 0);
    codes->addWidget(m_newCode, 2, 1);
    codes->addWidget(new QLabel("Confirmation", this), 3, 0);
    codes->addWidget(m_confirmCode, 3, 1);

    m_relayFrame = new QGroupBox("Link of TMEK events with a relay", this);
    m_relayFrame->setObjectName("relayFrame");
    auto* relays = new QGridLayout(m_relayFrame);
    m_ownLabel = new QLabel("Own", m_relayFrame);
    m_ownLabel->setObjectName("ownLabel");
    m_cnLabel = new QLabel("CN", m_relayFrame);
    m_cnLabel->setObjectName("cnLabel");
    relays->addWidget(m_ownLabel, 0, 0);
    relays->addWidget(m_cnLabel, 1, 0);
    // Own relays go in grid row 0 and CN relays in row 1, at column r + 1 after the label column.
    for (int r = 0; r < kRelayCount; ++r) {
        m_own[r] = addCheck(kOwnRelayIds[r], kRelayNames[r], m_relayFrame);
        m_cn[r] = addCheck(kCnRelayIds[r], kRelayNames[r], m_relayFrame);
        relays->addWidget(m_own[r], 0, r + 1);
        relays->addWidget(m_cn[r], 1, r + 1);
    }

    m_arming = new QGroupBox("Arming prohibition", this);
    m_arming->setObjectName("armingGroup");
    m_tamper = addCheck(1044, "When tampers", m_arming);
    m_fault = addCheck(1028, "When faults", m_arming);
    auto* armingLayout = new QVBoxLayout(m_arming);
    armingLayout->addWidget(m_tamper);
    armingLayout->addWidget(m_fault);

    m_bypass = new QGroupBox("Allow addresses bypass", this);
    m_bypass->setObjectName("bypassGroup");
    m_manual = addCheck(1029, "Manual", m_bypass);
    m_forced = addCheck(1030, "Forced", m_bypass);
    auto* bypassLayout = new QVBoxLayout(m_bypass);
    bypassLayout->addWidget(m_manual);
    bypassLayout->addWidget(m_forced);

    m_comment = new QLineEdit(this);
    m_comment->setObjectName("1002");
    // The comment is capped at kGeneralCommentLimit characters and limited to text CP1251 can
    // hold, because OnOK converts it to that code page.
    m_comment->setMaxLength(kGeneralCommentLimit);
    limitToCp1251(m_comment);

    auto* groups = new QHBoxLayout;
    groups->addWidget(m_power);
    groups->addWidget(m_arming);
    groups->addWidget(m_bypass);
    auto* comment = new QHBoxLayout;
    comment->addWidget(new QLabel("Comment", this));
    comment->addWidget(m_comment);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(groups);
    layout->addLayout(codes);
    layout->addWidget(m_relayFrame);
    layout->addLayout(comment);
    layout->addStretch(1);
}

// The order matters: the layout is computed first, and the period cap and CN clearing change
// m_values before anything is shown. The combos are then filled so their indices exist before
// valuesToControls selects them, and applyLayout runs last.
void CTMEKCommonProps::OnInitDialog() {
    const GeneralPageLayout layout = GeneralPageLayoutOf(m_work, m_node);
    ApplyPeriodCap(m_work, m_node, layout, m_values.period);
    // Zeroing the mask means the CN boxes start unchecked, so OnOK reads 0 back and WriteBack
    // stores 0.
    if (layout.clearCnRelays) m_values.cnRelays = 0;
    fillCombos(layout);
    valuesToControls();
    applyLayout(layout);
}

void CTMEKCommonProps::fillCombos(const GeneralPageLayout& layout) {
    m_period->clear();
    // With periodEntries at 0 the period combo stays empty.
    for (int k = 0; k < layout.periodEntries; ++k) m_period->addItem(kPeriodTexts[k]);
    m_supervision->clear();
    // In dynamic routing the list lacks "1.5 min"; the values hold the index as shown.
    for (int k = layout.dynamicSupervision ? 1 : 0; k < 4; ++k) m_supervision->addItem(kSupervisionTexts[k]);
}

void CTMEKCommonProps::valuesToControls() {
    const GeneralPageValues& v = m_values;
    m_address->setText(QString::fromStdString(v.address));
    // An empty period list gets index -1, meaning no selection, because v.period has no entry to
    // show.
    m_period->setCurrentIndex(m_period->count() > 0 ? v.period : -1);
    // The stored index is used as is; in dynamic routing index 0 shows "3 min".
    m_supervision->setCurrentIndex(v.supervision);
    m_primary->setChecked(v.primaryPower);
    m_secondary->setChecked(v.secondaryPower);
    m_currentCode->setText(QString::fromStdString(v.currentCode));
    m_changeCode->setChecked(v.changeCode);
    m_newCode->setText(QString::fromStdString(v.newCode));
    m_confirmCode->setText(QString::fromStdString(v.confirmCode));
    // Same rule as OnChangePasswordClicked: the new and confirmation boxes are editable only while
    // changeCode is set.
    m_newCode->setEnabled(v.changeCode);
    m_confirmCode->setEnabled(v.changeCode);
    checkMask(m_own, v.ownRelays);
    checkMask(m_cn, v.cnRelays);
    m_tamper->setChecked(v.noArmOnTamper);
    m_fault->setChecked(v.noArmOnFault);
    m_manual->setChecked(v.manualBypass);
    m_forced->setChecked(v.forcedBypass);
    // The stored comment is CP1251 and is converted for display.
    m_comment->setText(fromCp1251(v.comment));
}

// Only visibility and enabling change here; hidden controls keep their values and OnOK still reads
// them.
void CTMEKCommonProps::applyLayout(const GeneralPageLayout& layout) {
    m_period->setEnabled(layout.periodEnabled);
    m_supervision->setVisible(layout.supervisionShown);
    m_supervisionLabel->setVisible(layout.supervisionShown);
    m_power->setVisible(layout.powerShown);
    m_ownLabel->setVisible(layout.ownRelaysShown);
    // Each row's label and all its boxes are hidden together. The frame around both rows has its
    // own flag.
    for (QCheckBox* check : m_own) check->setVisible(layout.ownRelaysShown);
    m_cnLabel->setVisible(layout.cnRelaysShown);
    for (QCheckBox* check : m_cn) check->setVisible(layout.cnRelaysShown);
    m_relayFrame->setVisible(layout.relayFrameShown);
    m_arming->setVisible(layout.armingShown);
    m_bypass->setVisible(layout.bypassShown);
}

// Keeps m_values.changeCode in step with the box and enables both new-code boxes to match.
void CTMEKCommonProps::OnChangePasswordClicked() {
    m_values.changeCode = m_changeCode->isChecked();
    m_newCode->setEnabled(m_values.changeCode);
    m_confirmCode->setEnabled(m_values.changeCode);
}

// Copies every control back into m_values and always returns true; nothing is validated here, and
// the codes are kept as typed strings.
bool CTMEKCommonProps::OnOK() {
    GeneralPageValues& v = m_values;
    // An empty period list leaves the index as it was.
    if (m_period->count() > 0 && m_period->currentIndex() >= 0) v.period = m_period->currentIndex();
    // Without a selection (-1) the earlier supervision value is kept.
    if (m_supervision->currentIndex() >= 0) v.supervision = m_supervision->currentIndex();
    v.primaryPower = m_primary->isChecked();
    v.secondaryPower = m_secondary->isChecked();
    v.currentCode = m_currentCode->text().toStdString();
    v.changeCode = m_changeCode->isChecked();
    v.newCode = m_newCode->text().toStdString();
    v.confirmCode = m_confirmCode->text().toStdString();
    // The masks are rebuilt from all boxes, hidden ones included.
    v.ownRelays = checkedMask(m_own);
    v.cnRelays = checkedMask(m_cn);
    v.noArmOnTamper = m_tamper->isChecked();
    v.noArmOnFault = m_fault->isChecked();
    v.manualBypass = m_manual->isChecked();
    v.forcedBypass = m_forced->isChecked();
    // Converts the edited comment back to CP1251 for storage.
    v.comment = utf8ToCp1251(m_comment->text().toStdString());
    return true;
}

// Stores m_values, as adjusted and read back, into the given model under the sheet's kind.
void CTMEKCommonProps::WriteBack(SystemModel& model) const {
    StoreGeneralPage(model, m_node, m_kind, m_values);
}

}  // namespace vessari
