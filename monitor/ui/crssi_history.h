// The link quality history window (dialog 181): one device's levels from the radio level log, with the noise
// of the receiving expander and the mean traffic, on a dB or raw scale.
#pragma once

#include <QDialog>
#include <QTimer>

#include "core/app_state.h"

class QLabel;

namespace vessari {

class ChartArea;
class ChartLoader;

class CRSSIHistory : public QDialog {
    Q_OBJECT
public:
    // n: the receiving expander; e and a: the row's expander and address (0 for a child expander).
    // The chart comes from `charts`.
    CRSSIHistory(AppState& state, ChartLoader& charts, int n, int e, int a, QWidget* parent = nullptr);

    int exec() override;
    // Timer 5: the plot again from the file.
    void OnTimer();
    // A click on the chart at a position in the chart's coordinates.
    void OnChartClick(const QPoint& pos);

    bool dbScale() const { return m_dbScale; }
    // The points of series k (0 to 3).
    QList<QPointF> points(int k) const;
    ChartArea* chart() const { return m_chart; }
    QLabel* scaleLabel() const { return m_label; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool plotFromFile(const char* failure);
    void setScale();

    AppState& m_state;
    int m_n;
    int m_e;
    int m_a;
    bool m_dbScale = true;
    bool m_opened = false;
    QTimer m_timer;
    ChartArea* m_chart = nullptr;  // 1091
    int m_series[4] = {};
    int m_bands[4] = {};
    QLabel* m_label = nullptr;  // the scale label
};

}  // namespace vessari
