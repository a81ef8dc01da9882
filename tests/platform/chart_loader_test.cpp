// The chart module is loaded from the program's directory when the first chart is made, and only from there.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/program_dir.h"
#include "platform/qt/chart_area.h"
#include "platform/qt/chart_loader.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

TEST(ChartLoader, LoadsTheModuleBesideTheExecutableAndItsChartsMapValuesToPixels) {
    std::vector<std::string> reports;
    ChartLoader charts(executableDirectory(),
                       [&reports](const std::string& text) { reports.push_back(text); });
    std::unique_ptr<ChartArea> chart(charts.newChartArea(nullptr));
    ASSERT_TRUE(charts.available());
    EXPECT_TRUE(reports.empty());

    const int series = chart->addSeries(ChartArea::SeriesKind::Line);
    chart->setPoints(series, {{0, 10}, {5, 20}});
    chart->appendPoint(series, {10, 30});
    chart->removePoint(series, 0);
    EXPECT_EQ(chart->points(series), (QList<QPointF>{{5, 20}, {10, 30}}));
    chart->setAxisRange(Qt::Horizontal, 0, 10);
    chart->setAxisRange(Qt::Vertical, 0, 64);
    chart->resize(400, 300);
    chart->show();
    const QPointF low = chart->pixelOf({0, 0});
    const QPointF high = chart->pixelOf({10, 64});
    EXPECT_LT(low.x(), high.x());
    EXPECT_GT(low.y(), high.y());  // up the screen
    const QPointF back = chart->valueAt(chart->pixelOf({5, 32}).toPoint());
    EXPECT_NEAR(back.x(), 5, 0.2);
    EXPECT_NEAR(back.y(), 32, 0.5);
}

// The link quality tab's level chart is about this small; Qt's default margins left its value axis too
// little height, and its labels showed only as "...".
TEST(ChartLoader, ASmallChartGivesMostOfItsHeightToThePlot) {
    ChartLoader charts(executableDirectory(), [](const std::string&) {});
    std::unique_ptr<ChartArea> chart(charts.newChartArea(nullptr));
    chart->addSeries(ChartArea::SeriesKind::Line);
    chart->setAxisRange(Qt::Vertical, 0, 64);
    chart->setAxisLabelsVisible(Qt::Horizontal, false);
    chart->resize(426, 131);
    chart->show();
    QApplication::processEvents();
    const double plotHeight = chart->pixelOf({0, 0}).y() - chart->pixelOf({0, 64}).y();
    EXPECT_GT(plotHeight, 0.6 * 131) << plotHeight;  // 57 with the default margins
}

TEST(ChartLoader, WithoutTheModuleChartsAreBlankAndTheFailureIsReportedOnce) {
    test::TempDir dir;
    struct Case {
        std::filesystem::path moduleDir;
        std::string reason;
    } cases[] = {{dir.path(), (dir.path() / "libvessari_charts.so").string() + " is missing"},
                 {"bin", "no program directory"},
                 {"", "no program directory"}};
    for (const auto& c : cases) {
        std::vector<std::string> reports;
        ChartLoader charts(c.moduleDir, [&reports](const std::string& text) { reports.push_back(text); });
        testing::internal::CaptureStderr();
        std::unique_ptr<ChartArea> first(charts.newChartArea(nullptr));
        std::unique_ptr<ChartArea> second(charts.newChartArea(nullptr));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(charts.available()) << c.moduleDir;
        ASSERT_EQ(reports.size(), 1u) << c.moduleDir;
        EXPECT_EQ(reports[0].rfind("Charts cannot be shown: ", 0), 0u) << reports[0];
        EXPECT_NE(reports[0].find(c.reason), std::string::npos) << reports[0];
        EXPECT_EQ(said, reports[0] + "\n");
        // A blank chart takes what a page gives it and shows nothing.
        ASSERT_NE(first, nullptr);
        const int series = first->addSeries(ChartArea::SeriesKind::Scatter);
        first->appendPoint(series, {1, 2});
        EXPECT_TRUE(first->points(series).isEmpty());
        EXPECT_FALSE(first->print(nullptr, nullptr));
    }
}

}  // namespace
}  // namespace vessari
