// Posting the worker's calls to the window's thread.
#include "utilities/analyzer/ui/analyzer_gui_bridge.h"

#include <QThread>

namespace vessari {

std::shared_ptr<AnalyzerGuiBridge::Shared> AnalyzerGuiBridge::current() {
    std::lock_guard lock(m_guard);
    return m_shared;
}

void AnalyzerGuiBridge::abandon() {
    const auto shared = current();
    std::lock_guard lock(shared->mutex);
    shared->abandoned = true;
    shared->changed.notify_all();
}

void AnalyzerGuiBridge::reopen() {
    // Calls given up before stay given up: they hold the old shared state.
    std::lock_guard lock(m_guard);
    m_shared = std::make_shared<Shared>();
}

void AnalyzerGuiBridge::run(std::function<void(AnalyzerView&)> call) {
    if (!m_context) return;
    if (QThread::currentThread() == m_context->thread()) {
        call(m_target);
        return;
    }
    const std::shared_ptr<Shared> shared = current();
    std::shared_ptr<bool> done;
    {
        std::lock_guard lock(shared->mutex);
        if (shared->abandoned) return;
        // Made before the lock is let go, which the call takes first: the flag's hand-over is the lock's, not
        // only that of Qt's event queue (which a race checker cannot see).
        done = std::make_shared<bool>(false);
    }
    AnalyzerView* target = &m_target;
    QMetaObject::invokeMethod(
        m_context.data(),
        [shared, done, target, call = std::move(call)] {
            {
                std::lock_guard lock(shared->mutex);
                if (shared->abandoned) return;
            }
            call(*target);
            std::lock_guard lock(shared->mutex);
            *done = true;
            shared->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(shared->mutex);
    shared->changed.wait(lock, [&] { return *done || shared->abandoned; });
}

void AnalyzerGuiBridge::showStatus(const std::string& text) {
    run([text](AnalyzerView& v) { v.showStatus(text); });
}
void AnalyzerGuiBridge::clearStatus() {
    run([](AnalyzerView& v) { v.clearStatus(); });
}
void AnalyzerGuiBridge::hideStatus() {
    run([](AnalyzerView& v) { v.hideStatus(); });
}
void AnalyzerGuiBridge::setLegend(int channel, bool shown) {
    run([channel, shown](AnalyzerView& v) { v.setLegend(channel, shown); });
}
void AnalyzerGuiBridge::showMessage(const std::string& text) {
    run([text](AnalyzerView& v) { v.showMessage(text); });
}
void AnalyzerGuiBridge::clearPortSelection() {
    run([](AnalyzerView& v) { v.clearPortSelection(); });
}
void AnalyzerGuiBridge::emptyCodeBox() {
    run([](AnalyzerView& v) { v.emptyCodeBox(); });
}
void AnalyzerGuiBridge::storeCode(std::uint16_t word) {
    run([word](AnalyzerView& v) { v.storeCode(word); });
}
void AnalyzerGuiBridge::restartTrace() {
    run([](AnalyzerView& v) { v.restartTrace(); });
}

}  // namespace vessari
