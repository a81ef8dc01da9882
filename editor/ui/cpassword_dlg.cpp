// The code dialog of a global partition.
#include "editor/ui/cpassword_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vessari {
namespace {

// Digits only, as every code box takes.
QLineEdit* codeBox(int id, QWidget* parent) {
    // Allows at most four digits, shown masked; the validator also accepts fewer digits and an
    // empty box.
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::number(id));
    box->setMaxLength(4);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), box));
    box->setEchoMode(QLineEdit::Password);
    return box;
}

}  // namespace

// Starts from the partition's stored values; g is zero-based and is shown one-based, so g 0 gives
// "N 1".
CPasswordDlg::CPasswordDlg(const SystemModel& work, int g, MessageService& messages, QWidget* parent)
    : QDialog(parent), m_work(work), m_g(g), m_messages(messages), m_values(PasswordValuesOf(work, g)) {
    setObjectName("dialog184");
    setWindowTitle(QString("Global partition N %1").arg(g + 1));
    // The spin's arrows step by one and wrap from 255 to 1 and back.
    m_number = new QSpinBox(this);
    m_number->setObjectName("1047");
    m_number->setRange(1, 255);
    m_number->setWrapping(true);
    // QSpinBox clamps a stored number outside 1 to 255 into that range.
    m_number->setValue(m_values.number);
    m_code = codeBox(1001, this);
    m_code->setText(QString::fromStdString(m_values.code));
    // The confirmation box starts empty, whatever code is stored.
    m_confirmation = codeBox(1002, this);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Partition number in the SL ''Sorvel-512'' ", this), 0, 0);
    fields->addWidget(m_number, 0, 1);
    fields->addWidget(new QLabel("Partition access password", this), 1, 0);
    fields->addWidget(m_code, 1, 1);
    fields->addWidget(new QLabel("Password confirmation", this), 2, 0);
    fields->addWidget(m_confirmation, 2, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("IDOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("IDCANCEL");
    // OK goes through OnOK's checks rather than straight to accept.
    connect(buttons, &QDialogButtonBox::accepted, this, &CPasswordDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPasswordDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
}

void CPasswordDlg::OnOK() {
    // The typed number, code and confirmation replace m_values only after every check passes, so
    // after a cancel values() still returns the stored ones.
    PasswordValues typed;
    typed.number = m_number->value();
    typed.code = m_code->text().toStdString();
    typed.confirmation = m_confirmation->text().toStdString();
    // An empty string from CheckPassword means that no check failed.
    if (const std::string failure = CheckPassword(m_work, m_g, typed); !failure.empty()) {
        m_messages.show(failure, "Error", MsgIcon::Error);
        return;
    }
    m_values = typed;
    accept();
}

}  // namespace vessari
