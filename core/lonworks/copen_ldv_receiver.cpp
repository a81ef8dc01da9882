// Receiver of LonWorks application messages: filter and short queue.
#include "core/lonworks/copen_ldv_receiver.h"

#include <algorithm>

namespace vessari {
namespace {

constexpr std::size_t kLengthByte = 4;
constexpr std::size_t kCodeByte = 16;
constexpr std::size_t kDataStart = 17;
// The length byte can claim more data than a message holds; only what is there is taken.
constexpr std::size_t kMaxData = kLdvMessageSize - kDataStart;

bool isKept(const LdvMessage& m) {
    const std::uint8_t kind = m[0] & 0x0F;
    if (kind == 0x0 || kind == 0x6) return false;
    const std::uint8_t bits45 = (m[3] >> 4) & 0x03;
    if (bits45 == 1 || bits45 == 2) return false;
    return !((m[5] & 0x3F) == 0 && m[kCodeByte] == 3);
}

}  // namespace

COpenLDVreceiver::~COpenLDVreceiver() {
    stopPump();
}

int COpenLDVreceiver::OnMessage(const LdvMessage& message) {
    m_messageCount.fetch_add(1);
    if (!isKept(message)) return 1;
    const std::size_t length = std::min<std::size_t>(message[kLengthByte], kMaxData);
    ApplicationMessage entry;
    entry.code = message[kCodeByte];
    entry.length = static_cast<std::uint8_t>(length);
    entry.data.assign(message.begin() + kDataStart, message.begin() + kDataStart + length);
    std::lock_guard lock(m_queueLock);
    m_queue.push_back(std::move(entry));
    while (m_queue.size() > kQueueLimit) m_queue.pop_front();
    return 0;
}

std::vector<ApplicationMessage> COpenLDVreceiver::applicationMessages() const {
    std::lock_guard lock(m_queueLock);
    return {m_queue.begin(), m_queue.end()};
}

}  // namespace vessari
