// Answers of the simulated voice device.
#include "sim/voice_device_sim.h"

#include <algorithm>

namespace vessari::sim {
namespace {

// Byte values of the frames this device sends back. The command values match byte 2 of a D7 block
// frame.
constexpr std::uint8_t kAnswerFirst = 0x7D;  // not examined by the PC
constexpr std::uint8_t kStatusRead = 0x80;
constexpr std::uint8_t kStatusWritten = 0x40;
constexpr std::uint8_t kStatusRefused = 0x00;  // guess: a write outside the memory
constexpr std::uint8_t kCmdRead = 0x03;
constexpr std::uint8_t kCmdWriteEntry = 0x0A;
constexpr std::uint8_t kCmdWriteBlock = 0x8A;

// Reads a 24-bit big-endian address starting at raw[at]. For example, bytes 01 23 45 give
// 0x012345. The caller must make sure raw holds three bytes from that position.
std::uint32_t address(const std::vector<std::uint8_t>& raw, std::size_t at) {
    return static_cast<std::uint32_t>(raw[at] << 16 | raw[at + 1] << 8 | raw[at + 2]);
}

// Appends the XOR of all bytes, so the whole answer XORs to zero. The decoder checks request
// frames the same way.
std::vector<std::uint8_t> sealed(std::vector<std::uint8_t> bytes) {
    std::uint8_t x = 0;
    for (auto b : bytes) x ^= b;
    bytes.push_back(x);
    return bytes;
}

}  // namespace

// setEntry writes into memory(), which is the current bank. The loop therefore points bank at each
// bank in turn and then resets it to 0.
VoiceDeviceState::VoiceDeviceState() {
    // A new device: every slot empty, the memory erased.
    for (auto& memory : banks) memory.assign(kMemorySize, 0xFF);
    for (int bank = 0; bank < kBanks; ++bank) {
        this->bank = bank;
        // Seconds of 0 make shortAnswer start no playback for these slots.
        for (int slot = 0; slot < 3; ++slot) setEntry(slot, 1024, 1024, 0);
    }
    bank = 0;
}

void VoiceDeviceState::setEntry(int slot, std::uint32_t start, std::uint32_t endField, std::uint8_t seconds) {
    auto& m = memory();
    // Each directory entry takes 8 bytes at slot × 8. For example, slot 2 covers bytes 16 to 23.
    const std::size_t at = static_cast<std::size_t>(slot) * 8;
    // The start and end fields are stored as big-endian 24-bit values, and seconds goes at offset
    // 6, which shortAnswer reads back.
    const std::uint8_t entry[8] = {static_cast<std::uint8_t>(start >> 16),
                                   static_cast<std::uint8_t>(start >> 8),
                                   static_cast<std::uint8_t>(start),
                                   static_cast<std::uint8_t>(endField >> 16),
                                   static_cast<std::uint8_t>(endField >> 8),
                                   static_cast<std::uint8_t>(endField),
                                   seconds,
                                   0x80};
    std::copy(entry, entry + 8, m.begin() + static_cast<std::ptrdiff_t>(at));
}

VoiceDeviceSim::VoiceDeviceSim(Clock& clock) : m_clock(clock) {}

void VoiceDeviceSim::injectFault(Fault fault, int count, int after) {
    std::lock_guard lock(m_mutex);
    m_faults.inject(fault, count, after);
}

void VoiceDeviceSim::setLinePacing(std::uint32_t baud) {
    std::lock_guard lock(m_mutex);
    m_paceBaud = baud;
}

std::uint64_t VoiceDeviceSim::pacedLineMicros() const {
    std::lock_guard lock(m_mutex);
    return m_pacedLineUs;
}

std::vector<std::vector<std::uint8_t>> VoiceDeviceSim::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void VoiceDeviceSim::clearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

// For each complete frame: ask the fault plan for its fate, record the frame, build the answer,
// then apply cut, late, shaping, noise and pacing in that order.
std::vector<PtyPeer::Output> VoiceDeviceSim::receive(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(m_mutex);
    std::vector<Output> outputs;
    for (const auto& request : m_decoder.feed(bytes)) {
        const auto fate = m_faults.nextFate(request.raw);
        // A lost frame is neither recorded nor answered.
        if (fate && fate->lost) continue;
        m_requests.push_back(request.raw);
        auto bytesOut = answer(request);
        if (!bytesOut) continue;
        Output out;
        out.bytes = std::move(*bytesOut);
        if (!out.bytes.empty() && m_faults.take(Fault::Cut)) {
            // Keeps at most size − 1 bytes, so a cut answer is always shorter than the whole. A
            // one-byte short answer becomes empty.
            out.bytes.resize(std::min(out.bytes.size() - 1, m_faults.cutBytes));
            out.hangUpAfter = m_faults.cutHangsUp;
        }
        // Checked after the cut, so an answer cut to nothing takes no Late fault.
        if (!out.bytes.empty() && m_faults.take(Fault::Late)) out.lateMs = m_faults.nextLateAnswerMs();
        if (fate) {
            fate->shape(out.bytes, out.lateMs);
            out.lateFromTurn = fate->lateFromTurn;
        }
        if (fate && !fate->noiseBefore.empty()) {
            Output burst;
            burst.bytes = fate->noiseBefore;
            burst.lateMs = out.lateMs;
            burst.lateFromTurn = out.lateFromTurn;
            outputs.push_back(std::move(burst));
            // The noise burst goes out with the answer's delay. The answer then follows
            // noiseLeadMs later, counted alone when lateFromTurn is set and added to the burst's
            // delay otherwise.
            out.lateMs = out.lateFromTurn ? fate->noiseLeadMs : out.lateMs + fate->noiseLeadMs;
        }
        if (m_paceBaud > 0) {
            // Ten bits per byte, for both the request and the answer. For example, 8 + 4 bytes at
            // 9600 baud give 120 bits, which is 12500 µs.
            const std::uint64_t bits = 10u * (request.raw.size() + out.bytes.size());
            out.lineUs = static_cast<std::uint32_t>(bits * 1'000'000u / m_paceBaud);
            m_pacedLineUs += out.lineUs;
        }
        outputs.push_back(std::move(out));
    }
    return outputs;
}

void VoiceDeviceSim::lineIdle() {
    std::lock_guard lock(m_mutex);
    // Guess: a quiet line drops a frame left unfinished, as the device's own byte time-out would.
    m_decoder.reset();
}

bool VoiceDeviceSim::playing() const {
    return m_clock.now() < m_state.playingUntil;
}

std::optional<std::vector<std::uint8_t>> VoiceDeviceSim::answer(const VoiceRequest& request) {
    // Guess: a frame with a wrong checksum is not answered, and while the device plays a message
    // it answers nothing at all (it is busy with its loudspeaker).
    if (!request.checksumOk || playing()) return std::nullopt;
    // Frames with a bad checksum and frames that arrive during playback return early, so
    // take(Fault::Silence) is only called for frames that would otherwise be answered.
    if (m_faults.take(Fault::Silence)) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> out;
    switch (request.kind) {
        case VoiceRequest::Kind::Block:
            out = blockAnswer(request.raw);
            break;
        case VoiceRequest::Kind::Short:
            out = shortAnswer(request.raw[1]);
            break;
        case VoiceRequest::Kind::Version:
            out = versionAnswer();
            break;
    }
    // Flips the last byte of any non-empty answer, which for a block answer is its XOR seal.
    if (out && !out->empty() && m_faults.take(Fault::BrokenChecksum)) out->back() ^= 0xFF;
    return out;
}

std::optional<std::vector<std::uint8_t>> VoiceDeviceSim::blockAnswer(const std::vector<std::uint8_t>& raw) {
    auto& memory = m_state.memory();
    const std::uint8_t command = raw[2];
    // A read frame is 8 bytes: header, length, command, three address bytes, count and checksum.
    // Bytes past the end of memory are answered as 0xFF.
    if (command == kCmdRead && raw.size() == 8) {
        const std::uint32_t from = address(raw, 3);
        const std::uint8_t n = raw[6];
        std::vector<std::uint8_t> a = {kAnswerFirst, n, kStatusRead};
        for (std::uint32_t i = 0; i < n; ++i) a.push_back(from + i < memory.size() ? memory[from + i] : 0xFF);
        return sealed(std::move(a));
    }
    if ((command == kCmdWriteEntry || command == kCmdWriteBlock) && raw.size() > 7) {
        const std::uint32_t to = address(raw, 3);
        // The data runs from raw[6] to just before the checksum. A 263-byte block write therefore
        // carries 256 data bytes.
        const std::size_t count = raw.size() - 7;
        // A write that would not fit is refused and memory stays unchanged. A 256-byte write to
        // 0x80000 ends exactly at kMemorySize and is accepted.
        if (to + count > memory.size()) return sealed({kAnswerFirst, 0, kStatusRefused});
        std::copy(raw.begin() + 6, raw.end() - 1, memory.begin() + to);
        return sealed({kAnswerFirst, 0, kStatusWritten});
    }
    // Guess: an unknown command is not answered.
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> VoiceDeviceSim::shortAnswer(std::uint8_t n) {
    if (n >= 1 && n <= 3) {
        const auto& memory = m_state.memory();
        // Message n's seconds byte sits at offset 6 of slot n − 1. For example, n = 2 reads
        // memory[14].
        const std::uint8_t seconds = memory[static_cast<std::size_t>(n - 1) * 8 + 6];
        // Only 1 to 32 seconds starts playback, so the erased value 0xFF plays nothing. The echo
        // of n is sent either way.
        if (seconds > 0 && seconds <= 32) {
            m_state.playingUntil = m_clock.now() + seconds * 1000u;
            m_state.played.push_back(n);
        }
        return std::vector<std::uint8_t>{n};
    }
    // Only a TOVN switches banks: codes 4 to 6 select banks 0 to 2. The answer is n XOR 0xE6, so 4
    // is answered with 0xE2.
    if (n >= 4 && n <= 6 && m_state.kind == VoiceKind::Tovn) {
        m_state.bank = n - 4;
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(n ^ 0xE6)};
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> VoiceDeviceSim::versionAnswer() const {
    // A Calvine-R leaves the version query unanswered.
    if (m_state.kind != VoiceKind::Tovn) return std::nullopt;
    return sealed({kAnswerFirst, 7, 0x12, static_cast<std::uint8_t>(m_state.major),
                   static_cast<std::uint8_t>(m_state.minor), 0, 0, 0});
}

}  // namespace vessari::sim
