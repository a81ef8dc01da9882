// The information window offscreen: caption, read-only text and its layout at any size.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include "core/ui/ctext_info_pane.h"
#include "tests/support/person_input.h"

namespace vessari {
namespace {

// The pane shows whatever caption and text it is given and keeps the text read-only; its button,
// named "1", closes it as accepted.
TEST(TextInfoPane, ShowsTheCallersTextAndCaptionReadOnly) {
    CTextInfoPane pane;
    pane.setText("SMS commands:\n1 arm\n2 disarm");
    pane.setCaption("SMS commands");
    pane.show();
    EXPECT_EQ(pane.objectName().toStdString(), "dialog240");
    EXPECT_EQ(pane.windowTitle().toStdString(), "SMS commands");
    auto* edit = pane.findChild<QPlainTextEdit*>("1001");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->toPlainText().toStdString(), "SMS commands:\n1 arm\n2 disarm");
    auto* ok = pane.findChild<QPushButton*>("1");
    ASSERT_NE(ok, nullptr);
    test::clickButton(ok);
    EXPECT_EQ(pane.result(), QDialog::Accepted);
}

TEST(TextInfoPane, LaysTheEditAndTheButtonOutAtEverySize) {
    CTextInfoPane pane;
    pane.show();
    auto* edit = pane.findChild<QPlainTextEdit*>("1001");
    auto* ok = pane.findChild<QPushButton*>("1");
    struct Case {
        int width, height;
        QRect edit, button;
    };
    // At 400 by 300 the edit is inset 15 on each side (370 = 400 - 30) and the 80-wide button is
    // centred at (400 - 80) / 2 = 160. At 300 by 80 the edit's height drops to 0 rather than going
    // negative, and the button sits at its top, y 20.
    const Case cases[] = {
        {400, 300, QRect(15, 20, 370, 200), QRect(160, 240, 80, 35)},
        {300, 80, QRect(15, 20, 270, 0), QRect(110, 20, 80, 35)},
    };
    for (const Case& c : cases) {
        pane.resize(c.width, c.height);
        // Skips when the platform will not give the window the requested size, since the expected
        // rectangles hold only for that size.
        if (pane.width() != c.width || pane.height() != c.height) GTEST_SKIP() << "window size refused";
        EXPECT_EQ(edit->geometry(), c.edit) << c.height;
        EXPECT_EQ(ok->geometry(), c.button) << c.height;
    }
}

}  // namespace
}  // namespace vessari
