// The information window: caption from the caller, a read-only text and OK.
#include "core/ui/ctext_info_pane.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

namespace vessari {
namespace {

constexpr int kEditLeft = 15;
constexpr int kEditTop = 20;
// The edit is 30 px narrower than the client area: 15 px on each side.
constexpr int kEditWidthMargin = 30;
// The edit is 100 px shorter than the client area: 20 px above it and 80 px below it, where the
// button goes.
constexpr int kEditHeightMargin = 100;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 35;
// The button's top is 60 px above the bottom and it is 35 px tall, which leaves 25 px below it.
constexpr int kButtonFromBottom = 60;

}  // namespace

CTextInfoPane::CTextInfoPane(QWidget* parent) : QDialog(parent) {
    setObjectName("dialog240");
    setWindowTitle("Information");
    setSizeGripEnabled(true);
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName("1001");
    m_edit->setReadOnly(true);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_ok = new QPushButton("OK", this);
    m_ok->setObjectName("1");
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // Dragged as small as it goes, the text keeps its least size above the button and both stay inside.
    const QSize text = m_edit->minimumSizeHint();
    // For example, a text minimum hint of 100 by 70 gives a minimum window of 130 by 170.
    setMinimumSize(std::max(text.width(), kButtonWidth) + kEditWidthMargin, text.height() + kEditHeightMargin);
    // At 500 by 400 the edit is 470 by 300 at (15, 20), and the button sits at (210, 340).
    resize(500, 400);
}

void CTextInfoPane::setText(const QString& text) {
    m_text = text;
    m_edit->setPlainText(text);
}

void CTextInfoPane::OnInitDialog() {
    setWindowTitle(m_caption);
    layOut();
}

void CTextInfoPane::showEvent(QShowEvent* event) {
    // OnInitDialog runs once, at the first show, so only a caption set before that show is taken.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CTextInfoPane::resizeEvent(QResizeEvent* event) {
    // Placement is done by hand with no layout manager, so every resize places the controls again.
    QDialog::resizeEvent(event);
    layOut();
}

void CTextInfoPane::layOut() {
    const QRect client = rect();
    // The max keeps the edit's size from going negative when the window is smaller than the
    // margins.
    m_edit->setGeometry(client.left() + kEditLeft, client.top() + kEditTop,
                        std::max(0, client.width() - kEditWidthMargin),
                        std::max(0, client.height() - kEditHeightMargin));
    m_ok->setGeometry(client.left() + client.width() / 2 - kButtonWidth / 2,
                      client.top() + client.height() - kButtonFromBottom, kButtonWidth, kButtonHeight);
}

}  // namespace vessari
