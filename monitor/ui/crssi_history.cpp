// The link quality history window.
#include "monitor/ui/crssi_history.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPen>

#include "monitor/rssi_history_view.h"
#include "monitor/rssi_log.h"
#include "platform/qt/chart_area.h"
#include "platform/qt/chart_loader.h"

namespace vessari {
namespace {

// The plot is read again from the log every ten seconds, from the moment exec shows the window.
constexpr int kRefreshMs = 10000;
constexpr int kLabelLeft = 70;
constexpr int kLabelTop = 10;
// The x axis counts back from the newest ring entry at 0, so a ring of R entries spans -(R-1) to
// 0; the bands in setScale span the same range.
constexpr double kOldest = -(kRssiRingSize - 1);

// Pairs x[i] with y[i] for each index of x, so y must hold at least as many values as x.
QList<QPointF> pointsOf(const HistorySeries& s) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(s.x.size()));
    for (std::size_t i = 0; i < s.x.size(); ++i) points.append(QPointF(s.x[i], s.y[i]));
    return points;
}

}  // namespace

CRSSIHistory::CRSSIHistory(AppState& state, ChartLoader& charts, int n, int e, int a, QWidget* parent)
    : QDialog(parent), m_state(state), m_n(n), m_e(e), m_a(a) {
    setObjectName("dialog181");
    setWindowTitle("Link quality history");
    m_chart = charts.newChartArea(this);
    m_chart->setObjectName("1091");
    // Only the horizontal range is fixed here; the vertical range changes with the scale in
    // setScale.
    m_chart->setAxisRange(Qt::Horizontal, kOldest, 0);
    // The bands of the evaluation marks 2 to 5 behind the series.
    const QColor bandColours[4] = {QColor(255, 200, 200), QColor(255, 240, 190), QColor(220, 250, 200),
                                   QColor(190, 235, 190)};
    // The band handles are kept so setScale can move each band's edges when the scale flips.
    for (int k = 0; k < 4; ++k) m_bands[k] = m_chart->addBand(bandColours[k]);
    const QColor seriesColours[4] = {Qt::darkGray, Qt::blue, Qt::darkGreen, Qt::magenta};
    for (int k = 0; k < 4; ++k) {
        m_series[k] = m_chart->addSeries(ChartArea::SeriesKind::Line);
        // A thin cosmetic pen: a full ring is thousands of points, and wide lines are stroked slowly.
        QPen pen(seriesColours[k]);
        pen.setWidth(1);
        pen.setCosmetic(true);
        m_chart->setSeriesPen(m_series[k], pen);
    }
    // Presses on the canvas go to eventFilter, which passes them to OnChartClick as canvas
    // coordinates.
    m_chart->canvas()->installEventFilter(this);
    // A child of the canvas, so its pos() is in the same coordinates as the click position tested
    // in OnChartClick.
    m_label = new QLabel(m_chart->canvas());
    m_label->setGeometry(kLabelLeft, kLabelTop, 40, 25);
    // Without this the label would take the press itself, and the canvas filter would never see a
    // click on the label.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setFrameShape(QFrame::Box);
    m_label->setAlignment(Qt::AlignCenter);
    connect(&m_timer, &QTimer::timeout, this, &CRSSIHistory::OnTimer);
    // The chart fills a share of the window (no layout): the window keeps room for the chart's least size.
    const QSize chartLeast = m_chart->minimumSizeHint().expandedTo(QSize(320, 200));
    // The inverse of the 96% and 94% shares in resizeEvent: a least chart of 320×200 gives a
    // window of at least 334×213, and resizeEvent then makes the chart 320×200 again.
    setMinimumSize(chartLeast.width() * 100 / 96 + 1, chartLeast.height() * 100 / 94 + 1);
    resize(800, 500);
}

QList<QPointF> CRSSIHistory::points(int k) const {
    return m_chart->points(m_series[k]);
}

void CRSSIHistory::setScale() {
    m_chart->setAxisRange(Qt::Vertical, HistoryAxisMin(m_dbScale), kHistoryAxisMax);
    m_chart->setAxisTitle(Qt::Vertical, HistoryAxisTitle(m_dbScale));
    m_label->setText(HistoryScaleLabel(m_dbScale));
    const auto bands = HistoryBands(m_dbScale);
    for (int k = 0; k < 4; ++k) {
        // Each band is filled between its end edge and its start edge, across the whole horizontal
        // range.
        m_chart->setBandEdges(m_bands[k], {QPointF(kOldest, bands[k].end), QPointF(0, bands[k].end)},
                              {QPointF(kOldest, bands[k].start), QPointF(0, bands[k].start)});
    }
}

// Opens the log, plots and closes it; a missing file shows `failure` and closes the window.
bool CRSSIHistory::plotFromFile(const char* failure) {
    const RssiLogHandle log =
        OpenRssiLog(RssiLogPath(m_state.programDir, m_state.model(), m_state.settings.Flags));
    if (!log) {
        m_state.messages().show(failure, "Error", MsgIcon::Error);
        m_timer.stop();
        // Only a shown window is rejected; when exec calls this before showing, it returns
        // Rejected itself.
        if (isVisible()) reject();
        return false;
    }
    m_chart->setTitle(QString::fromStdString(HistoryHeader(m_state.model(), m_e, m_a)));
    // The axis and bands are set before the points so they match the scale the plot uses.
    setScale();
    const HistoryPlot plot = PlotRssiHistory(log.get(), m_n, m_e, m_a, m_dbScale);
    for (int k = 0; k < 4; ++k) m_chart->setPoints(m_series[k], pointsOf(plot.series[k]));
    return true;
}

int CRSSIHistory::exec() {
    // Each opening starts on the dB scale, whatever a click chose last time.
    m_dbScale = true;
    if (!plotFromFile("Log-file RSSI for this system wasn't created or was deleted!")) return Rejected;
    // The timer starts only after a first successful plot.
    m_timer.start(kRefreshMs);
    return QDialog::exec();
}

void CRSSIHistory::OnTimer() {
    plotFromFile("Log-file RSSI hasn't been created!");
}

void CRSSIHistory::OnChartClick(const QPoint& pos) {
    const QPoint label = m_label->pos();
    // A hit test against the label's 40×25 box set in the constructor, edges included; a click
    // anywhere else on the chart does nothing.
    if (pos.x() < label.x() || pos.x() > label.x() + 40 || pos.y() < label.y() || pos.y() > label.y() + 25)
        return;
    m_dbScale = !m_dbScale;
    // The plot is redrawn at once on the new scale rather than at the next timer tick.
    plotFromFile("Log-file RSSI hasn't been created!");
}

bool CRSSIHistory::eventFilter(QObject* watched, QEvent* event) {
    if (m_chart && watched == m_chart->canvas() && event->type() == QEvent::MouseButtonPress) {
        OnChartClick(static_cast<QMouseEvent*>(event)->position().toPoint());
        // Every press on the canvas is consumed, so the chart itself never receives a press.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CRSSIHistory::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The chart takes the top-left 96% by 94% of the window; 800×500 gives 768×470.
    if (m_chart) m_chart->setGeometry(0, 0, width() * 96 / 100, height() * 94 / 100);
}

}  // namespace vessari
