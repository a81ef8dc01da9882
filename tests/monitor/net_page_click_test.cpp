// The Link quality tab's lists: each click on the expander list lists the expander's child devices once,
// whether it changes the selection or falls on the row already selected; the child list's columns in sight.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

#include "monitor/ui/cnet_page.h"
#include "platform/program_dir.h"
#include "platform/virtual_clock.h"
#include "tests/core/ui/null_main_window.h"
#include "tests/editor/test_models.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

class NetPageClicks : public ::testing::Test {
protected:
    NetPageClicks() {
        state.newSystem();
        SystemModel& m = state.model();
        test::setDynamic(m, false);
        test::addExpander(m, 0, 0);
        test::addExpander(m, 5, 0x100);
        test::addDevice(m, 0, 2, 2);
        test::addDevice(m, 5, 3, 2);
        page = std::make_unique<CNetPage>(state, mainWindow, executableDirectory());
        page->resize(900, 600);
        page->show();
        QApplication::processEvents();
        // Every listing of the child devices fills the list anew.
        QObject::connect(devices()->model(), &QAbstractItemModel::rowsInserted, [this] { ++listings; });
    }
    QTableWidget* expanders() { return page->findChild<QTableWidget*>("1078"); }
    QTableWidget* devices() { return page->findChild<QTableWidget*>("1005"); }

    VirtualClock clock;
    test::ScriptedMessages messages;
    AppState state{clock, messages};
    test::NullMainWindow mainWindow;
    std::unique_ptr<CNetPage> page;
    int listings = 0;
};

TEST_F(NetPageClicks, EachClickListsTheChildDevicesOnce) {
    ASSERT_EQ(expanders()->rowCount(), 2);
    test::clickRow(expanders(), 1);
    EXPECT_EQ(listings, 1);
    ASSERT_EQ(devices()->rowCount(), 1);
    EXPECT_EQ(devices()->item(0, 1)->text().toStdString(), "3");
    // Again on the row already selected: listed again, once.
    test::clickRow(expanders(), 1);
    EXPECT_EQ(listings, 2);
    // Another row after the keyboard moved the selection: once as well.
    QTest::keyClick(expanders(), Qt::Key_Up);
    EXPECT_EQ(listings, 3);
    test::clickRow(expanders(), 1);
    EXPECT_EQ(listings, 4);
    EXPECT_EQ(devices()->item(0, 1)->text().toStdString(), "3");
}

TEST_F(NetPageClicks, TheChildListTakesItsOwnWidthsWhereTheyFitAndGivesWayWhereNot) {
    const int own[] = {110, 70, 110, 97, 60, 110, 120};
    QHeaderView* header = devices()->horizontalHeader();
    // Wide enough: each column as wide as given, or as its title where that is wider.
    page->hide();
    page->resize(1600, 600);
    page->show();
    QApplication::processEvents();
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(devices()->columnWidth(c), std::max(own[c], header->sectionSizeHint(c))) << c;
    // At the main window's first size every column and its title stays in sight.
    page->hide();
    page->resize(860, 560);
    page->show();
    QApplication::processEvents();
    EXPECT_LE(header->length(), devices()->viewport()->width());
    for (int c = 0; c < 7; ++c) EXPECT_GE(devices()->columnWidth(c), header->sectionSizeHint(c)) << c;
    EXPECT_EQ(header->sectionViewportPosition(6), header->sectionPosition(6));  // not scrolled
}

}  // namespace
}  // namespace vessari
