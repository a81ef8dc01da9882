// The examples dialog.
#include "voicelib/ui/tokbottom_dlg.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vessari::voice {

// Close only hides the dialog, so its list and line numbers stay; a double click chooses only
// while the Choose button is enabled.
TOKBottomDlg::TOKBottomDlg(const VoiceTexts& texts, QWidget* parent) : QDialog(parent) {
    setObjectName("OKBottomDlg");
    setWindowTitle(QString::fromStdString(texts(text_id::kExamplesCaption)));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Non-modal, so the main window stays usable while the dialog is open.
    setModal(false);
    m_list = new QListWidget(this);
    m_list->setObjectName("ListBox1");
    m_ok = new QPushButton(QString::fromStdString(texts(text_id::kChoose)), this);
    m_ok->setObjectName("OKBtn");
    auto* close = new QPushButton(QString::fromStdString(texts(text_id::kClose)), this);
    close->setObjectName("CancelBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TOKBottomDlg::choose);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_ok->isEnabled()) choose();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

void TOKBottomDlg::setExamples(const QStringList& texts, const std::vector<int>& lines) {
    m_list->clear();
    m_list->addItems(texts);
    // Rows and line numbers pair by position: row i stands for lines[i].
    m_lines = lines;
}

void TOKBottomDlg::setChoiceEnabled(bool enabled) {
    m_ok->setEnabled(enabled);
}

void TOKBottomDlg::choose() {
    const int row = m_list->currentRow();
    // No selection gives row -1; a row with no matching line number emits nothing.
    if (row < 0 || row >= static_cast<int>(m_lines.size())) return;
    emit chosen(m_lines[static_cast<std::size_t>(row)]);
}

}  // namespace vessari::voice
