// The history view: entering and leaving, the two drawings, navigation and clearing.
#include "utilities/analyzer/ui/history_view.h"

#include <QApplication>
#include <QKeyEvent>

#include <cmath>

#include "utilities/analyzer/analyzer_strings.h"
#include "utilities/analyzer/history_reader.h"
#include "utilities/analyzer/ui/tform1.h"

namespace vessari {
namespace {

using namespace wavrek_text;

// m_tenth is a tenth of the visible span in samples, so spans up to 500000 samples are read in
// detail from the logs and wider ones show the overview series.
constexpr std::int64_t kDetailLimit = 50000;  // T up to this draws the detail

// Keeps the points' order, taking x as x and value as y.
std::vector<QPointF> toPoints(const std::vector<HistoryPoint>& points) {
    std::vector<QPointF> out;
    out.reserve(points.size());
    for (const HistoryPoint& p : points) out.emplace_back(p.x, p.value);
    return out;
}

}  // namespace

// This class's own changes set m_adjusting, so the scrollbar and axis handlers react only to the
// user's moves; the axis handler also waits until the view is shown. The key filter is
// application-wide.
HistoryView::HistoryView(TForm1& form) : QObject(&form), m_form(form) {
    QObject::connect(form.Button1, &QPushButton::clicked, this, [this] { enter(); });
    QObject::connect(form.Button2, &QPushButton::clicked, this, [this] { leave(); });
    QObject::connect(form.Button3, &QPushButton::clicked, this, [this] { clearLogs(); });
    QObject::connect(form.BitBtn1, &QPushButton::clicked, this, [this] { widen(); });
    QObject::connect(form.BitBtn2, &QPushButton::clicked, this, [this] { narrow(); });
    QObject::connect(form.ScrollBar1, &QScrollBar::valueChanged, this, [this](int p) {
        if (!m_adjusting) ScrollBar1Change(p);
    });
    QObject::connect(form.chart().bottomAxis(), &QValueAxis::rangeChanged, this, [this] {
        if (m_shown && !m_adjusting) Chart1Zoom();
    });
    qApp->installEventFilter(this);
}

// n counts from 1; the result is 1 when channel n's box is ticked and 0 otherwise.
std::int64_t HistoryView::ticked(int n) const {
    return m_form.m_channelBoxes[static_cast<std::size_t>(n - 1)]->isChecked();
}

void HistoryView::enter() {
    TForm1& f = m_form;
    AnalyzerChart& chart = f.chart();
    chart.undoZoom();
    f.Button1->hide();
    // The worker is held between two exchanges while the history is shown, and leave resumes it.
    if (f.m_worker) f.m_worker->pause();
    if (!f.CheckBox22->isChecked()) f.reportLogResult(f.m_logs.OpenLog(), kLogOpenError);
    f.showLogSwitch(false);
    // The live traces go before the logs are read: the window never shows them under the history title.
    for (int n = 1; n <= kAnalyzerChannels; ++n) {
        chart.clear(n - 1);
        chart.setActive(n - 1, false);
    }
    chart.bottomAxis()->setTitleText(QString::fromStdString(f.text(kSamples)));
    chart.chart()->setTitleBrush(QApplication::palette().text());
    f.ProgressBar1->setValue(0);
    f.ProgressBar1->show();
    f.Label5->hide();
    m_shown = true;
    // Shown as it now stands while the logs are read (the clicks meanwhile wait for the view).
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    readOverviews();
    if (m_reading.stop_requested()) return;  // the window closed meanwhile: nothing more to show

    for (QWidget* w :
         std::initializer_list<QWidget*>{f.BitBtn1, f.BitBtn2, f.ScrollBar1, f.Button3, f.Button2})
        w->show();
    // Clearing is offered only when a ticked channel's log holds more than its header.
    f.Button3->setEnabled(m_largest > static_cast<std::int64_t>(kLogHeaderSize));
    f.ProgressBar1->hide();

    // The first span is 0..1000, set under m_adjusting so it is not taken as a user zoom; its
    // tenth of 100 selects the detail drawing.
    m_start = 0;
    m_adjusting = true;
    chart.setBottomRange(0, 1000);
    m_adjusting = false;
    recomputeTenth();
    updateScrollBar();
    RedrawCrtHistory(true);
}

void HistoryView::readOverviews() {
    TForm1& f = m_form;
    AnalyzerChart& chart = f.chart();
    m_largest = 0;
    // Between two pieces the window takes its events but for the user's input (they wait for the view), so
    // it is painted and can be closed while logs of gigabytes are read.
    const auto progress = [&f](std::uint64_t at, std::uint64_t all) {
        f.ProgressBar1->setValue(static_cast<int>(at * 100 / all));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Stops between channels as soon as the reading is asked to stop.
    for (int n = 1; n <= kAnalyzerChannels && !m_reading.stop_requested(); ++n) {
        const std::uint64_t size = f.m_logs.sizeOf(n);
        if (size <= kLogHeaderSize) continue;
        // Every channel with samples gets its live and history entries in the legend, but only
        // ticked channels count toward m_largest, the extent the navigation covers.
        const int history = n - 1 + AnalyzerChart::kHistoryOffset;
        chart.setLegend(n - 1, true);
        chart.setLegend(history, true);
        if (ticked(n)) m_largest = std::max<std::int64_t>(m_largest, static_cast<std::int64_t>(size));
        chart.clear(history);
        // The overview series is emptied and refilled from the log, and the read can be cancelled
        // through m_reading.
        chart.append(history, toPoints(readOverview(f.m_logs.path(n), progress, m_reading.get_token())));
    }
}

void HistoryView::recomputeTenth() {
    const QValueAxis* axis = m_form.chart().bottomAxis();
    // An axis of 1000..2000 gives a tenth of 100 and an m_start of 1000.
    m_tenth = static_cast<std::int64_t>(std::llround(axis->max() - axis->min())) / 10;
    // A span under ten samples would make every step below divide by nothing.
    if (m_tenth < 1) m_tenth = 1;
    m_start = std::llround(axis->min());
}

void HistoryView::updateScrollBar() {
    QScrollBar* bar = m_form.ScrollBar1;
    // pages counts the tenths in the largest log, and the bar ends at pages − 9: 5000 with a tenth
    // of 100 gives 50 pages and a range of 0..41. Under ten pages the range stays 0..0.
    const std::int64_t pages = m_largest / m_tenth;
    const int end = pages < 10 ? 0 : static_cast<int>(std::min<std::int64_t>(pages - 9, INT32_MAX));
    m_adjusting = true;
    bar->setRange(0, end);
    bar->setValue(static_cast<int>(std::min<std::int64_t>(m_start / m_tenth, end)));
    m_adjusting = false;
}

void HistoryView::RedrawCrtHistory(bool reset) {
    m_form.Button3->setEnabled(m_largest > static_cast<std::int64_t>(kLogHeaderSize));
    if (m_tenth <= kDetailLimit)
        detailDrawing(reset);
    else
        overview();
}

// The detail traces are drawn in the live series' slots, one per ticked channel, with the overview
// series hidden.
void HistoryView::detailDrawing(bool reset) {
    AnalyzerChart& chart = m_form.chart();
    m_detail = true;
    for (int n = 1; n <= kAnalyzerChannels; ++n) {
        chart.setActive(n - 1, ticked(n));
        chart.setActive(n - 1 + AnalyzerChart::kHistoryOffset, false);
    }
    // Reads every step-th sample, about a thousand points per span: a tenth of 100 gives step 1,
    // and a tenth of 50000 gives step 500.
    const int step = static_cast<int>(std::max<std::int64_t>(m_tenth / 100, 1));
    if (reset) m_drawnEnd = 0;
    for (int n = 1; n <= kAnalyzerChannels; ++n) {
        if (!ticked(n)) continue;
        if (reset) chart.clear(n - 1);
        const DetailDrawing d = readDetail(m_form.m_logs.path(n), m_start, step);
        chart.append(n - 1, toPoints(d.points));
        // m_drawnEnd keeps the furthest end read by any channel, which needsRedraw compares with
        // the span.
        m_drawnEnd = std::max(m_drawnEnd, d.end);
    }
}

void HistoryView::overview() {
    AnalyzerChart& chart = m_form.chart();
    m_detail = false;
    if (m_drawnEnd == m_largest) return;
    // Setting m_drawnEnd to m_largest marks the whole log as drawn, so needsRedraw asks nothing
    // more while the span stays within it.
    m_drawnEnd = m_largest;
    for (int n = 1; n <= kAnalyzerChannels; ++n) {
        chart.setActive(n - 1 + AnalyzerChart::kHistoryOffset, ticked(n));
        chart.setActive(n - 1, false);
    }
}

bool HistoryView::needsRedraw() const {
    // With m_start 0, a tenth of 100 and data drawn to 800, 800 < 1000, so a redraw is needed. One
    // is also needed when m_start lies left of the axis.
    return m_drawnEnd < 10 * m_tenth + m_start || m_start < std::llround(m_form.chart().bottomAxis()->min());
}

void HistoryView::ScrollBar1Change(int position) {
    QValueAxis* axis = m_form.chart().bottomAxis();
    // maximum + 9 gives back the page count set by updateScrollBar, so each position moves m_start
    // by m_largest / pages: 5000 over 50 pages at position 10 gives 1000.
    const std::int64_t span = m_form.ScrollBar1->maximum() + 9;
    m_start = span > 0 ? m_largest / span * position : 0;
    const bool redraw = needsRedraw();
    // The redraw reads from the new m_start before the axis moves there. The move keeps the span's
    // width and runs under m_adjusting, so it is not taken as a zoom.
    if (redraw) RedrawCrtHistory(true);
    m_adjusting = true;
    const double width = axis->max() - axis->min();
    axis->setRange(static_cast<double>(m_start), static_cast<double>(m_start) + width);
    m_adjusting = false;
}

void HistoryView::Chart1Zoom() {
    AnalyzerChart& chart = m_form.chart();
    // A user zoom keeps the left span at least 5 levels, and the bottom span at least 50 samples
    // (a tenth of 5).
    if (chart.leftMax() - chart.leftMin() < 5) {
        m_adjusting = true;
        chart.setLeftRange(chart.leftMin(), chart.leftMin() + 5);
        m_adjusting = false;
    }
    recomputeTenth();
    QValueAxis* axis = chart.bottomAxis();
    if (m_tenth < 5) {
        m_tenth = 5;
        m_adjusting = true;
        axis->setMax(axis->min() + 50);
        m_adjusting = false;
    }
    updateScrollBar();
    RedrawCrtHistory(true);
}

void HistoryView::drag(double dx, double dy) {
    m_adjusting = true;
    // The scroll runs under m_adjusting so it is not taken as a zoom; Chart1Scroll then keeps the
    // axes in bounds.
    m_form.chart().chart()->scroll(-dx, dy);
    m_adjusting = false;
    Chart1Scroll();
}

void HistoryView::Chart1Scroll() {
    AnalyzerChart& chart = m_form.chart();
    QValueAxis* axis = chart.bottomAxis();
    m_adjusting = true;
    double low = chart.leftMin();
    double high = chart.leftMax();
    // A level span under 5 is widened to 5, starting 2 below its low end, and the left axis stays
    // within −150..250.
    if (high - low < 5) {
        low -= 2;
        high = low + 5;
    }
    chart.setLeftRange(std::max(low, -150.0), std::min(high, 250.0));
    const double tenSpans = 10.0 * static_cast<double>(m_tenth);
    // The time axis may not start before 0 nor end more than one tenth past the largest log;
    // either way it is reset to a span of ten tenths.
    if (axis->min() < 0) axis->setRange(0, tenSpans);
    const double end = static_cast<double>(m_largest + m_tenth);
    if (axis->max() > end) axis->setRange(end - tenSpans, end);
    m_adjusting = false;
    recomputeTenth();
    updateScrollBar();
    if (needsRedraw()) RedrawCrtHistory(true);
}

void HistoryView::widen(bool fromKeys) {
    // Does nothing for a log under 45, or when the span already reaches the largest log's size.
    if (m_largest < 45 || m_tenth >= m_largest / 10) return;
    QValueAxis* axis = m_form.chart().bottomAxis();
    // Two tenths are added at each side, with the left edge stopping at 0: 1000..2000 with a tenth
    // of 100 becomes 800..2200, a tenth of 140.
    const double min = 2 * m_tenth >= axis->min() ? 0 : axis->min() - 2 * m_tenth;
    m_adjusting = true;
    axis->setRange(min, axis->max() + 2 * m_tenth);
    m_adjusting = false;
    recomputeTenth();
    updateScrollBar();
    // A key press redraws only when the drawn data ends short of the new span; the button always
    // redraws.
    if (!fromKeys || m_drawnEnd < axis->max()) RedrawCrtHistory(true);
}

void HistoryView::narrow(bool fromKeys) {
    // A tenth of 5 (a 50-sample span) is the narrowest.
    if (m_largest < 45 || m_tenth < 5) return;
    QValueAxis* axis = m_form.chart().bottomAxis();
    m_adjusting = true;
    // 1000..2000 becomes 1200..1800, a tenth of 60. Nothing is read again, since the narrower span
    // lies inside what is drawn.
    axis->setRange(axis->min() + 2 * m_tenth, axis->max() - 2 * m_tenth);
    m_adjusting = false;
    recomputeTenth();
    updateScrollBar();
    if (fromKeys) {
        m_adjusting = true;
        m_form.ScrollBar1->setValue(static_cast<int>(m_start / m_tenth));
        m_adjusting = false;
    }
}

// Recomputes m_largest from the ticked channels only.
void HistoryView::channelsChanged() {
    m_largest = 0;
    for (int n = 1; n <= kAnalyzerChannels; ++n) {
        const std::uint64_t size = m_form.m_logs.sizeOf(n);
        if (ticked(n) && size > kLogHeaderSize) m_largest = std::max<std::int64_t>(m_largest, size);
    }
    if (m_largest <= static_cast<std::int64_t>(kLogHeaderSize)) {
        m_form.Button3->setEnabled(false);
        return;
    }
    QValueAxis* axis = m_form.chart().bottomAxis();
    // A span wider than the largest log shrinks: with m_largest 3000 and a tenth of 500, the tenth
    // becomes 300 and the axis max becomes min + 3300.
    if (m_largest / 10 < m_tenth) {
        m_tenth = std::max<std::int64_t>(m_largest / 10, 1);
        m_adjusting = true;
        axis->setMax(axis->min() + 11 * m_tenth);
        m_adjusting = false;
    }
    if (m_largest >= 9 * m_tenth) updateScrollBar();
    RedrawCrtHistory(true);
}

void HistoryView::clearLogs() {
    TForm1& f = m_form;
    // The logs are deleted on Yes: Return answers No.
    const MsgAnswer answer = f.m_options.messages->show(f.text(kClearQuestion), "", MsgIcon::Question,
                                                        MsgButtons::YesNo, MsgAnswer::No);
    if (answer != MsgAnswer::Yes) return;
    // The log is closed before its files are removed, and opened again after.
    f.m_logs.CloseLog();
    for (int n = 1; n <= kAnalyzerChannels; ++n) {
        if (!ticked(n)) continue;
        f.chart().clear(n - 1);
        f.chart().clear(n - 1 + AnalyzerChart::kHistoryOffset);
        std::error_code ec;
        // A false result without an error code means there was no file to remove, which gets its
        // own message.
        if (!std::filesystem::remove(f.m_logs.path(n), ec) || ec)
            f.m_options.messages->show(ec ? ec.message() : std::string("No such file or directory"), "",
                                       MsgIcon::Error);
    }
    f.reportLogResult(f.m_logs.OpenLog(), kLogOpenError);
    m_largest = 0;
    f.Button3->setEnabled(false);
}

void HistoryView::leave() {
    TForm1& f = m_form;
    AnalyzerChart& chart = f.chart();
    f.Button2->hide();
    f.Button3->setEnabled(true);
    f.Button3->hide();
    if (!f.CheckBox22->isChecked()) f.reportLogResult(f.m_logs.CloseLog(), kLogCloseError);
    f.showLogSwitch(true);
    chart.bottomAxis()->setTitleText(QString::fromStdString(f.text(kTimeTitle)));
    chart.chart()->setTitleBrush(Qt::transparent);
    f.Label5->show();
    f.BitBtn1->hide();
    f.BitBtn2->hide();
    m_shown = false;
    chart.undoZoom();
    f.ScrollBar1->hide();
    f.setLiveAxis(f.TrackBar1->value() * 1005, 0);
    chart.clearAll();
    // Only the live series are drawn again. The worker resumes only after the chart is emptied, so
    // its first points land on a clear chart.
    for (int i = 0; i < AnalyzerChart::kSeries; ++i) chart.setActive(i, i < AnalyzerChart::kHistoryOffset);
    if (f.m_worker) f.m_worker->resume();
    f.Button1->show();
}

bool HistoryView::eventFilter(QObject* watched, QEvent* event) {
    // Acts only on key presses for widgets in this window, while the history and its scrollbar are
    // shown; everything else passes on.
    if (!m_shown || event->type() != QEvent::KeyPress || !m_form.ScrollBar1->isVisible()) return false;
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != &m_form) return false;
    QScrollBar* bar = m_form.ScrollBar1;
    switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Minus:
            widen(true);
            return true;
        case Qt::Key_Down:
        case Qt::Key_Plus:
            narrow(true);
            return true;
        case Qt::Key_Left:
            // Left and Right move the bar one position, which reaches ScrollBar1Change through
            // valueChanged. Handled keys return true, so they go no further.
            bar->setValue(std::max(bar->value() - 1, bar->minimum()));
            return true;
        case Qt::Key_Right:
            bar->setValue(std::min(bar->value() + 1, bar->maximum()));
            return true;
        default:
            return false;
    }
}

}  // namespace vessari
