// The expander sheet's Partitions, Relay and Users pages, driven by id through the real sheet of the
// Configuration tab on the offscreen platform.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>

#include "core/files/program_settings.h"
#include "core/model/model_defaults.h"
#include "editor/ui/cconfig.h"
#include "platform/virtual_clock.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/find_child.h"
#include "tests/editor/test_models.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

using test::child;

class NullMainWindow final : public MainWindowLink {
public:
    void UpdateTitle() override {}
};

// Brings a page of the sheet forward as a person clicks its tab.
QWidget* showPage(QDialog* sheet, const char* name) {
    auto* page = child<QWidget>(sheet, name);
    if (page) sheet->findChild<QTabWidget*>()->setCurrentWidget(page);
    return page;
}

// Replaces what a box holds by typing over it.
void typeOver(QLineEdit* edit, const char* text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

class ExpanderPages : public ::testing::Test {
protected:
    void SetUp() override {
        state.newSystem();
        state.settings.Flags = kDefaultSettingsFlags;
        test::setDynamic(model(), false);
        ExpanderHeaderBits::Present::assign(model().Expanders[0].ExpanderHeader, 1);
        InitExpanderRecord(model(), 1, state.random, state.settings.Flags);
        ExpanderHeaderBits::Address::assign(model().Expanders[1].ExpanderHeader, 0x100);
        ExpanderHeaderBits::Present::assign(model().Expanders[1].ExpanderHeader, 1);
        setSaved(model(), true);
        for (auto& e : model().Expanders) ExpanderStateBits::Changed::assign(e.ExpanderState, 0);
        tab = std::make_unique<CConfig>(state, mainWindow);
        tab->FillTree();
    }
    SystemModel& model() { return state.model(); }
    const std::uint8_t* bytes() { return reinterpret_cast<const std::uint8_t*>(&model()); }

    VirtualClock clock;
    test::ScriptedMessages messages;
    AppState state{clock, messages};
    NullMainWindow mainWindow;
    std::unique_ptr<CConfig> tab;
};

// Partition 4 of expander 1 as the test of the bytes edits it.
void editPartition4(QWidget* page) {
    child<QListWidget>(page, "1006")->setCurrentRow(3);
    EXPECT_EQ(child<QWidget>(page, "1108")->property("title").toString(), "Local partition properties 4");
    child<QCheckBox>(page, "1020")->click();
    child<QCheckBox>(page, "1018")->click();
    child<QComboBox>(page, "1024")->setCurrentIndex(5);
    child<QComboBox>(page, "1025")->setCurrentIndex(2);
    child<QComboBox>(page, "1026")->setCurrentIndex(15);
    EXPECT_EQ(child<QComboBox>(page, "1024")->currentText(), "5");
    EXPECT_EQ(child<QComboBox>(page, "1025")->currentText(), "32 sec");
    EXPECT_EQ(child<QComboBox>(page, "1026")->currentText(), "240 sec");
    auto* rearm = child<QLineEdit>(page, "1001");
    EXPECT_FALSE(rearm->isEnabled());
    child<QCheckBox>(page, "1028")->click();
    typeOver(rearm, "200");
    child<QCheckBox>(page, "1031")->click();
    EXPECT_EQ(child<QLineEdit>(page, "1003")->text(), "120");
}

TEST_F(ExpanderPages, PartitionEditsReachTheModelOnOk) {
    test::DialogScript script;
    script.then([](QDialog* d) {
        editPartition4(showPage(d, "dialog153"));
        child<QPushButton>(d, "IDOK")->click();
    });
    EXPECT_EQ(tab->ExpanderProperties(0x100), 1);
    const std::uint8_t expected[8] = {0x82, 0x20, 0x00, 0x14, 0xF2, 0x02, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(bytes() + 3652, expected, 8));
    EXPECT_EQ(bytes()[74024], 0x08);
    EXPECT_EQ(bytes()[74073], 200);
    EXPECT_EQ(bytes()[360171], 120);
    // The partition left global partition 1: the CN is marked too.
    EXPECT_TRUE(ExpanderStateBits::Changed::test(model().Expanders[1].ExpanderState));
    EXPECT_TRUE(ExpanderStateBits::Changed::test(model().Expanders[0].ExpanderState));
    EXPECT_FALSE(isSaved(model()));

    // Reopened, the page shows what was stored; switching the reset off stores 0.
    script.then([](QDialog* d) {
        QWidget* page = showPage(d, "dialog153");
        child<QListWidget>(page, "1006")->setCurrentRow(3);
        EXPECT_TRUE(child<QCheckBox>(page, "1020")->isChecked());
        EXPECT_EQ(child<QLineEdit>(page, "1001")->text(), "200");
        child<QCheckBox>(page, "1031")->click();
        EXPECT_EQ(child<QLineEdit>(page, "1003")->text(), "0");
        EXPECT_FALSE(child<QLineEdit>(page, "1003")->isEnabled());
        child<QPushButton>(d, "IDOK")->click();
    });
    EXPECT_EQ(tab->ExpanderProperties(0x100), 1);
    EXPECT_EQ(bytes()[360171], 0);
}

TEST_F(ExpanderPages, CancelLeavesTheModelByteIdentical) {
    const auto before = std::make_unique<SystemModel>(model());
    test::DialogScript script;
    script.then([](QDialog* d) {
        editPartition4(showPage(d, "dialog153"));
        child<QPushButton>(d, "IDCANCEL")->click();
    });
    EXPECT_EQ(tab->ExpanderProperties(0x100), 0);
    EXPECT_EQ(0, std::memcmp(before.get(), &model(), sizeof(SystemModel)));
}

TEST_F(ExpanderPages, RefusedFireWarningAndAnUnchangedGlobalPartitionMarkOnlyTheExpander) {
    test::DialogScript script;
    script.then([this](QDialog* d) {
        QWidget* page = showPage(d, "dialog153");
        auto* warning = child<QCheckBox>(page, "1044");
        warning->click();
        EXPECT_FALSE(warning->isChecked());
        EXPECT_EQ(messages.shown().size(), 1u);
        child<QCheckBox>(page, "1030")->click();
        auto* rearm = child<QLineEdit>(page, "1001");
        child<QCheckBox>(page, "1028")->click();
        typeOver(rearm, "300");
        child<QPushButton>(d, "IDOK")->click();  // refused: 300 does not fit
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(messages.shown().back().text, "Please enter an integer between 0 and 255.");
        typeOver(rearm, "30");
        child<QPushButton>(d, "IDOK")->click();
    });
    EXPECT_EQ(tab->ExpanderProperties(0x100), 1);
    EXPECT_EQ(model().Expanders[1].Partitions[0].Word1, 1u << 9 | 1u << 10);
    EXPECT_EQ(model().AutoRearmTime[1][0], 30);
    EXPECT_TRUE(ExpanderStateBits::Changed::test(model().Expanders[1].ExpanderState));
    EXPECT_FALSE(ExpanderStateBits::Changed::test(model().Expanders[0].ExpanderState));
}

TEST_F(ExpanderPages, TmefPartitionsPage) {
    ExpanderHeaderBits::ExpanderType::assign(model().Expanders[1].ExpanderHeader, 1);
    test::DialogScript script;
    script.then([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Properties of expander TMEF 1");
        QWidget* page = showPage(d, "dialog163");
        child<QComboBox>(page, "1014")->setCurrentIndex(6);
        child<QCheckBox>(page, "1044")->click();
        auto* global = child<QComboBox>(page, "1015");
        EXPECT_EQ(global->currentText(), "1");
        global->setCurrentIndex(0);
        EXPECT_EQ(global->itemText(0), "no");
        child<QComboBox>(page, "1014")->setCurrentIndex(0);
        EXPECT_FALSE(child<QCheckBox>(page, "1044")->isChecked());
        child<QPushButton>(d, "IDOK")->click();
    });
    EXPECT_EQ(tab->ExpanderProperties(0x100), 1);
    EXPECT_EQ(model().Expanders[1].Partitions[6].Word1 & 0x100u, 0x100u);
    EXPECT_EQ(PartitionBits::GlobalPartition::get(model().Expanders[1].Partitions[6].Word0), 0u);
    EXPECT_TRUE(messages.shown().empty());
}

}  // namespace
}  // namespace vessari
