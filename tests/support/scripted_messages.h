// A message service for tests: records every box and gives the answers the test sets.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/message_service.h"

namespace vessari::test {

struct ShownMessage {
    std::string text;
    std::string caption;
    MsgIcon icon;
    MsgButtons buttons;
    std::optional<MsgAnswer> defaultAnswer;
};

class ScriptedMessages final : public MessageService {
public:
    MsgAnswer show(const std::string& text, const std::string& caption, MsgIcon icon,
                   MsgButtons buttons = MsgButtons::Ok,
                   std::optional<MsgAnswer> defaultAnswer = std::nullopt) override;

    // Answers used in order; when none is left, the box's escape answer is given.
    void answer(MsgAnswer a);
    std::vector<ShownMessage> shown() const;
    std::vector<std::string> texts() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::deque<MsgAnswer> m_answers;
    std::vector<ShownMessage> m_shown;
};

}  // namespace vessari::test
