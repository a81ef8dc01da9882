// The clearing utility's dialog: default code or a typed one.
#include "core/ui/ctool_clearer.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace vessari {

CToolClearer::CToolClearer(QWidget* parent) : QDialog(parent) {
    setObjectName("dialog169");
    setWindowTitle("Expanders clearing utility file");
    auto* text = new QLabel(
        "In order to clear an expander, connect it to a PC and enter expander access password", this);
    text->setWordWrap(true);
    // Two lines at the least: the window's smallest size then still holds the whole text.
    const int least = text->sizeHint().width() / 2 + text->fontMetrics().averageCharWidth() * 8;
    text->setMinimumSize(least, text->heightForWidth(least));
    auto* group = new QGroupBox("Access password", this);
    m_code = new QLineEdit(group);
    m_code->setObjectName("1001");
    m_code->setEchoMode(QLineEdit::Password);
    m_code->setMaxLength(4);
    // The pattern allows from zero to four digits, so the typed code may be empty or shorter than
    // four; only non-digits are kept out.
    m_code->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), m_code));
    m_default = new QCheckBox("Password by default", group);
    m_default->setObjectName("1013");
    // Checked from the start, so the code edit begins disabled once onCheck below has run.
    m_default->setChecked(true);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_code);
    groupLayout->addWidget(m_default);
    auto* execute = new QPushButton("Execute", this);
    execute->setObjectName("1");
    execute->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(execute);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(execute, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // clicked, unlike toggled, does not fire on setChecked from code, so the constructor calls
    // onCheck itself to match the edit to the initial check.
    connect(m_default, &QCheckBox::clicked, this, &CToolClearer::onCheck);
    onCheck();
}

bool CToolClearer::useDefaultCode() const {
    return m_default->isChecked();
}

QString CToolClearer::codeText() const {
    // The text is returned even while the edit is disabled; useDefaultCode decides whether it
    // counts.
    return m_code->text();
}

void CToolClearer::onCheck() {
    m_code->setEnabled(!m_default->isChecked());
}

}  // namespace vessari
