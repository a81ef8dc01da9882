// Reports when a window has been painted for the first time, then ends the process: the probes of
// the start-up benchmark use it.
#pragma once

#include <QObject>

class QWidget;

namespace vessari::bench {

class FirstPaintProbe : public QObject {
public:
    // Watches `window`; once its first paint is done, prints the steady clock in nanoseconds
    // ("painted <ns>") on standard output and ends the process.
    explicit FirstPaintProbe(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_seen = false;
};

}  // namespace vessari::bench
