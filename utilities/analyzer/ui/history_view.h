// The history view of the channel logs on Wavrek's chart: the overview built once from the whole logs,
// the detail drawing of the visible part, paging and zooming, and clearing the logs.
#pragma once

#include <QObject>

#include <cstdint>
#include <stop_token>

namespace vessari {

class TForm1;

class HistoryView : public QObject {
    Q_OBJECT
public:
    explicit HistoryView(TForm1& form);

    bool shown() const { return m_shown; }

    // `Button1Click`, `Button2Click`, `Button3Click`.
    void enter();
    void leave();
    // The window closes: a read of the logs under way ends after its present piece.
    void stopReading() { m_reading.request_stop(); }
    void clearLogs();
    // A channel ticked or cleared while the view is shown.
    void channelsChanged();
    // `BitBtn1Click` and `BitBtn2Click`; the keys go through the same with `fromKeys`.
    void widen(bool fromKeys = false);
    void narrow(bool fromKeys = false);
    void ScrollBar1Change(int position);
    // The chart zoomed or its zoom undone with the mouse.
    void Chart1Zoom();
    // The chart dragged by the mouse, in pixels.
    void drag(double dx, double dy);
    void Chart1Scroll();

    std::int64_t largestSize() const { return m_largest; }
    std::int64_t tenth() const { return m_tenth; }
    std::int64_t drawnEnd() const { return m_drawnEnd; }
    bool detail() const { return m_detail; }

    void RedrawCrtHistory(bool reset);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readOverviews();
    void recomputeTenth();
    void updateScrollBar();
    void detailDrawing(bool reset);
    void overview();
    std::int64_t ticked(int n) const;
    bool needsRedraw() const;

    TForm1& m_form;
    bool m_shown = false;
    bool m_detail = false;
    bool m_adjusting = false;
    std::int64_t m_largest = 0;   // M
    std::int64_t m_tenth = 1;     // T
    std::int64_t m_start = 0;     // S
    std::int64_t m_drawnEnd = 0;  // E
    std::stop_source m_reading;
};

}  // namespace vessari
