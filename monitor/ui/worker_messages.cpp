// Posting a worker's message box to the GUI thread.
#include "monitor/ui/worker_messages.h"

#include <QCoreApplication>
#include <QThread>

namespace vessari {

MsgAnswer WorkerMessages::show(const std::string& text, const std::string& caption, MsgIcon icon,
                               MsgButtons buttons, std::optional<MsgAnswer> defaultAnswer) {
    // On the context's own thread the box is shown directly; queuing it and then waiting here
    // would block the very loop that must run it.
    if (QThread::currentThread() == m_context->thread())
        return m_target.show(text, caption, icon, buttons, defaultAnswer);
    // Shared by this caller and the queued call, so either one may finish with it last.
    auto pending = std::make_shared<Pending>();
    {
        std::lock_guard lock(m_mutex);
        // Once abandoned, no new box is queued and the caller gets Cancel.
        if (m_abandoned) return MsgAnswer::Cancel;
    }
    QMetaObject::invokeMethod(
        m_context,
        [this, pending, text, caption, icon, buttons, defaultAnswer] {
            {
                std::lock_guard lock(m_mutex);
                // Abandoned before the queued call ran: no box is shown.
                if (m_abandoned) return;
            }
            const MsgAnswer answer = m_target.show(text, caption, icon, buttons, defaultAnswer);
            std::lock_guard lock(m_mutex);
            // Written under the mutex, so the waiting predicate sees the answer and done together.
            pending->answer = answer;
            pending->done = true;
            m_changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(m_mutex);
    // Wakes on the answer or on Abandon, which releases every waiting worker with Cancel.
    m_changed.wait(lock, [&] { return pending->done || m_abandoned; });
    return pending->done ? pending->answer : MsgAnswer::Cancel;
}

void WorkerMessages::Abandon() {
    std::lock_guard lock(m_mutex);
    m_abandoned = true;
    m_changed.notify_all();
}

}  // namespace vessari
