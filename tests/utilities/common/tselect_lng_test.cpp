// The language dialog: texts follow the chosen language, only OK leaves, a ticked choice is stored.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>

#include "platform/qt/user_settings.h"
#include "tests/support/person_input.h"
#include "utilities/common/ui/tselect_lng.h"

namespace vessari {
namespace {

// Ids 0 and 41 under base 0, and 500 and 541 under base 500, give the radio labels and the
// check-box caption.
const StringTable kLanguageTable{{0, "Язык программы - Русский"},
                                 {500, "Program Language - English"},
                                 {41, "Больше не показывать это сообщение"},
                                 {541, "Not to show this message again"}};

class TSelectLngTest : public ::testing::Test {
protected:
    // All tests share one persistent store named "CalvineRLib", so clearing it keeps a stored
    // "Lng" from one test out of the next.
    void SetUp() override { key->clear(); }
    std::unique_ptr<QSettings> key = openUserSettings("CalvineRLib");
};

template <class T>
T* child(QWidget& dialog, const char* name) {
    // Widgets are found by object name, and a missing one is reported with that name.
    auto* w = dialog.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

TEST_F(TSelectLngTest, StartsInRussianAndTheCheckBoxSpeaksTheChosenLanguage) {
    TSelectLng dialog(kLanguageTable, *key);
    EXPECT_TRUE(dialog.windowTitle().isEmpty());
    // Both radio labels come from fixed ids 0 and 500, so each language is named in its own tongue
    // whatever language is current.
    EXPECT_EQ(child<QRadioButton>(dialog, "RadioGroup1Item0")->text().toStdString(),
              "Язык программы - Русский");
    EXPECT_EQ(child<QRadioButton>(dialog, "RadioGroup1Item1")->text().toStdString(),
              "Program Language - English");
    EXPECT_EQ(dialog.itemIndex(), 0);
    auto* check = child<QCheckBox>(dialog, "CheckBox1");
    EXPECT_EQ(check->text().toStdString(), "Больше не показывать это сообщение");
    EXPECT_FALSE(check->isChecked());

    dialog.show();
    test::clickButton(child<QRadioButton>(dialog, "RadioGroup1Item1"));
    // Picking item 1 switches the base to 500, so the check-box caption becomes text 541.
    EXPECT_EQ(check->text().toStdString(), "Not to show this message again");
    EXPECT_EQ(dialog.languageBase(), 500);
}

TEST_F(TSelectLngTest, EscapeAndCloseDoNotLeaveOnlyOkDoes) {
    TSelectLng dialog(kLanguageTable, *key);
    dialog.show();
    // Neither Escape nor a close request hides the dialog; only the OK button ends it as Accepted.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    test::clickButton(child<QPushButton>(dialog, "OKBtn"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Answers the modal dialog once it shows: picks `item`, ticks the box when asked, presses OK.
void answerDialog(int item, bool tick) {
    // The zero-delay timer fires only once the event loop runs, which happens inside the modal
    // dialog's own loop, so it must be armed before the call that opens the dialog.
    QTimer::singleShot(0, [item, tick] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(child<QRadioButton>(*dialog, item ? "RadioGroup1Item1" : "RadioGroup1Item0"),
                          Qt::LeftButton);
        if (tick) test::clickButton(child<QCheckBox>(*dialog, "CheckBox1"));
        test::clickButton(child<QPushButton>(*dialog, "OKBtn"));
    });
}

TEST_F(TSelectLngTest, AnUntickedChoiceHoldsForThisRunAndIsAskedAgain) {
    answerDialog(1, false);
    EXPECT_EQ(languageBaseOrAsk(kLanguageTable, *key), 500);
    // Without the tick nothing is written, so the next call shows the dialog again and can return
    // a different base.
    EXPECT_FALSE(key->contains("Lng"));
    answerDialog(0, false);
    EXPECT_EQ(languageBaseOrAsk(kLanguageTable, *key), 0);
}

TEST_F(TSelectLngTest, ATickedChoiceIsStoredAndNotAskedAgain) {
    answerDialog(1, true);
    EXPECT_EQ(languageBaseOrAsk(kLanguageTable, *key), 500);
    // A fresh settings object reads back 500, so the choice was stored persistently and not only
    // in the cached object.
    EXPECT_EQ(openUserSettings("CalvineRLib")->value("Lng").toInt(), 500);
    // No dialog now: a modal one would never be answered and the call would not return.
    EXPECT_EQ(languageBaseOrAsk(kLanguageTable, *openUserSettings("CalvineRLib")), 500);
}

TEST_F(TSelectLngTest, AStoredBaseOfAnotherValueIsTakenUnchanged) {
    key->setValue("Lng", 250);
    // A stored base is returned as is, even 250, for which the table holds no texts.
    EXPECT_EQ(languageBaseOrAsk(kLanguageTable, *key), 250);
    EXPECT_EQ(kLanguageTable.text(250, 41), "");
}

}  // namespace
}  // namespace vessari
