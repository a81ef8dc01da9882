// The IP-address control.
#include "editor/ui/ip_address_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace vessari {
namespace {

constexpr int kOctetDigits = 3;
constexpr int kLastBox = 3;

bool typesNonDigit(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F && (c < QChar('0') || c > QChar('9'))) return true;
    return false;
}

// An octet box that says which key it left unused, so the control lets that key go on to the dialog.
class OctetBox final : public QLineEdit {
public:
    OctetBox(const QKeyEvent*& passedUp, QWidget* parent) : QLineEdit("0", parent), m_passedUp(passedUp) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        QLineEdit::keyPressEvent(event);
        if (!event->isAccepted()) m_passedUp = event;
    }

private:
    const QKeyEvent*& m_passedUp;
};

}  // namespace

IpAddressEdit::IpAddressEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QRegularExpression octet("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])?");
    for (int k = 0; k <= kLastBox; ++k) {
        if (k > 0) layout->addWidget(new QLabel(".", this));
        auto* box = new OctetBox(m_passedUp, this);
        box->setMaxLength(kOctetDigits);
        box->setValidator(new QRegularExpressionValidator(octet, box));
        box->setAlignment(Qt::AlignCenter);
        box->setFixedWidth(box->fontMetrics().horizontalAdvance("0000") + 8);
        box->installEventFilter(this);
        connect(box, &QLineEdit::textEdited, this, [this, k](const QString& text) { edited(k, text); });
        layout->addWidget(box);
        m_boxes[static_cast<std::size_t>(k)] = box;
    }
    layout->addStretch(1);
    setFocusProxy(m_boxes[0]);
    enter(0);
}

std::uint32_t IpAddressEdit::address() const {
    std::uint32_t address = 0;
    for (const QLineEdit* box : m_boxes) address = address << 8 | box->text().toUInt();
    return address;
}

void IpAddressEdit::setAddress(std::uint32_t address) {
    for (int k = kLastBox; k >= 0; --k, address >>= 8)
        m_boxes[static_cast<std::size_t>(k)]->setText(QString::number(address & 0xFF));
    enter(0);
}

void IpAddressEdit::enter(int k) {
    m_current = k;
    m_fresh = true;
    if (!isAncestorOf(QApplication::focusWidget())) return;
    QLineEdit* box = m_boxes[static_cast<std::size_t>(k)];
    box->setFocus();
    box->selectAll();
}

void IpAddressEdit::edited(int k, const QString& text) {
    m_current = k;
    if (text.size() == kOctetDigits && k < kLastBox) enter(k + 1);
    emit addressChanged(address());
}

int IpAddressEdit::boxOf(QObject* object) const {
    for (int k = 0; k <= kLastBox; ++k)
        if (m_boxes[static_cast<std::size_t>(k)] == object) return k;
    return -1;
}

void IpAddressEdit::keyPressEvent(QKeyEvent* event) {
    // A key a box did not use (Escape, Return, F1, Ctrl+S) comes up here on its way to the dialog.
    if (event == m_passedUp) {
        m_passedUp = nullptr;
        event->ignore();
        return;
    }
    // Typed at the control itself: the current box takes it, and what the box leaves goes on up from there,
    // so the key has been dealt with either way.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
    QApplication::sendEvent(m_boxes[static_cast<std::size_t>(m_current)], &copy);
    m_passedUp = nullptr;
    event->accept();
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event) {
    const int k = boxOf(watched);
    if (k < 0) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // A click places the caret where the person wants to type; other ways in take the box whole.
        m_current = k;
        m_fresh = static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason;
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    m_passedUp = nullptr;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    QLineEdit* box = m_boxes[static_cast<std::size_t>(k)];
    if (text != ".") {
        if (text.isEmpty()) return false;
        // An octet is digits: any other character typed is refused and leaves the box as it was. Editing
        // keys (Backspace, Delete) and shortcuts (Ctrl+A, Ctrl+V) go on to the box.
        const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        if (!shortcut && typesNonDigit(text)) return true;
        // The first character typed in a box just entered replaces its octet.
        if (m_fresh) box->selectAll();
        m_fresh = false;
        return false;
    }
    // A dot ends an octet that has digits; it is never part of one.
    if (!m_fresh && k < kLastBox && !box->text().isEmpty()) enter(k + 1);
    return true;
}

}  // namespace vessari
