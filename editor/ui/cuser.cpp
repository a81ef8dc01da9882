// The user dialog.
#include "editor/ui/cuser.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "editor/ui/accept_cancel_buttons.h"
#include "editor/ui/cp1251_text.h"

namespace vessari {
namespace {

// Object names of the partition boxes, in partition order.
constexpr int kPartitionIds[kPartitionCount] = {1037, 1038, 1039, 1048, 1049, 1050, 1051, 1052,
                                                1040, 1041, 1042, 1053, 1054, 1055, 1056, 1057};

// Accepts only digits, up to length of them; masked boxes echo as a password.
QLineEdit* digitsBox(int id, int length, bool masked, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::number(id));
    box->setMaxLength(length);
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QString("[0-9]{0,%1}").arg(length)), box));
    if (masked) box->setEchoMode(QLineEdit::Password);
    return box;
}

}  // namespace

// The controls start from the given values, and m_values is overwritten by readControls when
// Accept is pressed.
CUser::CUser(const UserValues& values, MessageService& messages, QWidget* parent)
    : QDialog(parent), m_values(values), m_messages(messages) {
    setObjectName("dialog158");
    setWindowTitle("User properties");
    // The number allows two digits; the password and confirmation allow four and are masked.
    m_number = digitsBox(1001, 2, false, this);
    m_password = digitsBox(1015, 4, true, this);
    m_confirmation = digitsBox(1047, 4, true, this);
    m_name = new QLineEdit(this);
    m_name->setObjectName("1002");
    m_name->setMaxLength(kUserNameLimit);
    limitToCp1251(m_name);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Number", this), 0, 0);
    fields->addWidget(m_number, 0, 1);
    fields->addWidget(new QLabel("Password", this), 1, 0);
    fields->addWidget(m_password, 1, 1);
    fields->addWidget(new QLabel("Confirmation", this), 2, 0);
    fields->addWidget(m_confirmation, 2, 1);
    fields->addWidget(new QLabel("User's name", this), 3, 0);
    fields->addWidget(m_name, 3, 1);

    auto* partitions = new QGroupBox("Partitions", this);
    auto* grid = new QGridLayout(partitions);
    for (int p = 0; p < kPartitionCount; ++p) {
        m_partitions[p] = new QCheckBox(QString::number(p + 1), partitions);
        m_partitions[p]->setObjectName(QString::number(kPartitionIds[p]));
        // Bit p of the mask checks partition p + 1.
        m_partitions[p]->setChecked((m_values.mask >> p) & 1u);
        // Eight boxes per row: p = 10, partition 11, lands at row 1, column 2.
        grid->addWidget(m_partitions[p], p / 8, p % 8);
    }

    m_number->setText(QString::fromStdString(m_values.number));
    m_password->setText(QString::fromStdString(m_values.password));
    m_confirmation->setText(QString::fromStdString(m_values.confirmation));
    m_name->setText(QString::fromStdString(cp1251ToUtf8(m_values.name)));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(partitions);
    // Accept runs OnOK, which closes the dialog only when the checks pass.
    layout->addLayout(AcceptCancelButtons(this, [this] { OnOK(); }));
}

// Overwrites m_values even when the check then fails, so values() reflects what was typed.
void CUser::readControls() {
    m_values.number = m_number->text().toStdString();
    m_values.password = m_password->text().toStdString();
    m_values.confirmation = m_confirmation->text().toStdString();
    m_values.mask = 0;
    for (int p = 0; p < kPartitionCount; ++p) {
        // The mask is rebuilt from zero, and the cast keeps it at 16 bits.
        if (m_partitions[p]->isChecked()) m_values.mask = static_cast<std::uint16_t>(m_values.mask | 1u << p);
    }
    m_values.name = utf8ToCp1251(m_name->text().toStdString());
}

// CheckUserValues returns null on success or the first failure text; on failure the dialog stays
// open and keeps the entries.
void CUser::OnOK() {
    readControls();
    if (const char* failure = CheckUserValues(m_values)) {
        m_messages.show(failure, "Error", MsgIcon::Error);
        return;
    }
    accept();
}

}  // namespace vessari
