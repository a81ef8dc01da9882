// Boxes limited to what a Windows-1251 text field can store.
#include "editor/ui/cp1251_text.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

namespace vessari {
namespace {

bool storable(QChar c, TextLines lines) {
    const char32_t cp = c.unicode();
    // A line break is '\n' in a multi-line text; a '\r' of pasted "\r\n" would make a second one.
    if (cp < 0x20 || cp == 0x7F) return lines == TextLines::Multi && (cp == '\n' || cp == '\t');
    // A surrogate (half of a character beyond the first plane) never has a byte.
    return cp1251Holds(cp);
}

// A key's text that puts characters into the box, as opposed to the control codes of editing keys.
bool insertsUnstorable(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x20 && !storable(c, TextLines::Multi)) return true;
    return false;
}

}  // namespace

QString Cp1251Storable(const QString& text, TextLines lines, int* pos) {
    QString kept;
    kept.reserve(text.size());
    int cursor = pos ? *pos : 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (storable(text[i], lines)) {
            kept.append(text[i]);
        } else if (pos && i < *pos) {
            --cursor;
        }
    }
    if (pos) *pos = cursor;
    return kept;
}

QValidator::State Cp1251Validator::validate(QString& input, int& pos) const {
    input = Cp1251Storable(input, TextLines::Single, &pos);
    return Acceptable;
}

void limitToCp1251(QLineEdit* box) {
    box->setValidator(new Cp1251Validator(box));
}

void Cp1251PlainTextEdit::keyPressEvent(QKeyEvent* event) {
    if (insertsUnstorable(event->text())) {
        event->accept();  // refused: the field could not store it
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void Cp1251PlainTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = Cp1251Storable(event->commitString(), TextLines::Multi);
    if (commit == event->commitString()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent kept(event->preeditString(), event->attributes());
    kept.setCommitString(commit, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&kept);
}

void Cp1251PlainTextEdit::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) return;
    insertPlainText(Cp1251Storable(source->text(), TextLines::Multi));
}

}  // namespace vessari
