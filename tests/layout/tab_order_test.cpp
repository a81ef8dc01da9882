// Tab goes through a window in the order its controls stand on the screen, and Shift+Tab goes back the
// same way.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

#include "editor/gsm_phone_record.h"
#include "editor/ui/cgsm_phone.h"
#include "tests/editor/test_models.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

// The ids the focus comes to, pressing the key `count` times from where it is.
std::vector<std::string> focusPath(QWidget* window, bool forward, int count) {
    std::vector<std::string> path;
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        path.push_back(window->focusWidget() ? window->focusWidget()->objectName().toStdString() : "");
    }
    return path;
}

TEST(TabOrder, TheTelephoneDialogGoesDownItsLeftColumnThenToTheEventsAndTheButtons) {
    test::ScriptedMessages messages;
    GsmPhoneRecords records;
    records.fill(DefaultGsmPhoneRecord());
    records[0][9] = 0x12;  // a number, which enables the rest of the dialog
    const auto model = test::emptyModel();
    CGSMPhone dialog(*model, records, 0, "name", std::uint16_t{0x0003}, messages);
    dialog.show();
    dialog.activateWindow();
    QApplication::processEvents();
    auto* number = dialog.findChild<QLineEdit*>("1001");
    QTest::mouseClick(number, Qt::LeftButton);
    ASSERT_EQ(dialog.focusWidget(), number);
    const std::vector<std::string> down = {"1002", "1006", "1017", "1018", "1013",     "1014", "1026",
                                           "1027", "1010", "1005", "IDOK", "IDCANCEL", "1001"};
    EXPECT_EQ(focusPath(&dialog, true, static_cast<int>(down.size())), down);
    std::vector<std::string> up(down.rbegin() + 1, down.rend());
    up.push_back("1001");
    EXPECT_EQ(focusPath(&dialog, false, static_cast<int>(up.size())), up);
}

}  // namespace
}  // namespace vessari
