// The protocol's receiving end: keeps the newest application messages the pump hands it.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "core/lonworks/copen_ldv_protocol.h"

namespace vessari {

struct ApplicationMessage {
    std::uint8_t code = 0;
    std::uint8_t length = 0;
    std::vector<std::uint8_t> data;
};

class COpenLDVreceiver : public COpenLDVprotocol {
public:
    // The queue keeps at most this many messages, dropping the oldest.
    static constexpr std::size_t kQueueLimit = 31;

    using COpenLDVprotocol::COpenLDVprotocol;
    ~COpenLDVreceiver() override;

    // 0 when the message was kept, 1 when it was passed over.
    int OnMessage(const LdvMessage& message) override;

    std::vector<ApplicationMessage> applicationMessages() const;
    // Every message handed in, kept or not; wraps at 16 bits.
    std::uint16_t messageCount() const { return m_messageCount.load(); }

private:
    mutable std::mutex m_queueLock;
    std::deque<ApplicationMessage> m_queue;
    std::atomic<std::uint16_t> m_messageCount{0};
};

}  // namespace vessari
