// First-paint probe for the start-up benchmark.
#include "bench/first_paint_probe.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace vessari::bench {

FirstPaintProbe::FirstPaintProbe(QWidget* window) : QObject(window) {
    window->installEventFilter(this);
}

bool FirstPaintProbe::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Paint && !m_seen) {
        m_seen = true;
        // The children paint in the same pass; the next turn of the event loop comes after all of it.
        QTimer::singleShot(0, [] {
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
            std::printf("painted %lld\n", static_cast<long long>(ns));
            std::fflush(stdout);
            std::_Exit(0);
        });
    }
    return false;
}

}  // namespace vessari::bench
