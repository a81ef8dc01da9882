// The triggering pages in the child device sheet, through the device list and the real widgets on the
// offscreen platform: what a person clicks and chooses lands in the device's block and record on OK, and
// nothing on Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <cstring>
#include <string>
#include <vector>

#include "tests/editor/child_sheet_fixture.h"
#include "tests/editor/dialog_script.h"
#include "tests/support/person_input.h"

namespace vessari {
namespace {

using test::child;
using test::clickOk;
using test::pick;

class TriggerSheet : public test::ChildSheetFixture {
protected:
    // A device with valid periods ("12 sec" control, "9 min" supervision) on extension block `block`.
    ChildDeviceRecord& addUnit(int slot, int type, int subtype, int block) {
        ChildDeviceRecord& d = test::addDevice(model(), 0, slot, type, subtype);
        d.RadioSettings[0] = 0x04;
        d.RadioSettings[1] = 0x00;
        d.RadioSettings[2] = 0x00;
        d.DeviceOptions = 0;
        d.DeviceBlockByte = static_cast<std::uint8_t>(block);
        DeviceWordBits::SupervisionPeriod::assign(d.DeviceWord, 2);
        DeviceWordBits::Supervision::assign(d.DeviceWord, 1);
        std::memset(model().Expanders[0].ExtBlocks[block].Bytes, 0, sizeof(DeviceExtBlock));
        return d;
    }
};

// The sheet's second page, brought forward as a person clicks its tab.
QWidget* secondPage(QDialog* sheet, const char* dialog) {
    test::clickTab(sheet->findChild<QTabWidget*>(), 1);
    QApplication::processEvents();
    return child<QWidget>(sheet, dialog);
}

// A page brought forward by a click on its tab.
QWidget* clickTab(QDialog* sheet, int index) {
    QTabBar* bar = sheet->findChild<QTabWidget*>()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QApplication::processEvents();
    return sheet->findChild<QTabWidget*>()->currentWidget();
}

// The cell is scrolled into view first, as a person would.
void clickListCell(QTableWidget* list, int row, int column) {
    test::clickCell(list, row, column);
}

void clickListHeader(QTableWidget* list, int column) {
    test::clickHeader(list, column);
}

TEST_F(TriggerSheet, YtR2PartitionCellsClickedLandInItsBlockOnOk) {
    test::addExpander(model(), 4, 4);
    ChildDeviceRecord& d = addUnit(6, 11, 0, 2);
    show();
    test::DialogScript script;
    script.then([](QDialog* sheet) {
        QWidget* page = secondPage(sheet, "dialog233");
        auto* list = child<QTableWidget>(page, "1005");
        ASSERT_EQ(list->rowCount(), 2);
        EXPECT_EQ(list->item(1, 0)->text(), "Ostra 4");
        clickListCell(list, 0, 3);   // partition 3 of the central node
        clickListCell(list, 1, 16);  // partition 16 of expander 4
        clickListHeader(list, 5);    // partition 5 everywhere
        clickListCell(list, 1, 17);  // "Ostra"
        EXPECT_EQ(list->item(1, 16)->text(), "+");
        test::clickButton(child<QCheckBox>(page, "1014"));  // "Fires"
        pick(page, "1027", 2);                    // "5 sec"
        pick(page, "1028", 4);                    // "1 min"
        clickOk(sheet);
    });
    openSheet(6);
    const DeviceExtBlock& block = model().Expanders[0].ExtBlocks[2];
    EXPECT_EQ(block.Bytes[0], 0x14);
    EXPECT_EQ(block.Bytes[8], 0x10);
    EXPECT_EQ(block.Bytes[9], 0x80);
    EXPECT_EQ(block.Bytes[30], 0x10);
    EXPECT_EQ(block.Bytes[1], 0x00);
    EXPECT_EQ(d.DeviceOptions, 0xA0);
    EXPECT_EQ(d.RadioSettings[1], 0x20);
    EXPECT_EQ(d.RadioSettings[2], 0x32);
    EXPECT_TRUE(DeviceWordBits::NotProgrammed::test(d.DeviceWord));
    EXPECT_FALSE(isSaved(model()));
}

TEST_F(TriggerSheet, CalvineMessageChosenInPlaceLandsInItsByteOnOk) {
    ChildDeviceRecord& d = addUnit(8, 13, 0, 5);
    d.RadioSettings[2] = 0x03;  // both supplies not controlled: the General page's bits
    show();
    test::DialogScript script;
    script.then([](QDialog* sheet) {
        QWidget* page = secondPage(sheet, "dialog231");
        auto* list = child<QTableWidget>(page, "1005");
        auto* choice = child<QComboBox>(page, "1022");
        EXPECT_FALSE(choice->isVisible());
        clickListCell(list, 4, 2);  // no message yet: no delay to choose
        EXPECT_FALSE(choice->isVisible());
        clickListCell(list, 4, 1);
        ASSERT_TRUE(choice->isVisible());
        EXPECT_EQ(choice->count(), 4);
        test::choose(choice, 2);  // message "2"
        EXPECT_FALSE(choice->isVisible());
        EXPECT_EQ(list->item(4, 1)->text(), "2");
        clickListCell(list, 4, 2);
        ASSERT_TRUE(choice->isVisible());
        EXPECT_EQ(choice->itemText(3), "10 sec");
        test::choose(choice, 3);
        EXPECT_EQ(list->item(4, 2)->text(), "10 sec");
        // A click on the partition's number or a right click puts the combo away without a change.
        clickListCell(list, 4, 1);
        ASSERT_TRUE(choice->isVisible());
        clickListCell(list, 4, 0);
        EXPECT_FALSE(choice->isVisible());
        clickListCell(list, 6, 1);
        emit list->customContextMenuRequested({5, 5});
        EXPECT_FALSE(choice->isVisible());
        EXPECT_EQ(list->item(6, 1)->text(), "-");
        auto* limits = child<QComboBox>(page, "1028");
        EXPECT_EQ(limits->count(), 8);
        pick(page, "1028", 6);                    // "2 times"
        test::clickButton(child<QCheckBox>(page, "1013"));  // "Alarms"
        clickOk(sheet);
    });
    openSheet(8);
    const DeviceExtBlock& block = model().Expanders[0].ExtBlocks[5];
    EXPECT_EQ(block.Bytes[4], 0x0E);
    for (int i = 0; i < 32; ++i) {
        if (i != 4) {
            EXPECT_EQ(block.Bytes[i], 0) << i;
        }
    }
    EXPECT_EQ(d.RadioSettings[1] & 0x20, 0);
    EXPECT_EQ(d.RadioSettings[2], 0x0B);
    EXPECT_EQ(d.DeviceOptions, 0x40);
}

TEST_F(TriggerSheet, CancelLeavesRecordAndBlock) {
    ChildDeviceRecord& d = addUnit(3, 6, 0, 1);
    model().Expanders[0].ExtBlocks[1].Bytes[0] = 0x21;
    const ChildDeviceRecord recordBefore = d;
    const DeviceExtBlock blockBefore = model().Expanders[0].ExtBlocks[1];
    setSaved(model(), true);
    show();
    test::DialogScript script;
    script.then([](QDialog* sheet) {
        QWidget* page = secondPage(sheet, "dialog198");
        auto* list = child<QTableWidget>(page, "1005");
        clickListCell(list, 0, 0);
        clickListHeader(list, 2);
        pick(page, "1022", 3);  // relay type "meander"
        pick(page, "1028", 1);
        test::clickButton(child<QCheckBox>(page, "1018"));
        test::clickButton(child<QPushButton>(sheet, "IDCANCEL"));
    });
    openSheet(3);
    EXPECT_EQ(std::memcmp(&d, &recordBefore, sizeof d), 0);
    EXPECT_EQ(std::memcmp(&model().Expanders[0].ExtBlocks[1], &blockBefore, sizeof blockBefore), 0);
    EXPECT_TRUE(isSaved(model()));
}

TEST_F(TriggerSheet, VintorFirstTimeLimitFollowsItsSupplyEachTimeTheSecondPageIsShown) {
    ChildDeviceRecord& d = addUnit(11, 13, 4, 7);
    show();
    test::DialogScript script;
    script.then([](QDialog* sheet) {
        QWidget* page = secondPage(sheet, "dialog231");
        auto* limits = child<QComboBox>(page, "1028");
        EXPECT_EQ(limits->itemText(0), "1 hour");
        EXPECT_EQ(limits->count(), 5);
        EXPECT_EQ(child<QTableWidget>(page, "1005")->horizontalHeaderItem(1)->text(), "Announcing");
        test::clickTab(sheet->findChild<QTabWidget*>(), 0);
        test::clickButton(child<QRadioButton>(child<QWidget>(sheet, "dialog262"), "1037"));  // "External (=9..27 V)"
        page = secondPage(sheet, "dialog231");
        EXPECT_EQ(limits->itemText(0), "No");
        EXPECT_EQ(limits->currentIndex(), 0);
        clickOk(sheet);
    });
    openSheet(11);
    EXPECT_EQ(d.RadioSettings[1], 0x04);
    EXPECT_EQ(d.RadioSettings[2], 0x00);
}

// The Morrit-R's period combo starts at "12 sec" (stored 1): its "1 min" is stored 3 and, like every
// other device's, needs "9 min" supervision. Its "Green" reached by the header is saved as 3.
TEST_F(TriggerSheet, MorritPeriodRuleAndGreenByTheHeader) {
    ChildDeviceRecord& d = addUnit(12, 13, 3, 4);
    show();
    test::DialogScript script;
    script
        .then([](QDialog* sheet) {
            pick(sheet, "1014", 2);  // "1 min"
            pick(sheet, "1015", 1);  // "3 min"
            clickOk(sheet);
        })
        .then([](QDialog* sheet) {
            EXPECT_EQ(child<QComboBox>(sheet, "1014")->currentText(), "12 sec");
            pick(sheet, "1014", 2);
            QWidget* page = secondPage(sheet, "dialog231");
            auto* list = child<QTableWidget>(page, "1005");
            clickListHeader(list, 1);
            clickListHeader(list, 1);
            EXPECT_EQ(list->item(15, 1)->text(), "Green");
            clickOk(sheet);
        });
    openSheet(12);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Device supervision period should be more as minimum\ntwo periods of "
                                       "control signals transmitting !"});
    EXPECT_EQ((d.RadioSettings[0] >> 2) & 3, 3);
    EXPECT_EQ(DeviceWordBits::SupervisionPeriod::get(d.DeviceWord), 2u);
    const DeviceExtBlock& block = model().Expanders[0].ExtBlocks[4];
    for (int i = 0; i < 16; ++i) EXPECT_EQ(block.Bytes[i], 0x03) << i;
}

// Subtypes 5-7 of type 13 are voice sounders of no name: the Calvine-R page and the message page, whose
// only option is "-".
TEST_F(TriggerSheet, UnnamedVoiceSounderSubtypesGetBothPages) {
    for (int subtype : {5, 6, 7}) {
        ChildDeviceRecord& d = addUnit(9, 13, subtype, 3);
        show();
        test::DialogScript script;
        script.then([subtype](QDialog* sheet) {
            auto* tabs = sheet->findChild<QTabWidget*>();
            ASSERT_EQ(tabs->count(), 2) << subtype;
            EXPECT_EQ(tabs->widget(0)->objectName().toStdString(), "dialog230");
            QTest::mouseClick(child<QCheckBox>(sheet, "1020"),
                              Qt::LeftButton);  // "Indicate battery discharge"
            QWidget* page = clickTab(sheet, 1);
            EXPECT_EQ(page->objectName().toStdString(), "dialog231");
            auto* list = child<QTableWidget>(page, "1005");
            clickListCell(list, 0, 1);
            auto* choice = child<QComboBox>(page, "1022");
            ASSERT_TRUE(choice->isVisible());
            ASSERT_EQ(choice->count(), 1);
            EXPECT_EQ(choice->itemText(0), "-");
            test::clickButton(child<QPushButton>(sheet, "IDOK"));
        });
        openSheet(9);
        EXPECT_EQ(d.RadioSettings[0], 0x06) << subtype;
    }
}

// A Morrit-R's stored control period index 0 has no item of its own (it loads as "12 sec"): Cancel must
// leave it, and the record, the marks and the saved state as they were.
TEST_F(TriggerSheet, CancelLeavesAMorritPeriodIndexZero) {
    ChildDeviceRecord& d = addUnit(12, 13, 3, 4);
    d.RadioSettings[0] = 0x00;
    DeviceWordBits::NotProgrammed::assign(d.DeviceWord, 0);
    DeviceWordBits::RadioPending::assign(d.DeviceWord, 0);
    setSaved(model(), true);
    const ChildDeviceRecord before = d;
    show();
    test::DialogScript script;
    script.then([](QDialog* sheet) {
        EXPECT_EQ(child<QComboBox>(sheet, "1014")->currentText(), "12 sec");
        test::clickButton(child<QPushButton>(sheet, "IDCANCEL"));
    });
    openSheet(12);
    EXPECT_EQ(std::memcmp(&d, &before, sizeof d), 0);
    EXPECT_EQ(d.RadioSettings[0], 0x00);
    EXPECT_FALSE(DeviceWordBits::NotProgrammed::test(d.DeviceWord));
    EXPECT_TRUE(isSaved(model()));
    EXPECT_TRUE(messages.texts().empty());
}

}  // namespace
}  // namespace vessari
