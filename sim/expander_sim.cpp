// Request dispatch of the simulated expander.
#include "sim/expander_sim.h"

#include <algorithm>

#include "sim/clock_handler.h"
#include "sim/command_byte_handler.h"
#include "sim/event_log_handler.h"
#include "sim/memory_handler.h"
#include "sim/rssi_handler.h"
#include "sim/search_handler.h"
#include "sim/session_handler.h"

namespace vessari::sim {
namespace {

// One more than kMaxAnswerN, so a frame that claims it breaks only the length limit and nothing
// else.
constexpr std::uint8_t kTooLongN = kMaxAnswerN + 1;

// A frame that claims N = 0x41 and carries N + 1 data bytes, so only the length is wrong.
std::vector<std::uint8_t> tooLongAnswer(std::uint8_t requestHeader, std::uint8_t status) {
    std::vector<std::uint8_t> data(kTooLongN + 1u, 0);
    // Only byte 0 carries meaning: the status the real answer would have had. The other bytes stay
    // zero.
    data[0] = status;
    return encodeAnswer(requestHeader, data);
}

}  // namespace

// handlerFor returns the first handler that claims a command, so the order here decides which
// handler wins when two claim the same one. The identity is set before any handler can read it.
ExpanderSim::ExpanderSim(Clock& clock) : m_clock(clock) {
    m_state.setIdentity(kSimIdentity);
    addHandler(std::make_unique<ClockHandler>(m_state.memory, clock));
    addHandler(std::make_unique<SessionHandler>());
    addHandler(std::make_unique<MemoryHandler>());
    addHandler(std::make_unique<EventLogHandler>());
    addHandler(std::make_unique<CommandByteHandler>());
    addHandler(std::make_unique<SearchHandler>());
    addHandler(std::make_unique<RssiHandler>());
}

// Handlers added later come after the built-ins. They only get commands that none of the earlier
// handlers claims, but their tick and observe still run on every request.
void ExpanderSim::addHandler(std::unique_ptr<CommandHandler> handler) {
    std::lock_guard lock(m_mutex);
    m_handlers.push_back(std::move(handler));
}

void ExpanderSim::attachKeypad(std::shared_ptr<KeypadSim> keypad) {
    std::lock_guard lock(m_mutex);
    m_keypad = std::move(keypad);
}

// Replaces both the count and the start delay that this fault had before.
void ExpanderSim::injectFault(Fault fault, int count, int after) {
    std::lock_guard lock(m_mutex);
    m_faults.inject(fault, count, after);
}

void ExpanderSim::runClock() {
    std::lock_guard lock(m_mutex);
    HandlerContext context{m_state, m_clock, m_faults};
    for (const auto& h : m_handlers) h->tick(context);
}

// runClock takes the mutex itself, so it has to run before the lock here, since std::mutex is not
// recursive. Running it first also brings the clock up to date, so the record is stamped with the
// current time.
void ExpanderSim::logEvent(std::span<const std::uint8_t> event) {
    runClock();
    std::lock_guard lock(m_mutex);
    appendLogRecord(m_state, event);
}

void ExpanderSim::setLinePacing(std::uint32_t baud) {
    std::lock_guard lock(m_mutex);
    m_paceBaud = baud;
}

std::uint64_t ExpanderSim::pacedLineMicros() const {
    std::lock_guard lock(m_mutex);
    return m_pacedLineUs;
}

std::vector<std::vector<std::uint8_t>> ExpanderSim::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void ExpanderSim::clearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

// Switching the log on or off always starts it empty.
void ExpanderSim::logLine(bool on) {
    std::lock_guard lock(m_mutex);
    m_logLine = on;
    m_lineLog.clear();
}

std::vector<ExpanderSim::LineByte> ExpanderSim::lineLog() const {
    std::lock_guard lock(m_mutex);
    return m_lineLog;
}

std::vector<PtyPeer::Output> ExpanderSim::receive(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(m_mutex);
    std::vector<Output> outputs;
    for (const auto& request : m_decoder.feed(bytes)) {
        // A scripted fate is drawn before anything else. A lost request returns before the push
        // below, so requests() never shows it.
        const auto fate = m_faults.nextFate(request.frame.raw);
        if (fate && fate->lost) continue;
        m_requests.push_back(request.frame.raw);
        auto out = answerFrame(request, fate ? &*fate : nullptr);
        if (!out) continue;
        // A copy of the answer before the fate reshapes it, so the line log can tell the answer's
        // own bytes from garbled ones.
        const std::vector<std::uint8_t> asAnswered = out->bytes;
        if (fate) {
            fate->shape(out->bytes, out->lateMs);
            out->lateFromTurn = fate->lateFromTurn;
        }
        std::vector<std::uint8_t> noise;
        std::uint32_t lead = 0;
        if (fate && !fate->noiseBefore.empty()) {
            noise = fate->noiseBefore;
            lead = fate->noiseLeadMs;
        } else if (!out->bytes.empty() && m_faults.take(Fault::NoiseBefore)) {
            noise = NoiseFrame(out->bytes[0]);
            lead = m_faults.noiseLeadMs;
        }
        if (m_logLine)
            for (const std::uint8_t b : noise) m_lineLog.push_back({b, false});
        if (!noise.empty()) {
            Output burst;
            burst.bytes = std::move(noise);
            burst.lateMs = out->lateMs;
            burst.delayMs = out->delayMs;
            burst.lateFromTurn = out->lateFromTurn;
            outputs.push_back(std::move(burst));
            // From its turn the answer's lateness runs from the burst going out, else from the request.
            out->lateMs = out->lateFromTurn ? lead : out->lateMs + lead;
        }
        if (m_logLine) {
            // Bytes past the cut are appended noise. Example: a 6-byte answer cut after 3 with 2
            // noise bytes goes out as 5 bytes, of which only the first 3 count as the answer's.
            const std::size_t own =
                std::min(asAnswered.size(), fate && fate->cutAfter ? *fate->cutAfter : asAnswered.size());
            for (std::size_t i = 0; i < out->bytes.size(); ++i)
                m_lineLog.push_back({out->bytes[i], i < own && out->bytes[i] == asAnswered[i]});
            if (fate && fate->againAfterMs)
                for (const std::uint8_t b : out->bytes) m_lineLog.push_back({b, false});
        }
        outputs.push_back(std::move(*out));
        if (fate && fate->againAfterMs) {
            // The repeat copies the answer exactly as shaped. Its lateness adds againAfterMs on
            // top of the first copy's lateness.
            Output again = outputs.back();
            again.lateMs += *fate->againAfterMs;
            outputs.push_back(std::move(again));
        }
    }
    return outputs;
}

void ExpanderSim::lineIdle() {
    std::lock_guard lock(m_mutex);
    // Guess: like a device's own inter-byte time-out, a quiet line drops a frame left unfinished.
    m_decoder.reset();
}

CommandHandler* ExpanderSim::handlerFor(std::uint8_t command) const {
    for (const auto& h : m_handlers) {
        if (h->handles(command)) return h.get();
    }
    return nullptr;
}

std::optional<std::vector<std::uint8_t>> ExpanderSim::answerData(const RequestDecoder::Decoded& request,
                                                                 const AnswerFate* fate) {
    ExpanderState& s = m_state;
    HandlerContext context{s, m_clock, m_faults};
    // The device's own work goes on whether or not it answers this frame.
    for (const auto& h : m_handlers) h->tick(context);
    // Frames for the keypad are not the expander's to answer.
    if (request.frame.header == LINK_HDR_KEYPAD && m_keypad)
        return m_keypad->answer(request.frame.data, request.checksumOk);
    // nullopt leaves the line silent. answerFrame and receive pass the silence on.
    if (request.frame.header != LINK_HDR_EXPANDER) return std::nullopt;
    if (m_faults.take(Fault::Silence)) return std::nullopt;
    // When the fate asks for busy, the Busy fault is not taken, so its count stays as it was.
    if ((fate && fate->busy) || m_faults.take(Fault::Busy))
        return std::vector<std::uint8_t>{s.status(EXP_ST_BUSY)};
    if (fate && fate->unheeded) return std::vector<std::uint8_t>{s.status(EXP_ST_OK)};
    if (m_faults.take(Fault::StatusAnswer)) return std::vector<std::uint8_t>{m_faults.statusAnswer};
    if (m_faults.take(Fault::LostSession)) {
        // Guess: the answer keeps its size (the RSSI byte behind the status), so the PC reads the status.
        s.loggedIn = false;
        // Unlike the other statuses, this one is sent without the mode bits.
        return std::vector<std::uint8_t>{kLostSessionStatus, s.memory.ram(kRamRssi)};
    }
    // The checksum is checked after the injected faults, so a corrupted frame can still draw a
    // busy or lost-session answer.
    if (!request.checksumOk) return std::vector<std::uint8_t>{s.status(EXP_ST_CHECKSUM)};

    const std::uint8_t command = request.frame.data[0];
    CommandHandler* handler = handlerFor(command);
    // Guess: an unknown command is refused like wrong parameters.
    if (!handler) return std::vector<std::uint8_t>{s.status(EXP_ST_DENIED)};
    // Outside a session everything but the login is refused (which is how the poll finds an
    // expander that is there but not logged in).
    if (handler->needsLogin(command) && !s.loggedIn)
        return std::vector<std::uint8_t>{s.status(EXP_ST_DENIED)};
    auto answer = handler->handle(request.frame.data, context);
    // Every handler sees the request and its answer, not only the one that answered it.
    for (const auto& h : m_handlers) h->observe(request.frame.data, answer, context);
    return answer;
}

std::optional<PtyPeer::Output> ExpanderSim::answerFrame(const RequestDecoder::Decoded& request,
                                                        const AnswerFate* fate) {
    auto data = answerData(request, fate);
    if (!data) return std::nullopt;
    const std::uint8_t header = request.frame.header;
    Output out;
    out.bytes =
        m_faults.take(Fault::TooLongN) ? tooLongAnswer(header, (*data)[0]) : encodeAnswer(header, *data);
    // Flips the header's low bit, so the header no longer matches.
    if (m_faults.take(Fault::WrongHeader)) out.bytes[0] ^= 0x01;
    if (m_faults.take(Fault::BrokenChecksum)) out.bytes.back() ^= 0xFF;
    if (m_faults.take(Fault::SlowAnswer)) out.delayMs = m_faults.slowAnswerMs;
    if (m_faults.take(Fault::Late)) out.lateMs = m_faults.nextLateAnswerMs();
    // When Late and Queued are both taken, Queued runs second and its lateness wins.
    if (m_faults.take(Fault::Queued)) {
        out.lateMs = m_faults.queuedAnswerMs;
        out.lateFromTurn = true;
    }
    // The keypad shapes its frame before any cut, so the Cut fault also shortens keypad frames.
    if (header == LINK_HDR_KEYPAD && m_keypad) m_keypad->shapeFrame(out);
    if (m_faults.take(Fault::Cut)) {
        // Using min means a cut never lengthens an answer that is shorter than cutBytes.
        out.bytes.resize(std::min(out.bytes.size(), m_faults.cutBytes));
        out.hangUpAfter = out.hangUpAfter || m_faults.cutHangsUp;
    }
    if (m_paceBaud > 0) {
        // The cut answer counts at its cut length. Example: an 8-byte request and a 6-byte answer
        // at 9600 baud give 140 bits, which is 14583 µs.
        const std::uint64_t bits = 10u * (request.frame.raw.size() + out.bytes.size());
        out.lineUs = static_cast<std::uint32_t>(bits * 1'000'000u / m_paceBaud);
        m_pacedLineUs += out.lineUs;
    }
    return out;
}

}  // namespace vessari::sim
