// Mirrant speaks Russian also in the buttons and dialogs that Qt words itself.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>

#include "utilities/common/ui/qt_translations.h"

namespace vessari {
namespace {

TEST(CloneQtTexts, StandardButtonsAndFileDialogsAreRussian) {
    const auto translation = installQtTranslations(QLocale(QLocale::Russian, QLocale::Russia));
    ASSERT_NE(translation, nullptr) << "Qt's translations are not installed";

    QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
    // Each '&' is removed because a translated label may mark its keyboard shortcut with one,
    // wherever in the word it falls.
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&'), "Да");
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove('&'), "Нет");

    QFileDialog dialog;
    // Qt's own dialog is required here: a native dialog takes its labels from the platform, not
    // from Qt's translations.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // In save mode the accept button carries the save label compared below.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept).remove('&'), "Сохранить");
}

}  // namespace
}  // namespace vessari
