// LonWorks protocol: open, close, send and receive with bounded retries, the pump step.
#include "core/lonworks/copen_ldv_protocol.h"

#include "core/lonworks/ldv_status_names.h"

namespace vessari {
namespace {

// The local commands that put a freshly opened interface into service, in this order.
constexpr std::array<std::uint8_t, 2> kOpenLocalCommands = {0x60, 0x50};

// Busy statuses are retried at this pace for this long, and never more often than the two allow.
constexpr std::uint32_t kRetryPaceMs = 10;
constexpr std::uint64_t kRetryLimitMs = 5000;
constexpr int kMaxRetries = static_cast<int>(kRetryLimitMs / kRetryPaceMs);
// Any other failed read is repeated at once, this many times.
constexpr int kMaxImmediateRereads = 16;
// Messages waiting at open are read and dropped, up to this many, so a flood cannot hold the open.
constexpr int kMaxDiscardedAtOpen = 4096;

constexpr char kOpenFailedCaption[] = "Ошибка!";

bool isBusy(LdvStatus status) {
    return status == LDV_NO_MSG_AVAIL || status == LDV_NO_BUFF_AVAIL || status == LDV_NO_RESOURCES;
}

// Waits one retry pace; false once the retries are used up.
bool waitToRetry(Clock& clock, std::uint64_t start, int& retries) {
    if (++retries > kMaxRetries || clock.now() - start >= kRetryLimitMs) return false;
    clock.sleep(kRetryPaceMs);
    return true;
}

}  // namespace

COpenLDVprotocol::COpenLDVprotocol(std::shared_ptr<COpenLDV> link, Clock& clock, MessageService& messages)
    : m_link(std::move(link)), m_clock(clock), m_messages(messages), m_pump(*this) {}

COpenLDVprotocol::~COpenLDVprotocol() {
    Close();
}

int COpenLDVprotocol::Open(const std::string& name) {
    if (m_link->isOpen()) Close();
    const LdvStatus status = m_link->Open(name);
    if (status != LDV_OK) {
        m_messages.show(ldvStatusName(status), kOpenFailedCaption, MsgIcon::Information);
        return kOpenFailed;
    }
    for (const std::uint8_t command : kOpenLocalCommands) SendLocalCommand(command);
    for (int i = 0; i < kMaxDiscardedAtOpen; ++i) {
        const int result = ReceiveMessage(false, false);
        if (result != kOk && result != kOtherMessage) break;
    }
    m_pump.Start();
    return kOk;
}

void COpenLDVprotocol::Close() {
    m_pump.Stop();
    if (m_link->isOpen()) m_link->Close();
    std::lock_guard lock(m_pumpLock);
    m_pushedBack.clear();
}

int COpenLDVprotocol::SendLocalCommand(std::uint8_t command) {
    const std::array<std::uint8_t, 2> message = {command, 0};
    return SendMessage(message);
}

int COpenLDVprotocol::SendMessage(std::span<const std::uint8_t> message) {
    const std::uint64_t start = m_clock.now();
    int retries = 0;
    for (;;) {
        const LdvStatus status = m_link->Write(message);
        if (status == LDV_OK) return kOk;
        if (!isBusy(status)) return kSendFailed;
        if (!waitToRetry(m_clock, start, retries)) return kNoMessage;
    }
}

int COpenLDVprotocol::ReceiveMessage(bool wait, bool skipPushedBack) {
    std::lock_guard lock(m_pumpLock);
    return receiveLocked(wait, skipPushedBack);
}

bool COpenLDVprotocol::PumpStep() {
    std::lock_guard lock(m_pumpLock);
    if (receiveLocked(false, false) == kNoMessage) return false;
    return OnMessage(m_current) == 0;
}

LdvMessage COpenLDVprotocol::currentMessage() const {
    std::lock_guard lock(m_pumpLock);
    return m_current;
}

std::array<bool, COpenLDVprotocol::kFlagCount> COpenLDVprotocol::flagTable() const {
    std::lock_guard lock(m_pumpLock);
    return m_flags;
}

int COpenLDVprotocol::receiveLocked(bool wait, bool skipPushedBack) {
    if (!skipPushedBack && !m_pushedBack.empty()) {
        m_current = m_pushedBack.front();
        m_pushedBack.pop_front();
        return kOk;
    }
    const std::uint64_t start = m_clock.now();
    int retries = 0;
    int rereads = 0;
    for (;;) {
        const LdvStatus status = m_link->Read(m_current);
        if (status == LDV_OK) {
            noteLocalFlag();
            return (m_current[0] & 0xF0) == 0x10 ? kOk : kOtherMessage;
        }
        if (isBusy(status)) {
            if (!wait || !waitToRetry(m_clock, start, retries)) return kNoMessage;
            continue;
        }
        if (++rereads >= kMaxImmediateRereads) return kNoMessage;
    }
}

// A local message of kind 8 reporting on one of the 16 flags (bits 5 and 6 of byte 2) carries the
// flag's value in bit 7 of byte 3.
void COpenLDVprotocol::noteLocalFlag() {
    if ((m_current[0] & 0x0F) != 0x08) return;
    if ((m_current[2] & 0x60) != 0x60) return;
    m_flags[m_current[2] & 0x0F] = (m_current[3] & 0x80) != 0;
}

}  // namespace vessari
