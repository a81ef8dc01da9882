// The LonWorks protocol over a link: local commands, retried sends, classified receives and a pump thread.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "core/lonworks/copen_ldv.h"
#include "core/lonworks/copen_ldv_message_pump.h"
#include "platform/clock.h"
#include "platform/message_service.h"

namespace vessari {

class COpenLDVprotocol {
public:
    // Results of the protocol's operations.
    static constexpr int kOk = 0;
    static constexpr int kOpenFailed = 3;
    static constexpr int kSendFailed = 5;
    static constexpr int kNoMessage = 8;
    static constexpr int kOtherMessage = 9;

    static constexpr std::size_t kFlagCount = 16;

    // The protocol shares ownership of its link, so the link is there for as long as the protocol may
    // still stop its pump or close it, whatever order their owner frees them in.
    COpenLDVprotocol(std::shared_ptr<COpenLDV> link, Clock& clock, MessageService& messages);
    COpenLDVprotocol(const COpenLDVprotocol&) = delete;
    COpenLDVprotocol& operator=(const COpenLDVprotocol&) = delete;
    virtual ~COpenLDVprotocol();

    // kOk, or kOpenFailed after showing the driver's status name.
    virtual int Open(const std::string& name);
    virtual void Close();
    // Sends {command, 0}: kOk, kSendFailed or kNoMessage.
    virtual int SendLocalCommand(std::uint8_t command);
    // The pump's handler for each message received; 0 lets the pump go on to the next one.
    virtual int OnMessage(const LdvMessage& message) = 0;

    // kOk, kSendFailed (the driver refused it) or kNoMessage (no buffer or resources for 5 s).
    int SendMessage(std::span<const std::uint8_t> message);
    // kOk for an application message (first byte 0x10..0x1F), kOtherMessage for any other, kNoMessage
    // when none came (at once, or after 5 s when `wait`). The message is then currentMessage().
    int ReceiveMessage(bool wait, bool skipPushedBack);
    // One step of the pump: receive without waiting and hand the message on; false ends the round.
    bool PumpStep();

    LdvMessage currentMessage() const;
    std::array<bool, kFlagCount> flagTable() const;
    COpenLDV& link() { return *m_link; }
    const COpenLDVmessagePump& pump() const { return m_pump; }
    COpenLDVmessagePump& pump() { return m_pump; }

protected:
    // Stops the pump before a subclass's handler and its data go.
    void stopPump() { m_pump.Stop(); }

private:
    int receiveLocked(bool wait, bool skipPushedBack);
    void noteLocalFlag();

    std::shared_ptr<COpenLDV> m_link;
    Clock& m_clock;
    MessageService& m_messages;

    // Guards the pump steps and everything they touch below.
    mutable std::mutex m_pumpLock;
    LdvMessage m_current{};
    // Messages put back for the next receive; nothing in this system puts one back.
    std::deque<LdvMessage> m_pushedBack;
    std::array<bool, kFlagCount> m_flags{};

    // Last, so the thread is stopped before anything it touches goes.
    COpenLDVmessagePump m_pump;
};

}  // namespace vessari
