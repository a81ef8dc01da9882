// A simulated device behind a pseudo-terminal: bytes in, answers out.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vessari::sim {

class PtyPeer {
public:
    struct Output {
        std::vector<std::uint8_t> bytes;
        std::uint32_t delayMs = 0;  // real time before the bytes go out, held back on purpose
        // Time after the request before the bytes go out, on the line's virtual clock when it has one
        // (an answer that comes after the PC stopped waiting for it), else in real time.
        std::uint32_t lateMs = 0;
        bool lateFromTurn = false;  // lateMs runs from when the answer before this one went out, if later
        std::uint32_t lineUs = 0;  // and the time the request and the answer need on a paced line
        bool hangUpAfter = false;  // the line goes down once these bytes are out
    };

    virtual ~PtyPeer() = default;
    // Called on the server's thread with every chunk the PC sent.
    virtual std::vector<Output> receive(std::span<const std::uint8_t> bytes) = 0;
    // The line has been quiet for a while after some bytes.
    virtual void lineIdle() {}
};

}  // namespace vessari::sim
