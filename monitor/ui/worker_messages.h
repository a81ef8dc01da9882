// Message boxes asked by a worker thread: shown on the GUI thread, given up when the worker stops.
#pragma once

#include <QObject>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/message_service.h"

namespace vessari {

class WorkerMessages final : public MessageService {
public:
    // `target` shows the box on the GUI thread; `context` lives on that thread (its end drops the box).
    WorkerMessages(MessageService& target, QObject* context) : m_target(target), m_context(context) {}

    // Blocks until the box is answered or Abandon() is called (then Cancel).
    MsgAnswer show(const std::string& text, const std::string& caption, MsgIcon icon,
                   MsgButtons buttons = MsgButtons::Ok,
                   std::optional<MsgAnswer> defaultAnswer = std::nullopt) override;

    // Every pending and later request returns at once; called before the worker is joined.
    void Abandon();

private:
    struct Pending {
        bool done = false;
        MsgAnswer answer = MsgAnswer::Cancel;
    };

    MessageService& m_target;
    QObject* m_context;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_abandoned = false;
};

}  // namespace vessari
