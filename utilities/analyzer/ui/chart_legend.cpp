// The chart's legend: a grid of entries over the top of the chart.
#include "utilities/analyzer/ui/chart_legend.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QLegend>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vessari {
namespace {

constexpr int kPad = 4;       // around the entries
constexpr int kGap = 5;       // between a square and its title
constexpr int kSpacing = 14;  // between two entries of a row

}  // namespace

ChartLegend::ChartLegend(QChartView* view, QChart* chart, int entries)
    : QWidget(view),
      m_view(view),
      m_chart(chart),
      m_chartMargins(chart->margins()),
      m_entries(static_cast<std::size_t>(entries)) {
    setObjectName("Chart1Legend");
    // The chart under it takes the clicks and drags (zoom, units) and shows its hint.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(m_chart->legend()->font());
    m_chart->legend()->hide();
    m_view->installEventFilter(this);
    // Room taken or given back above the plot moves the axes with their labels and titles once the chart
    // has laid itself out again; the view is painted whole then, so nothing is left where they were.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] { m_view->viewport()->update(); });
    place();
}

void ChartLegend::setTitle(int index, const QString& title) {
    m_entries[static_cast<std::size_t>(index)].title = title;
    m_cell = widestCell();
    place();
}

void ChartLegend::setColour(int index, const QColor& colour) {
    m_entries[static_cast<std::size_t>(index)].colour = colour;
    update();
}

void ChartLegend::setShown(int index, bool shown) {
    Entry& entry = m_entries[static_cast<std::size_t>(index)];
    if (entry.shown == shown) return;
    entry.shown = shown;
    place();
}

int ChartLegend::shownCount() const {
    return static_cast<int>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.shown; }));
}

int ChartLegend::rowHeight() const {
    return fontMetrics().height() + 4;
}

int ChartLegend::widestCell() const {
    // Every entry's cell is as wide as the widest title: the grid keeps its columns as entries come and go.
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (const Entry& e : m_entries) widest = std::max(widest, metrics.horizontalAdvance(e.title));
    return metrics.ascent() + kGap + widest + kSpacing;
}

int ChartLegend::columns(int width) const {
    return std::max(1, (width - 2 * kPad + kSpacing) / m_cell);
}

int ChartLegend::heightFor(int width, int count) const {
    if (count <= 0) return 0;
    const int cols = columns(width);
    return 2 * kPad + (count + cols - 1) / cols * rowHeight();
}

int ChartLegend::widthIn(int viewWidth) const {
    qreal left = 0, top = 0, right = 0, bottom = 0;
    m_chart->layout()->getContentsMargins(&left, &top, &right, &bottom);
    return std::max(0, viewWidth - 2 * m_view->frameWidth() - static_cast<int>(std::ceil(left + right)));
}

QRect ChartLegend::entryRect(int index) const {
    if (!shown(index)) return {};
    int position = 0;
    for (int i = 0; i < index; ++i) position += m_entries[static_cast<std::size_t>(i)].shown;
    const int count = shownCount();
    const int cols = columns(width());
    const int cell = m_cell;
    // The entries as one block, in the middle of the chart's width.
    const int block = std::min(count, cols) * cell - kSpacing;
    const int left = std::max(kPad, (width() - block) / 2);
    return {left + position % cols * cell, kPad + position / cols * rowHeight(), cell - kSpacing,
            rowHeight()};
}

QRect ChartLegend::markerRect(int index) const {
    const QRect entry = entryRect(index);
    if (entry.isNull()) return {};
    const int side = fontMetrics().ascent();
    return {entry.left(), entry.center().y() - side / 2, side, side};
}

QRect ChartLegend::titleRect(int index) const {
    const QRect entry = entryRect(index);
    if (entry.isNull()) return {};
    const int left = markerRect(index).right() + 1 + kGap;
    return {left, entry.top(), entry.right() + 1 - left, entry.height()};
}

void ChartLegend::place() {
    qreal left = 0, top = 0, right = 0, bottom = 0;
    m_chart->layout()->getContentsMargins(&left, &top, &right, &bottom);
    const QRect port = m_view->viewport()->geometry();
    const int width = widthIn(m_view->width());
    const int height = heightFor(width, shownCount());
    setGeometry(port.left() + static_cast<int>(left), port.top() + static_cast<int>(top), width, height);
    QMargins margins = m_chartMargins;
    margins.setTop(margins.top() + height);
    if (m_chart->margins() != margins) m_chart->setMargins(margins);
    setVisible(height > 0);
    raise();
    update();
}

void ChartLegend::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor text = m_chart->legend()->labelColor();
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
        const Entry& e = m_entries[static_cast<std::size_t>(i)];
        if (!e.shown) continue;
        const QRect marker = markerRect(i);
        painter.fillRect(marker, e.colour);
        // A white or pale square still shows its edge on the white chart.
        painter.setPen(QColor(128, 128, 128));
        painter.drawRect(marker.adjusted(0, 0, -1, -1));
        painter.setPen(text);
        painter.drawText(titleRect(i), Qt::AlignLeft | Qt::AlignVCenter, e.title);
    }
}

bool ChartLegend::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

}  // namespace vessari
