// Carries the polling worker's calls to the window's thread and waits for them, unless the worker is
// being ended: then every wait is given up, so closing the window never waits on the window itself.
#pragma once

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "utilities/analyzer/analyzer_view.h"

namespace vessari {

class AnalyzerGuiBridge final : public AnalyzerView {
public:
    // `target` runs on the thread of `context`.
    AnalyzerGuiBridge(QObject* context, AnalyzerView& target) : m_context(context), m_target(target) {}

    // Gives up every pending and later call until `reopen`.
    void abandon();
    void reopen();

    void showStatus(const std::string& text) override;
    void clearStatus() override;
    void hideStatus() override;
    void setLegend(int channel, bool shown) override;
    void showMessage(const std::string& text) override;
    void clearPortSelection() override;
    void emptyCodeBox() override;
    void storeCode(std::uint16_t word) override;
    void restartTrace() override;

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool abandoned = false;
    };
    void run(std::function<void(AnalyzerView&)> call);
    std::shared_ptr<Shared> current();

    QPointer<QObject> m_context;
    AnalyzerView& m_target;
    std::mutex m_guard;  // guards m_shared itself
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

}  // namespace vessari
