// Collects the bytes coming over the line into request frames.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sim/request_frame.h"

namespace vessari::sim {

class RequestDecoder {
public:
    struct Decoded {
        bool checksumOk = true;
        RequestFrame frame;
    };

    // Every complete frame in the bytes so far, in order; garbage in between is dropped.
    std::vector<Decoded> feed(std::span<const std::uint8_t> bytes);
    // Drops a frame begun but never finished (the line has gone quiet).
    void reset() { m_buffer.clear(); }
    bool hasPartial() const { return !m_buffer.empty(); }

private:
    std::vector<std::uint8_t> m_buffer;
};

}  // namespace vessari::sim
