// The history view on the real window: overview and detail drawings, the switch between them, the clear
// button and clearing the logs of the ticked channels only.
#include <QCheckBox>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QTimer>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <fstream>

#include "core/ui/qt_message_service.h"
#include "tests/support/person_input.h"
#include "tests/utilities/analyzer/form_fixture.h"
#include "utilities/analyzer/channel_logs.h"
#include "utilities/analyzer/history_reader.h"
#include "utilities/analyzer/ui/history_view.h"

namespace vessari {
namespace {

// Runs the real window on the fixture's log directory. writeLog puts one channel's raw levels in
// the log file that window reads, and enter sets the language base and the ticks, builds the
// window and presses Button1 to open the history view.
class HistoryViewTest : public test::FormTest {
protected:
    void writeLog(int channel, const std::vector<int>& levels) {
        std::ofstream out(logPath(logs.path(), channel), std::ios::binary);
        const auto h = logHeader(static_cast<std::uint32_t>(levels.size()));
        out.write(reinterpret_cast<const char*>(h.data()), h.size());
        for (int level : levels) out.put(static_cast<char>(logByte(static_cast<std::uint8_t>(level))));
    }

    // Bit n-1 of chanel1 ticks channel n: 0x01 is channel 1, and 0x03 is channels 1 and 2, as the
    // clearing test shows. Base 500 gives English titles and 0 gives Russian.
    std::unique_ptr<TForm1> enter(std::uint32_t chanel1, int base = 500) {
        store("Lng", base);
        store("Chanel1", chanel1);
        auto form = makeForm();
        test::clickButton(find<QPushButton>(*form, "Button1"));
        return form;
    }
};

std::vector<int> risingBlock() {
    std::vector<int> levels;
    for (int i = 0; i < 512; ++i) levels.push_back(3 + i * 37 / 511);
    return levels;
}

TEST_F(HistoryViewTest, EnteringDrawsTheOverviewAndTheDetailOfTheTickedChannels) {
    writeLog(1, risingBlock());
    auto form = enter(0x01);
    AnalyzerChart& chart = form->chart();
    // Series 13 is channel 1's overview and series 0 its detail. The single 512-sample block
    // yields its maximum (0, 40) and its minimum (256, 3).
    const auto& overview = chart.rawPoints(13);
    ASSERT_EQ(overview.size(), 2u);
    EXPECT_EQ(overview[0], QPointF(0, 40));
    EXPECT_EQ(overview[1], QPointF(256, 3));
    EXPECT_TRUE(chart.legendShown(0));
    EXPECT_TRUE(chart.legendShown(13));
    // While the view is open the worker is paused, the live controls are hidden, and the scroll
    // bar and clear button take their place.
    EXPECT_TRUE(form->worker()->paused());
    EXPECT_FALSE(find<QGroupBox>(*form, "GroupBox2")->isVisible());
    EXPECT_TRUE(find<QScrollBar>(*form, "ScrollBar1")->isVisible());
    EXPECT_TRUE(find<QPushButton>(*form, "Button3")->isEnabled());
    EXPECT_EQ(chart.bottomAxis()->titleText().toStdString(), "Samples");
    // The detail of the first 1000 samples, one value per sample.
    EXPECT_EQ(chart.rawPoints(0).size(), 512u);
    EXPECT_EQ(chart.rawPoints(0).back(), QPointF(511, 40));
}

TEST_F(HistoryViewTest, SamplesTakenJustBeforeTheViewAreLoggedButNeverDrawnInIt) {
    // Channel 1 is polled on the simulated expander, so live samples are drawn on the chart before
    // the view opens.
    sim.device().withState([](sim::ExpanderState& s) { s.rssi.setFixed(1, 20); });
    writeLog(1, risingBlock());
    store("Lng", 500);
    store("Chanel1", 0xC1);  // channel 1, default code, polling
    store("ComName", QString::fromStdString(simName()));
    auto form = makeForm();
    ASSERT_TRUE(waitUntil([&] { return form->chart().rawPoints(0).size() > 20; }));
    test::clickButton(find<QPushButton>(*form, "Button1"));
    ASSERT_TRUE(waitUntil([&] { return form->worker()->held(); }));
    // A few turns of the window's timer, counted after the window's own handler of each.
    int turns = 0;
    // This is connected after the window's own timer slot, so Qt runs it after that slot; four
    // counts mean four full turns of the window's handler with the view open.
    QObject::connect(form->findChild<QTimer*>("Timer1"), &QTimer::timeout, form.get(), [&turns] { ++turns; });
    ASSERT_TRUE(test::waitUntil([&] { return turns >= 4; }, "four turns of the window's timer"));
    const auto& detail = form->chart().rawPoints(0);
    // The detail holds only the 512 written samples, none of the live ones drawn before entering.
    ASSERT_EQ(detail.size(), 512u);
    EXPECT_EQ(detail.back(), QPointF(511, 40));
}

TEST_F(HistoryViewTest, ASpanOf500000SamplesIsStillDetailAndOneMoreIsTheOverview) {
    writeLog(1, std::vector<int>(2048, 9));
    auto form = enter(0x01);
    AnalyzerChart& chart = form->chart();
    HistoryView& view = *form->findChild<HistoryView*>();
    // tenth is the span divided by 10. A span of 500000 gives 50000, which is still detail on
    // series 0; 500010 gives 50001, which switches to the overview on series 13.
    chart.bottomAxis()->setRange(0, 500000);
    EXPECT_EQ(view.tenth(), 50000);
    EXPECT_TRUE(view.detail());
    EXPECT_TRUE(chart.active(0));
    chart.bottomAxis()->setRange(0, 500010);
    EXPECT_EQ(view.tenth(), 50001);
    EXPECT_FALSE(view.detail());
    EXPECT_TRUE(chart.active(13));
    EXPECT_FALSE(chart.active(0));
}

TEST_F(HistoryViewTest, HeaderOnlyLogsDrawNothingAndCannotBeCleared) {
    auto form = enter(0x03);
    AnalyzerChart& chart = form->chart();
    // No log was written for channels 1 and 2, so every series stays empty and the clear button
    // stays disabled.
    for (int i = 0; i < AnalyzerChart::kSeries; ++i) EXPECT_TRUE(chart.rawPoints(i).empty()) << i;
    EXPECT_FALSE(find<QPushButton>(*form, "Button3")->isEnabled());
}

TEST_F(HistoryViewTest, ClearingDeletesOnlyTheLogsOfTheTickedChannels) {
    for (int n : {1, 2, 3}) writeLog(n, risingBlock());
    auto form = enter(0x03);
    // The scripted answer is set before the click, because the question is asked during it.
    messages.answer(MsgAnswer::Yes);
    test::clickButton(find<QPushButton>(*form, "Button3"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Do you really want to clear the Log-file off?");
    EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(messages.shown()[0].defaultAnswer, MsgAnswer::No);
    // Ticked channels 1 and 2 are cut back to 44 bytes, while unticked channel 3 keeps its 512
    // samples after those 44; the overview is emptied.
    EXPECT_EQ(std::filesystem::file_size(logPath(logs.path(), 1)), 44u);
    EXPECT_EQ(std::filesystem::file_size(logPath(logs.path(), 2)), 44u);
    EXPECT_EQ(std::filesystem::file_size(logPath(logs.path(), 3)), 44u + 512u);
    EXPECT_FALSE(find<QPushButton>(*form, "Button3")->isEnabled());
    EXPECT_TRUE(form->chart().rawPoints(13).empty());
}

TEST_F(HistoryViewTest, NoKeepsTheLogs) {
    writeLog(1, risingBlock());
    auto form = enter(0x01);
    messages.answer(MsgAnswer::No);
    test::clickButton(find<QPushButton>(*form, "Button3"));
    EXPECT_EQ(std::filesystem::file_size(logPath(logs.path(), 1)), 44u + 512u);
}

TEST_F(HistoryViewTest, ReturnInTheRealClearQuestionKeepsTheLogs) {
    QtMessageService boxes;
    // This is set before enter, because makeForm hands messageService to the window when the
    // window is built.
    messageService = &boxes;
    writeLog(1, risingBlock());
    writeLog(2, risingBlock());
    auto form = enter(0x03);
    std::string question;
    // The question is modal, and the click below stays inside its event loop. This zero-delay
    // timer fires there, reads the label and presses Return, which takes the default answer, No.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        question = box->findChild<QLabel*>("qt_msgbox_label")->text().toStdString();
        QTest::keyClick(box, Qt::Key_Return);
    });
    test::clickButton(find<QPushButton>(*form, "Button3"));
    EXPECT_EQ(question, "Do you really want to clear the Log-file off?");
    for (int n : {1, 2}) EXPECT_EQ(std::filesystem::file_size(logPath(logs.path(), n)), 44u + 512u) << n;
    EXPECT_TRUE(find<QPushButton>(*form, "Button3")->isEnabled());
    EXPECT_FALSE(form->chart().rawPoints(13).empty());
}

TEST_F(HistoryViewTest, ZoomButtonsAndKeysMoveTheVisibleSpan) {
    writeLog(1, std::vector<int>(100000, 9));
    auto form = enter(0x01);
    QValueAxis* axis = form->chart().bottomAxis();
    test::clickButton(find<QPushButton>(*form, "BitBtn2"));  // narrow: T = 100
    EXPECT_EQ(axis->min(), 200);
    EXPECT_EQ(axis->max(), 800);
    test::clickButton(find<QPushButton>(*form, "BitBtn1"));  // widen: T = 60
    EXPECT_EQ(axis->min(), 80);
    EXPECT_EQ(axis->max(), 920);
    auto* bar = find<QScrollBar>(*form, "ScrollBar1");
    const int position = bar->value();
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(bar->value(), position + 1);
}

TEST_F(HistoryViewTest, LeavingResumesTheWorkerAndEmptiesTheChart) {
    writeLog(1, risingBlock());
    auto form = enter(0x01);
    // Button2 leaves the view: the worker resumes, the live controls return and every series is
    // emptied.
    test::clickButton(find<QPushButton>(*form, "Button2"));
    EXPECT_FALSE(form->worker()->paused());
    EXPECT_TRUE(find<QGroupBox>(*form, "GroupBox2")->isVisible());
    EXPECT_TRUE(find<QPushButton>(*form, "Button1")->isVisible());
    EXPECT_FALSE(find<QScrollBar>(*form, "ScrollBar1")->isVisible());
    for (int i = 0; i < AnalyzerChart::kSeries; ++i) EXPECT_TRUE(form->chart().rawPoints(i).empty()) << i;
    EXPECT_EQ(form->chart().bottomAxis()->max(), 5 * 1005);
}

}  // namespace
}  // namespace vessari

namespace vessari {
namespace {

TEST_F(HistoryViewTest, TheLegendHoldsBothSeriesOfEveryLoggedChannelEachTitleWhole) {
    // Runs for both language bases, each at the window's size and at its minimum size, where the
    // legend has the least room.
    for (int base : {500, 0}) {
        SCOPED_TRACE(base);
        for (int n = 1; n <= 13; ++n) writeLog(n, risingBlock());
        auto form = enter(0x01, base);
        ASSERT_EQ(form->languageBase(), base);
        AnalyzerChart& chart = form->chart();
        QChartView* view = chart.view();
        const ChartLegend* legend = chart.legend();
        // Maps a scene point through the viewport's offset into the view's own coordinates, the
        // ones that legend->geometry() and view->rect() use.
        const auto inView = [view](QPointF scene) {
            return view->viewport()->mapTo(view, view->mapFromScene(scene));
        };
        for (const QSize size : {form->size(), form->minimumSize()}) {
            SCOPED_TRACE(size.width());
            form->resize(size);
            QApplication::processEvents();
            const QImage image = view->grab().toImage();
            const QRect shown = legend->geometry();
            EXPECT_TRUE(view->rect().contains(shown));
            std::vector<QRect> entries;
            for (int i = 0; i < AnalyzerChart::kSeries; ++i) {
                ASSERT_TRUE(chart.legendShown(i)) << i;
                const QString title = chart.series(i)->name();
                // For example, series 0 and 13 are both titled channel 1, and so is series 6 (6 -
                // 5).
                EXPECT_EQ(title.toStdString(), (base ? "channel " : "канал ") +
                                                   std::to_string(i % 13 < 6 ? i % 13 + 1 : i % 13 - 5));
                const QRect entry = legend->entryRect(i);
                EXPECT_TRUE(legend->rect().contains(entry)) << i;
                // The title's rectangle is at least as wide as its text, so no title is cut short.
                EXPECT_GE(legend->titleRect(i).width(), QFontMetrics(legend->font()).horizontalAdvance(title))
                    << i;
                for (const QRect& other : entries) EXPECT_FALSE(other.intersects(entry)) << i;
                entries.push_back(entry);
                // Painted in its series' colour.
                const QPoint marker = legend->markerRect(i).center() + shown.topLeft();
                EXPECT_EQ(QColor(image.pixel(marker)), chart.series(i)->color()) << i;
            }
            // Nothing of the chart under it: the history title and the plot lie below.
            const QRectF plot = chart.chart()->plotArea();
            EXPECT_GT(inView(plot.topLeft()).y(), shown.bottom());
            for (QGraphicsItem* item : view->scene()->items()) {
                auto* t = dynamic_cast<QGraphicsTextItem*>(item);
                if (!t || !t->isVisible() || t->toPlainText() != chart.chart()->title()) continue;
                EXPECT_GT(inView(t->sceneBoundingRect().topLeft()).y(), shown.bottom());
                // U+2026 is the ellipsis character: the chart's title must not be shortened
                // either.
                EXPECT_FALSE(t->toPlainText().contains(QChar(0x2026)));
            }
        }
    }
}

TEST_F(HistoryViewTest, ClosingTheWindowDuringTheReadOfTheLogsEndsTheReadAfterItsPiece) {
    // Two logs of 40 pieces each, sparse: they take no room.
    for (int n : {1, 2}) {
        // Each header-only log is grown to 40 pieces of zero bytes, so the read lasts long enough
        // to close the window partway through.
        writeLog(n, {});
        std::filesystem::resize_file(logPath(logs.path(), n), kLogHeaderSize + 40 * kOverviewPiece);
    }
    store("Lng", 500);
    store("Chanel1", 0x03);
    auto form = makeForm();
    auto* progress = find<QProgressBar>(*form, "ProgressBar1");
    int pieces = 0;
    // Each non-zero value of the progress bar marks a piece read. The close is queued rather than
    // called, so it reaches the window through its events while the read goes on.
    QObject::connect(progress, &QProgressBar::valueChanged, form.get(), [&](int value) {
        if (value == 0) return;
        // The window is closed while the first log is being read: the close comes through its events.
        if (++pieces == 1) QTimer::singleShot(0, form.get(), [&] { form->close(); });
    });
    test::clickButton(find<QPushButton>(*form, "Button1"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->worker(), nullptr);
    // The stop was seen before the next piece: one piece of the first log read, none of the second.
    EXPECT_LE(pieces, 2);
    // Channel 1's overview holds at most two pieces, at two points per block, and channel 2's
    // overview, series 14, holds nothing.
    EXPECT_LE(form->chart().rawPoints(13).size(), 2 * 2 * kOverviewPiece / kOverviewBlock);
    EXPECT_TRUE(form->chart().rawPoints(14).empty());
    EXPECT_FALSE(find<QPushButton>(*form, "Button2")->isVisible());
}

TEST_F(HistoryViewTest, ARectangleZoomsInAndOneDrawnUpLeftUndoesTheZoom) {
    writeLog(1, std::vector<int>(100000, 9));
    auto form = enter(0x01);
    QWidget* viewport = form->chart().view()->viewport();
    QValueAxis* axis = form->chart().bottomAxis();
    const HistoryView& view = *form->findChild<HistoryView*>();
    const QPoint center = viewport->rect().center();
    // A left-button drag down and to the right draws a zoom rectangle: the span shrinks below
    // 1000, and tenth follows as span / 10.
    QTest::mousePress(viewport, Qt::LeftButton, {}, center - QPoint(60, 60));
    QTest::mouseMove(viewport, center + QPoint(60, 60));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, center + QPoint(60, 60));
    EXPECT_LT(axis->max() - axis->min(), 1000);
    EXPECT_EQ(view.tenth(), std::llround(axis->max() - axis->min()) / 10);
    // The same drag drawn up and to the left undoes the zoom, back to a span of 1000 and a tenth
    // of 100; the test waits for this through the window's events.
    QTest::mousePress(viewport, Qt::LeftButton, {}, center + QPoint(60, 60));
    QTest::mouseMove(viewport, center - QPoint(60, 60));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, center - QPoint(60, 60));
    ASSERT_TRUE(waitUntil([&] { return axis->max() - axis->min() == 1000; }));
    EXPECT_EQ(view.tenth(), 100);
}

TEST_F(HistoryViewTest, DraggingTheChartStaysWithinTheLogs) {
    writeLog(1, std::vector<int>(100000, 9));
    auto form = enter(0x01);
    QWidget* viewport = form->chart().view()->viewport();
    QValueAxis* axis = form->chart().bottomAxis();
    const QPoint from = viewport->rect().center();
    // To the right: the span would start before the first sample.
    QTest::mousePress(viewport, Qt::RightButton, {}, from);
    QTest::mouseMove(viewport, from + QPoint(100, 0));
    QTest::mouseRelease(viewport, Qt::RightButton, {}, from + QPoint(100, 0));
    EXPECT_EQ(axis->min(), 0);
    EXPECT_EQ(axis->max(), 1000);
    // To the left: later samples come into view and are drawn.
    QTest::mousePress(viewport, Qt::RightButton, {}, from);
    QTest::mouseMove(viewport, from - QPoint(200, 0));
    QTest::mouseRelease(viewport, Qt::RightButton, {}, from - QPoint(200, 0));
    EXPECT_GT(axis->min(), 0);
    const HistoryView& view = *form->findChild<HistoryView*>();
    // Panning left draws further samples: drawnEnd reaches at least the new right edge.
    EXPECT_GE(view.drawnEnd(), std::llround(axis->max()));
}

}  // namespace
}  // namespace vessari
