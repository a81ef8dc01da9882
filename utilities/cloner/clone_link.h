// Mirrant's serial port and its one exchange: drain, send, wait, read once.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/message_service.h"
#include "platform/serial_port.h"

namespace vessari {

class CloneView;

class CloneLink {
public:
    static constexpr std::size_t kReadLimit = 100;

    CloneLink(Clock& clock, MessageService& messages, SerialDevices& devices = systemSerialDevices());

    // Closes an open port, then opens `path` at 57600 baud, 8N1, RTS on, DTR off, no flow control; reads
    // return at once with what has arrived. On failure the port message (named `name`) and false.
    bool open(const std::string& path, const std::string& name);
    void close();
    bool isOpen() const { return m_port.isOpen(); }

    // One attempt: the view's queue runs, what waits is read and dropped, the request goes out, and after
    // `waitMs` what has arrived (at most 100 bytes) is the answer. Answers owed to an earlier request are
    // counted and waited for before this one goes out (serial_port.h), with the view's queue running.
    // `again`: the request is the last one once more, so an answer to either is this one's. An answer that
    // cannot be the request's tells the line its count is off.
    std::vector<std::uint8_t> attempt(std::span<const std::uint8_t> request, std::uint32_t waitMs,
                                      CloneView& view, bool again = false);

    Clock& clock() { return m_clock; }

private:
    Clock& m_clock;
    MessageService& m_messages;
    SerialPort m_port;
};

}  // namespace vessari
