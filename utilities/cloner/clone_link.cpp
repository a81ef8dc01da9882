// Opening Mirrant's port and running one attempt of an exchange.
#include "utilities/cloner/clone_link.h"

#include <optional>

#include "core/link/link_protocol.h"
#include "utilities/cloner/clone_frames.h"
#include "utilities/cloner/clone_texts.h"
#include "utilities/cloner/clone_view.h"

namespace vessari {
namespace {

// The bytes after the status that the answer to `request` carries, as the link knows them. A restarting
// expander may send other bytes before its answer, so its answer takes any form.
std::optional<std::uint8_t> answerCount(std::span<const std::uint8_t> request) {
    if (request.size() < 3 || request[2] == EXP_CMD_RESTART) return std::nullopt;
    return ExpanderAnswerDataN(request);
}

}  // namespace

CloneLink::CloneLink(Clock& clock, MessageService& messages, SerialDevices& devices)
    : m_clock(clock), m_messages(messages), m_port(clock, devices) {
    // An answer that comes after its attempt was given up is counted, never read as another request's.
    m_port.setAnswerFraming(ExpanderAnswerFraming());
}

bool CloneLink::open(const std::string& path, const std::string& name) {
    m_port.close();
    SerialPort::LineSettings line;
    line.baud = 57600;
    line.rtsOn = true;
    if (m_port.open(serialDevicePath(path), line) != SerialPort::OpenResult::Ok) {
        m_messages.show(clone_texts::kPortFailedStart + name + clone_texts::kPortFailedEnd + "\n" +
                            m_port.openFailureReason(ReasonLanguage::Russian),
                        clone_texts::kErrorCaption, MsgIcon::Error);
        return false;
    }
    SerialPort::Timeouts t;
    t.readInterval = 0;
    t.readPerByte = 0;
    t.readConstant = 0;
    t.writePerByte = 1;
    t.writeConstant = 100;
    m_port.setTimeouts(t);
    return true;
}

void CloneLink::close() {
    m_port.close();
}

std::vector<std::uint8_t> CloneLink::attempt(std::span<const std::uint8_t> request, std::uint32_t waitMs,
                                             CloneView& view, bool again) {
    view.pump();
    std::vector<std::uint8_t> answer(kReadLimit);
    m_port.read(answer);
    // Answers still owed to another request are waited for first; the window stays live meanwhile.
    const auto keepWaiting = [&view] {
        view.pump();
        return true;
    };
    if (m_port.write(request, again ? SerialPort::Try::Again : SerialPort::Try::First, keepWaiting) !=
        request.size())
        return {};
    m_clock.sleep(waitMs);
    answer.resize(m_port.read(answer));
    const auto count = answerCount(request);
    // An answer that cannot be this request's means the count is off: the line waits until it is quiet.
    if (count && clone_frames::outOfForm(answer, *count)) m_port.refuseAnswer();
    return answer;
}

}  // namespace vessari
