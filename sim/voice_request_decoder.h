// Collects the bytes of the voice device's line into its request frames.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vessari::sim {

struct VoiceRequest {
    enum class Kind { Block, Short, Version };
    Kind kind = Kind::Block;
    std::vector<std::uint8_t> raw;  // the frame as it came, checksum included
    bool checksumOk = true;
};

class VoiceRequestDecoder {
public:
    // Every complete frame in the bytes so far, in order; bytes that start no frame are dropped.
    std::vector<VoiceRequest> feed(std::span<const std::uint8_t> bytes);
    // Drops a frame begun but never finished (the line has gone quiet).
    void reset() { m_buffer.clear(); }

private:
    std::vector<std::uint8_t> m_buffer;
};

}  // namespace vessari::sim
