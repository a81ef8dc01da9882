// Boxes of Windows-1251 text fields: every character the code page holds goes in, typed or pasted, and
// nothing else does, so what a box shows is what its field stores.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <string>

#include "editor/ui/ccustom_comments.h"
#include "editor/ui/cp1251_text.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/find_child.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/type_text.h"

namespace vessari {
namespace {

using test::child;

// The text of one byte, empty for the bytes that stand for no character a box shows: the control codes
// and the one unassigned byte.
QString characterOf(int byte) {
    if (byte < 0x20 || byte == 0x7F || byte == 0x98) return {};
    return QString::fromStdString(cp1251ToUtf8(std::string(1, static_cast<char>(byte))));
}

void paste(QWidget* box, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

std::string bytesOf(const QString& text) {
    return utf8ToCp1251(text.toStdString());
}

TEST(Cp1251Boxes, EveryCharacterTheCodePageHoldsGoesInTypedAndPasted) {
    QString all;
    for (int byte = 0; byte < 256; ++byte) {
        const QString c = characterOf(byte);
        if (c.isEmpty()) continue;
        all += c;
        SCOPED_TRACE(byte);
        QLineEdit line;
        limitToCp1251(&line);
        paste(&line, c);
        EXPECT_EQ(line.text(), c);
        EXPECT_EQ(bytesOf(line.text()), std::string(1, static_cast<char>(byte)));
        // The raw text: a plain text view shows a no-break space as a space.
        Cp1251PlainTextEdit lines;
        paste(&lines, c);
        EXPECT_EQ(lines.document()->toRawText(), c);
        // A line box inserts a typed character only when it is printable (not the soft hyphen).
        if (!c[0].isPrint()) continue;
        QLineEdit typedLine;
        limitToCp1251(&typedLine);
        test::typeText(&typedLine, c);
        EXPECT_EQ(typedLine.text(), c);
        Cp1251PlainTextEdit typedLines;
        test::typeText(&typedLines, c);
        EXPECT_EQ(typedLines.document()->toRawText(), c);
    }
    ASSERT_EQ(all.size(), 256 - 32 - 2);
    QLineEdit line;
    limitToCp1251(&line);
    paste(&line, all);
    EXPECT_EQ(line.text(), all);
    EXPECT_EQ(Cp1251Storable(all, TextLines::Single), all);
    EXPECT_EQ(Cp1251Storable(all, TextLines::Multi), all);
}

TEST(Cp1251Boxes, WhatTheCodePageCannotHoldIsRefusedTypedOrPasted) {
    const struct {
        const char* input;
        bool typed;
        const char* line;   // what a line box then holds
        const char* lines;  // what a multi-line box holds
    } cases[] = {
        {"A😀中文Б", true, "AБ", "AБ"},
        {"A😀中文Б", false, "AБ", "AБ"},
        {"12\n34", false, "1234", "12\n34"},
        {"X\r\n😀Ж№\t€", false, "XЖ№€", "X\nЖ№\t€"},
        {"\u00C4\u0100\u00FF", false, "", ""},  // Latin letters beyond the code page
        {"\u00B0\u00B1\u00B5", true, "\u00B0\u00B1\u00B5", "\u00B0\u00B1\u00B5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const QString input = QString::fromUtf8(c.input);
        QLineEdit line;
        limitToCp1251(&line);
        Cp1251PlainTextEdit lines;
        if (c.typed) {
            test::typeText(&line, input);
            test::typeText(&lines, input);
        } else {
            paste(&line, input);
            paste(&lines, input);
        }
        EXPECT_EQ(line.text(), QString::fromUtf8(c.line));
        EXPECT_EQ(lines.toPlainText(), QString::fromUtf8(c.lines));
        EXPECT_EQ(QString::fromStdString(cp1251ToUtf8(bytesOf(line.text()))), line.text());
    }
}

TEST(Cp1251Boxes, TheCursorStaysBehindWhatWasKept) {
    QLineEdit line;
    limitToCp1251(&line);
    QTest::keyClicks(&line, "ac");
    line.setCursorPosition(1);
    paste(&line, QString::fromUtf8("😀b中"));
    EXPECT_EQ(line.text(), "abc");
    EXPECT_EQ(line.cursorPosition(), 2);
    QTest::keyClicks(&line, "d");
    EXPECT_EQ(line.text(), "abdc");
}

TEST(CCustomComments, TypedAndPastedCommentsKeepWhatTheFieldStores) {
    test::ScriptedMessages messages;
    CCustomComments editor(messages);
    editor.m_strText = "";
    test::DialogScript script;
    script.then([](QDialog* d) {
        auto* edit = child<QPlainTextEdit>(d, "1001");
        test::typeText(edit, QString::fromUtf8("A😀中文Б"));
        paste(edit, QString::fromUtf8("\n№😀"));
        test::clickButton(child<QPushButton>(d, "IDOK"));
    });
    ASSERT_EQ(editor.exec(), QDialog::Accepted);
    EXPECT_EQ(bytesOf(editor.m_strText), "\x41\xC1\x0A\xB9");
}

}  // namespace
}  // namespace vessari
