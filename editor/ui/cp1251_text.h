// The model's texts (code page 1251 bytes) as the widgets show them, and the boxes that edit them: a box
// takes only what its field can store, so what a person sees is what is saved.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QValidator>
#include <string>

#include "platform/code_page.h"

class QLineEdit;

namespace vessari {

inline QString fromCp1251(const std::string& bytes) {
    return QString::fromStdString(cp1251ToUtf8(bytes));
}

enum class TextLines { Single, Multi };

// `text` without the characters a Windows-1251 field cannot store; a single line also without line breaks
// and other control characters, a multi-line text keeps its line breaks and tabs. `pos`, when given, is a
// cursor position in `text` and is moved with the characters before it.
QString Cp1251Storable(const QString& text, TextLines lines, int* pos = nullptr);

// A line box's validator: what is typed, pasted or dropped keeps only what Cp1251Storable keeps.
class Cp1251Validator final : public QValidator {
public:
    explicit Cp1251Validator(QObject* parent) : QValidator(parent) {}
    State validate(QString& input, int& pos) const override;
};

// A text field's line box from here on takes only what the field can store.
void limitToCp1251(QLineEdit* box);

// A multi-line box that takes only what a Windows-1251 field can store, typed, pasted or dropped.
class Cp1251PlainTextEdit final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace vessari
