// Types any text as the keyboard and its input method deliver it: one key press per character, carrying the
// whole character (QTest::keyClicks takes Latin-1 characters only).
#pragma once

#include <QChar>
#include <QString>
#include <QTest>

namespace vessari::test {

inline void typeText(QWidget* widget, const QString& text) {
    for (char32_t cp : text.toUcs4()) {
        const QString one = QString::fromUcs4(&cp, 1);
        const auto key = cp < 0x10000 ? static_cast<Qt::Key>(QChar::toUpper(cp)) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, one, Qt::NoModifier);
    }
}

}  // namespace vessari::test
