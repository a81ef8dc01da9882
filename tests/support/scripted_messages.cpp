// Scripted message service.
#include "tests/support/scripted_messages.h"

namespace vessari::test {
namespace {
// Gives the answer a box yields when dismissed without a choice: YesNo gives No, AbortRetryIgnore
// gives Abort, and any set not listed gives Cancel.
MsgAnswer escapeAnswer(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok: return MsgAnswer::Ok;
        case MsgButtons::YesNo: return MsgAnswer::No;
        case MsgButtons::AbortRetryIgnore: return MsgAnswer::Abort;
        default: return MsgAnswer::Cancel;
    }
}
}  // namespace

MsgAnswer ScriptedMessages::show(const std::string& text, const std::string& caption, MsgIcon icon,
                                 MsgButtons buttons, std::optional<MsgAnswer> defaultAnswer) {
    std::lock_guard lock(m_mutex);
    // The box is recorded before an answer is picked, so shown() and texts() list it even when no
    // answer was queued.
    m_shown.push_back({text, caption, icon, buttons, defaultAnswer});
    // With the queue empty, a YesNo box, for example, answers No.
    if (m_answers.empty()) return escapeAnswer(buttons);
    const MsgAnswer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

void ScriptedMessages::answer(MsgAnswer a) {
    std::lock_guard lock(m_mutex);
    m_answers.push_back(a);
}

std::vector<ShownMessage> ScriptedMessages::shown() const {
    std::lock_guard lock(m_mutex);
    return m_shown;
}

std::vector<std::string> ScriptedMessages::texts() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& m : m_shown) out.push_back(m.text);
    return out;
}

// Drops queued answers along with the record, so answers left over from one step are not given in
// the next.
void ScriptedMessages::clear() {
    std::lock_guard lock(m_mutex);
    m_shown.clear();
    m_answers.clear();
}

}  // namespace vessari::test
