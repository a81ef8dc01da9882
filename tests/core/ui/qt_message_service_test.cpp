// The real message box: Return presses the default button the caller names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <optional>

#include "core/ui/qt_message_service.h"

namespace vessari {
namespace {

// Presses Return in the box as soon as it is shown.
void pressReturnInTheBox() {
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Return);
    });
}

TEST(QtMessageService, ReturnGivesTheDefaultAnswerTheCallerNames) {
    struct Case {
        MsgButtons buttons;
        std::optional<MsgAnswer> defaultAnswer;
        MsgAnswer expected;
    };
    const Case cases[] = {
        {MsgButtons::YesNo, MsgAnswer::No, MsgAnswer::No},
        {MsgButtons::YesNo, MsgAnswer::Yes, MsgAnswer::Yes},
        {MsgButtons::YesNo, std::nullopt, MsgAnswer::Yes},
        {MsgButtons::YesNoCancel, MsgAnswer::No, MsgAnswer::No},
        {MsgButtons::YesNoCancel, MsgAnswer::Cancel, MsgAnswer::Cancel},
        {MsgButtons::OkCancel, MsgAnswer::Cancel, MsgAnswer::Cancel},
        {MsgButtons::OkCancel, std::nullopt, MsgAnswer::Ok},
        // A default the box does not hold leaves Qt's own choice.
        {MsgButtons::Ok, MsgAnswer::No, MsgAnswer::Ok},
    };
    QtMessageService messages;
    for (const Case& c : cases) {
        pressReturnInTheBox();
        EXPECT_EQ(messages.show("Clear the log?", "", MsgIcon::Question, c.buttons, c.defaultAnswer), c.expected)
            << "buttons " << static_cast<int>(c.buttons);
    }
}

}  // namespace
}  // namespace vessari
