// The System service tab offscreen: its lists and analog cells with their ages, timer 5, and the export of
// the analog values through the expander list's menu and the save dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include <fstream>
#include <iterator>

#include "monitor/ui/cservice_page.h"
#include "platform/virtual_clock.h"
#include "tests/core/ui/null_main_window.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/test_models.h"
#include "tests/support/file_contents.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

class ServiceTab : public ::testing::Test {
protected:
    ServiceTab() {
        state.newSystem();
        SystemModel& m = state.model();
        std::memset(&m, 0, sizeof m);
        m.SystemCode = 0x2A;
        test::setDynamic(m, false);
        test::addExpander(m, 0, 0);
        m.ExpanderIdentity[0] = 0x58;
        test::addDevice(m, 0, 1, 2, 1);  // a fire detector
        test::setComment(m, 0, 1, "Hall");
        test::addDevice(m, 0, 40, 2, 1);  // never exported
        analog(1, 0, 100, 64);
        exportTime.tm_year = 126;
        exportTime.tm_mon = 11;
        exportTime.tm_mday = 4;
        exportTime.tm_hour = 9;
        exportTime.tm_min = 5;
        exportTime.tm_sec = 3;
        state.programDir = dir.dir();
        page = std::make_unique<CServicePage>(state, mainWindow);
        page->setLocalTimeSource([this] { return exportTime; });
        page->resize(900, 600);
        page->show();
    }
    // The entry of slot `a` of the CN, its values 7 s (smoke), 8 s (temperature) and 9 s (contamination) old.
    void analog(int a, int smoke, int raw, int contamination) {
        std::lock_guard lock(state.monitor.mutex);
        MonitorState& s = state.monitor;
        const std::uint32_t now = clock.tickCount();
        s.AnalogSmoke[0][a % 32] = static_cast<std::uint8_t>(smoke);
        s.AnalogTemperature[0][a % 32] = static_cast<std::uint8_t>(raw);
        s.ContaminationLevel[0][a % 32] = static_cast<std::uint8_t>(contamination);
        s.AnalogTimes[0][a % 32][0] = now - 7000;
        s.AnalogTimes[0][a % 32][1] = now - 8000;
        s.AnalogTimes[0][a % 32][2] = now - 9000;
    }
    QTableWidget* list(const char* id) { return page->findChild<QTableWidget*>(id); }
    QString cell(const char* id, int row, int column) {
        const QTableWidgetItem* item = list(id)->item(row, column);
        return item ? item->text() : QString();
    }
    void clickExpander(int row) { test::clickCell(list("1118"), row); }
    // "Export analog data to a text file" from the expander list's context menu.
    void exportFromMenu() {
        QTableWidget* expanders = list("1118");
        test::onNextMenu([](QMenu* menu) {
            EXPECT_EQ(test::menuEntries(menu), std::vector<std::string>{"cmd256"});
            test::choose(menu, 256);
        });
        const QPoint pos(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, expanders->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(expanders->viewport(), &event);
        QApplication::processEvents();
    }
    // A save dialog step: the dialog opens in the program directory with the default name, which is taken
    // as it stands after `beforeOk`.
    static test::DialogScript::Step acceptDefaultName(std::function<void()> beforeOk = {}) {
        return [beforeOk](QDialog* d) {
            auto* files = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(files, nullptr);
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), "System 2A (04 Dec 26)");
            if (beforeOk) beforeOk();
            QTest::keyClick(name, Qt::Key_Return);
            if (d->isVisible()) {
                ADD_FAILURE() << "the dialog did not take the name";
                d->reject();
            }
        };
    }
    std::filesystem::path exported() const { return dir.path() / "System 2A (04 Dec 26).txt"; }

    VirtualClock clock;
    test::ScriptedMessages messages;
    AppState state{clock, messages};
    test::NullMainWindow mainWindow;
    std::tm exportTime{};
    test::TempDir dir;
    std::unique_ptr<CServicePage> page;
};

TEST_F(ServiceTab, AFireDetectorShowsItsAnalogValuesWithTheirAges) {
    ASSERT_EQ(list("1118")->rowCount(), 1);
    EXPECT_EQ(cell("1118", 0, 0), "CNTMEK 0, v8");
    EXPECT_EQ(list("1119")->rowCount(), 0);  // no expander selected yet
    clickExpander(0);
    ASSERT_EQ(list("1119")->rowCount(), 2);
    EXPECT_EQ(list("1119")->horizontalHeaderItem(4)->text(), "Contamination");
    // At 900 pixels the columns give way to fit the list, none narrower than its title.
    EXPECT_LE(list("1119")->horizontalHeader()->length(), list("1119")->viewport()->width());
    EXPECT_GE(list("1119")->columnWidth(5), list("1119")->horizontalHeader()->sectionSizeHint(5));
    EXPECT_EQ(cell("1119", 0, 0), "Pelmis-KHR");
    EXPECT_EQ(cell("1119", 0, 1), "1");
    EXPECT_EQ(cell("1119", 0, 2), "");
    EXPECT_EQ(cell("1119", 0, 3), "30.0 °C (100)  / 8''");
    EXPECT_EQ(cell("1119", 0, 4), "64 (50%)  / 9''");
    EXPECT_EQ(cell("1119", 0, 5), "Hall");
    // Address 40 shares the entry of address 8, which holds nothing.
    EXPECT_EQ(cell("1119", 1, 1), "40");
    EXPECT_EQ(cell("1119", 1, 3), "");
}

// The columns grow with their texts (an age of a minute takes more room); a cell whose column a person has
// narrowed below its text shows the whole of it in a tip under the pointer, and a cell that shows its whole
// text has none.
TEST_F(ServiceTab, ACutCellShowsItsWholeTextInATip) {
    clock.advance(71000);
    clickExpander(0);
    QTableWidget* devices = list("1119");
    const QString temperature = cell("1119", 0, 3);
    const QAbstractItemView* view = devices;
    EXPECT_GE(devices->columnWidth(3), view->sizeHintForColumn(3)) << "the age cut";
    EXPECT_LE(devices->horizontalHeader()->length(), devices->viewport()->width());
    // The person drags the right edge of the "Temperature" title to the left.
    QHeaderView* header = devices->horizontalHeader();
    const int edge = header->sectionViewportPosition(3) + header->sectionSize(3) - 1;
    const int y = header->height() / 2;
    const auto mouse = [header](QEvent::Type type, int x, int y, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(x, y), header->mapToGlobal(QPointF(x, y)), Qt::LeftButton, held, {});
        QApplication::sendEvent(header->viewport(), &event);
    };
    mouse(QEvent::MouseButtonPress, edge, y, Qt::LeftButton);
    mouse(QEvent::MouseMove, edge - 60, y, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, edge - 60, y, Qt::NoButton);
    ASSERT_GT(devices->fontMetrics().horizontalAdvance(temperature), devices->columnWidth(3)) << "not cut";
    const auto hover = [&](int column) {
        const QPoint at = devices->visualRect(devices->model()->index(0, column)).center();
        QHelpEvent tip(QEvent::ToolTip, at, devices->viewport()->mapToGlobal(at));
        QApplication::sendEvent(devices->viewport(), &tip);
    };
    hover(1);
    EXPECT_FALSE(QToolTip::isVisible());
    hover(3);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), temperature);
}

TEST_F(ServiceTab, TimerFiveRefreshesOnlyWhileThePageIsVisible) {
    clickExpander(0);
    analog(1, 12, 100, 0);
    clock.advance(65'000);
    page->OnTimer();
    EXPECT_EQ(cell("1119", 0, 2), "12  / 1'12''");
    EXPECT_EQ(cell("1119", 0, 4), "0  / 1'14''");
    test::clickCell(list("1119"), 1);

    page->hide();
    analog(1, 30, 100, 0);
    clock.advance(1000);
    page->OnTimer();
    EXPECT_EQ(cell("1119", 0, 2), "12  / 1'12''");
    // Shown again, the lists are rebuilt and the values read; the selected rows stay.
    page->show();
    EXPECT_EQ(cell("1119", 0, 2), "30  / 8''");
    EXPECT_EQ(list("1118")->currentRow(), 0);
    EXPECT_EQ(list("1119")->currentRow(), 1);
}

TEST_F(ServiceTab, ExportThroughTheMenuWritesTheFileByteForByte) {
    analog(1, 12, 100, 64);
    test::DialogScript script;
    script.then(acceptDefaultName());
    exportFromMenu();
    std::string header = "\nN \tDevice          \t\tSmoke\t\tTemp        \t\tContamination\t\tComments";
    header.append(24, ' ');
    EXPECT_EQ(test::readFileText(exported()),
              "Date and time: 04/12/2026 09:05:03\n"
              "System Code: 2A\n"
              "Ostra 0 " +
                  header + "\n1 \tPelmis-KHR      \t\t12  \t\t100(30.0°C) \t\t50.0%\t\tHall" +
                  std::string(28, ' ') + "\n\n");
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(ServiceTab, ACancelledExportIsSilentAndAFailedOneIsReported) {
    test::DialogScript script;
    script.then([](QDialog* d) { d->reject(); });
    exportFromMenu();
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    // The folder goes away while the dialog is open: the export cannot be created.
    const std::filesystem::path gone = dir.path() / "gone";
    std::filesystem::create_directory(gone);
    state.programDir = gone / "";
    script.then(acceptDefaultName([gone] { std::filesystem::remove_all(gone); }));
    exportFromMenu();
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], std::strerror(ENOENT));
    EXPECT_FALSE(std::filesystem::exists(gone));
}

}  // namespace
}  // namespace vessari
