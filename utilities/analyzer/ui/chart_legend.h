// The legend of Wavrek's chart: a colour square and the title of each series shown in it, in rows that wrap
// at the chart's width, so every title stays whole however many of the 26 series are shown.
#pragma once

#include <QChart>
#include <QChartView>
#include <QColor>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <vector>

namespace vessari {

class ChartLegend final : public QWidget {
public:
    // Lies over the top of the view's chart, which keeps the room for it above its title and plot.
    ChartLegend(QChartView* view, QChart* chart, int entries);

    void setTitle(int index, const QString& title);
    void setColour(int index, const QColor& colour);
    // Lays the legend out again at once, so an entry shows as soon as it enters.
    void setShown(int index, bool shown);
    bool shown(int index) const { return m_entries[static_cast<std::size_t>(index)].shown; }

    // The height the legend takes at `width` with `count` entries shown.
    int heightFor(int width, int count) const;
    // The width the legend takes at the chart's `viewWidth`.
    int widthIn(int viewWidth) const;
    // Where entry `index` (its square and whole title) is drawn, in the legend; empty when not shown.
    QRect entryRect(int index) const;
    QRect markerRect(int index) const;
    QRect titleRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QString title;
        QColor colour;
        bool shown = false;
    };

    // Places the legend over the chart and gives the chart the room for it.
    void place();
    int widestCell() const;
    int rowHeight() const;
    int columns(int width) const;
    int shownCount() const;

    QChartView* m_view;
    QChart* m_chart;
    QMargins m_chartMargins;  // the chart's own, below which the legend's room is added
    std::vector<Entry> m_entries;
    int m_cell = 1;  // the width of every entry with the spacing after it
};

}  // namespace vessari
