// The three-way question.
#include "editor/ui/cmulty_query.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vessari {

CMultyQuery::CMultyQuery(QWidget* parent) : QDialog(parent) {
    setObjectName("dialog239");
    setWindowTitle("Confirmation request");
    m_question = new QLabel(this);
    m_question->setObjectName("1107");
    m_question->setWordWrap(true);
    m_check = new QCheckBox("Don't ask any more", this);
    m_check->setObjectName("1013");

    auto* buttons = new QHBoxLayout;
    const auto addButton = [this, buttons](int id, const char* text, int value) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::number(id));
        // Off, so a button that has the focus does not become the dialog's default for Enter.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, value] { answer(value); });
        buttons->addWidget(button);
    };
    addButton(1010, "Yes", kAnswerYes);
    addButton(1011, "No", kAnswerNo);
    addButton(1012, "Cancel", kAnswerCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_question);
    layout->addLayout(buttons);
    layout->addWidget(m_check);
}

// Answer, flag and box are reset on every show and the text is taken from m_strQuestion, so a
// caller sets the question before each exec and can reuse one dialog over a series.
void CMultyQuery::showEvent(QShowEvent* event) {
    m_nAnswer = 0;
    m_nCheck = 0;
    m_check->setChecked(false);
    m_question->setText(m_strQuestion);
    QDialog::showEvent(event);
}

// Closes as Accepted whatever the answer, Cancel included, so callers read m_nAnswer rather than
// the exec result.
void CMultyQuery::answer(int value) {
    m_nAnswer = value;
    m_nCheck = m_check->isChecked() ? 1 : 0;
    QDialog::accept();
}

void CMultyQuery::reject() {
    m_nAnswer = kAnswerCancel;
    m_nCheck = 1;
    QDialog::reject();
}

}  // namespace vessari
