// The comment editor.
#include "editor/ui/ccustom_comments.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "editor/ui/cp1251_text.h"

namespace vessari {

CCustomComments::CCustomComments(MessageService& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages) {
    setObjectName("dialog180");
    setWindowTitle("User's comments");
    auto* group = new QGroupBox("Editor", this);
    m_edit = new Cp1251PlainTextEdit(group);
    m_edit->setObjectName("1001");
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_edit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("IDOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("IDCANCEL");
    connect(buttons, &QDialogButtonBox::accepted, this, &CCustomComments::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

// Each time the dialog opens, the editor is reloaded from m_strText, so text that was typed and
// then cancelled is not shown again. The dialog is centred on the parent's top-level window, or on
// the screen's available area when there is no parent.
void CCustomComments::showEvent(QShowEvent* event) {
    m_edit->setPlainText(m_strText);
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = host ? host->geometry() : screen()->availableGeometry();
    move(area.center() - rect().center());
    QDialog::showEvent(event);
}

void CCustomComments::accept() {
    const QString text = m_edit->toPlainText();
    // Counting UCS-4 code points makes a character outside the Basic Multilingual Plane count once
    // rather than as two UTF-16 units. A 31-character text passes; a 32-character text shows the
    // warning and keeps the dialog open.
    if (text.toUcs4().size() > kMaxLength) {
        m_messages.show("Please enter no more than 31 characters.", "Talvoro", MsgIcon::Warning);
        m_edit->setFocus();
        return;
    }
    // m_strText changes only here, so Cancel leaves the caller's text as it was.
    m_strText = text;
    QDialog::accept();
}

}  // namespace vessari
