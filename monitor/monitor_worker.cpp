// The monitoring worker's step, session, login and record reading.
#include "monitor/monitor_worker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/link/expander_session.h"

namespace vessari {
namespace {

// Expander memory addresses: the identity block in ROM, the clock and identity area in RAM, and
// the log of 256 eight-byte records from 0x6800, so index 3 is at 0x6818.
constexpr std::uint16_t kRomIdentity = 0x6000;
constexpr std::uint16_t kRamClock = 0x0020;
constexpr int kClockBytes = 6;
constexpr std::uint16_t kRamIdentityArea = 0x004C;
constexpr int kIdentityAreaBytes = 5;
constexpr std::uint16_t kRomLog = 0x6800;
constexpr int kRecordBytes = 8;
constexpr int kLogRecords = 256;

constexpr std::int32_t kBusyBand = 30;  // while another exchange holds the port the counter stays below
// Each silent step adds this on top of the step's own increment, so at most 50 silent steps in a
// row reach the limit.
constexpr std::int32_t kSilentPenalty = MonitorState::NoLinkLimit / 50;
// The expander clock is checked every minute in mode 0 and every ten minutes in other modes.
constexpr std::uint32_t kClockPeriodMs = 60'000;
constexpr std::uint32_t kClockPeriodOtherModesMs = 600'000;
constexpr std::uint32_t kWrongCodePauseMs = 2000;
constexpr std::uint32_t kAfterGoodStepMs = 10;
constexpr std::uint32_t kBeforeClockWriteMs = 5;
constexpr std::uint32_t kStepPauseMs = 1;
// Pauses sleep in slices this long, so a stop request is seen within 50 ms.
constexpr std::uint32_t kPauseSliceMs = 50;

const char* modeName(int mode) {
    switch (mode) {
        case 1:
            return "QZG RS-RF";
        case 2:
            return "QZG RS-LON";
        default:
            return "Unknown.";
    }
}

std::string modeText(int mode) {
    if (mode == 0) return {};
    return std::string("(in ") + modeName(mode) + ")";
}

// Numbers at or above kExpanderCount come from takeIdentityBlock's offset for the second family.
const char* nodeFamily(int number) {
    return number < kExpanderCount ? "Ostra" : "Ostra-M";
}

}  // namespace

// Month and day are zero-based and the year counts from 2000, modulo 100; month 12 becomes 11 and
// day 31 becomes 30.
std::array<std::uint8_t, 6> ExpanderClockBytes(const CalendarTime& t) {
    return {static_cast<std::uint8_t>((t.year - 2000) % 100), static_cast<std::uint8_t>((t.month - 1) % 12),
            static_cast<std::uint8_t>((t.day - 1) % 31),      static_cast<std::uint8_t>(t.hour % 24),
            static_cast<std::uint8_t>(t.minute % 60),         static_cast<std::uint8_t>(t.second % 60)};
}

bool MonitorWorker::Reply::accepted(int count) const {
    // A usable reply has a good transfer, an OK status nibble and exactly the status byte plus
    // `count` data bytes.
    return result == kTransactOk && StatusNibble(status()) == EXP_ST_OK && received == count + 1;
}

MonitorWorker::MonitorWorker(CComPort& port, LinkBusy& busy, MonitorState& monitor, Clock& clock,
                             MonitorPageLink& page, MessageService& messages)
    : m_port(port), m_busy(busy), m_monitor(monitor), m_clock(clock), m_page(page), m_messages(messages) {}

// The mutex makes each copy whole, so a step that takes inputs() once works on one consistent
// snapshot even if new inputs arrive meanwhile.
void MonitorWorker::setInputs(const MonitorInputs& inputs) {
    std::lock_guard lock(m_inputsMutex);
    m_inputs = inputs;
}

MonitorInputs MonitorWorker::inputs() const {
    std::lock_guard lock(m_inputsMutex);
    return m_inputs;
}

void MonitorWorker::setExchangeOn(bool on) {
    {
        std::lock_guard lock(m_idleMutex);
        m_exchangeOn = on;
    }
    m_idle.notify_all();
}

void MonitorWorker::WaitWhileIdle(std::stop_token stop) {
    constexpr auto kIdleWait = std::chrono::milliseconds(50);
    std::unique_lock lock(m_idleMutex);
    // Returns at once while the exchange is on; otherwise after up to 50 ms, on switch-on, or on a
    // stop request.
    m_idle.wait_for(lock, stop, kIdleWait, [this] { return m_exchangeOn.load(); });
}

void MonitorWorker::setStatus(const std::string& text) {
    m_page.setStatusText(text);
}

void MonitorWorker::pause(std::uint32_t ms) {
    while (ms > 0 && !m_stop.stop_requested()) {
        const std::uint32_t slice = std::min(ms, kPauseSliceMs);
        m_clock.sleep(slice);
        ms -= slice;
    }
}

MonitorWorker::Reply MonitorWorker::transact(std::span<const std::uint8_t> request, int expected,
                                             LineWait lineWait) {
    Reply r;
    // An answer this read still owes is counted by the port and never read as the next request's.
    r.result =
        m_port.TransactDefault(request, r.bytes, expected, r.received, SerialPort::Try::First, lineWait);
    return r;
}

// The request is the command, the address high byte first, and the count; the reply is one status
// byte plus the data. Reading 8 bytes at 0x6818 sends {command, 0x68, 0x18, 8}.
MonitorWorker::Reply MonitorWorker::readMemory(std::uint8_t command, std::uint16_t address, int count) {
    const std::array<std::uint8_t, 4> request{command, static_cast<std::uint8_t>(address >> 8),
                                              static_cast<std::uint8_t>(address & 0xFF),
                                              static_cast<std::uint8_t>(count)};
    return transact(request, count + 1);
}

MonitorWorker::Reply MonitorWorker::writeClock() {
    const auto bytes = ExpanderClockBytes(m_clock.localTime());
    // A RAM write of the six clock bytes at 0x0020; the reply is only the status byte.
    std::array<std::uint8_t, 3 + kClockBytes> request{EXP_CMD_WRITE_RAM, kRamClock >> 8, kRamClock & 0xFF};
    std::copy(bytes.begin(), bytes.end(), request.begin() + 3);
    return transact(request, 1);
}

int MonitorWorker::classify(const Reply& r, int count) {
    // A failed transfer counts as silence; denied leads to a login, and a login pause, a busy
    // reply or a checksum error count as a live but unready link.
    if (r.result != kTransactOk) return kSessionNoReply;
    switch (StatusNibble(r.status())) {
        case EXP_ST_DENIED:
            return kSessionDenied;
        case EXP_ST_LOGIN_PAUSE:
            return kSessionLoginPause;
        case EXP_ST_BUSY:
        case EXP_ST_CHECKSUM:
            return kSessionBusy;
        default:
            break;
    }
    // A good status without the bytes asked for carries nothing usable.
    return r.received == count + 1 ? kSessionDone : kSessionNoReply;
}

// ---------------------------------------------------------------- the step

void MonitorThreadProc(std::stop_token stop, MonitorWorker& worker) {
    // The token is stored before the first step, so pause() can see a stop request.
    worker.setStopToken(stop);
    while (!stop.stop_requested()) {
        worker.PollStep();
        worker.WaitWhileIdle(stop);
    }
}

void MonitorWorker::PollStep() {
    m_clock.sleep(kStepPauseMs);
    if (!m_exchangeOn) {
        stepExchangeOff();
        return;
    }
    // The link stays locked for the rest of the step, and the flag is read again because it can
    // change while the lock is awaited.
    auto link = m_port.LockLink();
    if (!m_exchangeOn) return;  // switched off while the step waited for the link
    if (m_busy.isBusy()) {
        stepBusy();
        return;
    }
    stepPolling(link);
}

void MonitorWorker::stepExchangeOff() {
    {
        std::lock_guard lock(m_monitor.mutex);
        // With the exchange off, the level is unknown and the lost-link count starts again from
        // zero.
        m_monitor.CurrentLevel = 0xFF;
        m_monitor.NoLinkCounter = 0;
    }
    if (!m_busy.isBusy()) {
        m_monitor.LinkOk = false;
        setStatus(" Log-file is not being read ");
    }
    auto link = m_port.LockLink();
    // End the session and close only when no other exchange is using the port.
    if (m_port.IsOpen() && !m_busy.isBusy()) {
        EndSession();
        m_port.Close();
    }
}

void MonitorWorker::stepBusy() {
    std::lock_guard lock(m_monitor.mutex);
    // The count still rises while another exchange holds the port, but on reaching limit - 30 it
    // drops by 30, so busy steps alone never mark the link as lost.
    const std::int32_t old = m_monitor.NoLinkCounter++;
    if (old >= MonitorState::NoLinkLimit - kBusyBand) m_monitor.NoLinkCounter -= kBusyBand;
}

void MonitorWorker::stepPolling(std::unique_lock<std::recursive_mutex>& link) {
    bool lost = false;
    std::uint16_t systemCode = 0;
    {
        std::lock_guard lock(m_monitor.mutex);
        const std::int32_t old = m_monitor.NoLinkCounter++;
        // The count is capped at the limit, so every later step keeps reporting the lost link
        // until a reply resets it.
        if (old >= MonitorState::NoLinkLimit) {
            lost = true;
            m_monitor.NoLinkCounter = MonitorState::NoLinkLimit;
            m_monitor.CurrentLevel = 0xFF;
        }
        systemCode = m_monitor.ConnectedSystemCode;
    }
    if (lost) {
        m_monitor.LinkOk = false;
        setStatus("No link with expander !");
    }
    if (!m_port.IsOpen() && !openPort(link)) return;

    // A system code of 0 means no identity has been read since the count was reset, so the step
    // logs in first.
    const int r = systemCode != 0 ? PollSession() : kSessionDenied;
    switch (r) {
        case kSessionDone:
            // A non-zero result from the partition or link-quality polls ends the step without a
            // status or a reset of the count.
            if (PollPartitions() != 0) return;
            MergePartitionStates();
            if (PollLinkQuality() != 0) return;
            pause(kAfterGoodStepMs);
            finishGoodStep();
            return;
        case kSessionNoReply: {
            std::lock_guard lock(m_monitor.mutex);
            m_monitor.NoLinkCounter += kSilentPenalty;
            return;
        }
        case kSessionDenied:
            loginStep();
            return;
        default:
            // Busy and login-pause replies prove the expander answers, so the link counts as alive
            // and the count is reset.
            m_monitor.LinkOk = true;
            setStatus(r == kSessionLoginPause ? "Connecting ..." : "Waiting for reply ...");
            std::lock_guard lock(m_monitor.mutex);
            m_monitor.NoLinkCounter = 0;
            return;
    }
}

bool MonitorWorker::openPort(std::unique_lock<std::recursive_mutex>& link) {
    m_page.showExchangeSwitch(false);
    // The open shows its own message on failure, which must not be asked for while the link is held.
    link.unlock();
    const int result = m_port.Open(m_messages);
    link.lock();
    if (result != kOpenOk) {
        m_exchangeOn = false;
        m_page.showExchangeSwitch(false);  // now known to stay off
        return false;
    }
    if (!m_exchangeOn) {  // switched off meanwhile: the port is not ours to keep
        m_port.Close();
        return false;
    }
    m_page.showExchangeSwitch(true);
    // The port was opened, but if another exchange took it meanwhile this step does not poll.
    return !m_busy.isBusy();
}

void MonitorWorker::finishGoodStep() {
    const MonitorInputs in = inputs();
    std::uint16_t code = 0;
    int number = 0;
    std::uint8_t identity = 0;
    {
        std::lock_guard lock(m_monitor.mutex);
        code = m_monitor.ConnectedSystemCode;
        number = m_monitor.ConnectedNumber;
        identity = static_cast<std::uint8_t>(m_monitor.ConnectedIdentity);
    }
    char text[200];
    // Both bytes of the connected system code must match the settings; otherwise the link is shown
    // as wrong even though the expander answers.
    if ((code >> 8) == in.SystemCode && (code & 0xFF) == in.SystemCodeLow) {
        m_monitor.LinkOk = true;
        // Second-family numbers are offset by kExpanderCount, so the modulo shows the number
        // within its family; the identity's low nibble is shown as the version.
        std::snprintf(text, sizeof text, "Norm.  Connected to %s %d, device: %s, ver.%d %s",
                      nodeFamily(number), number % kExpanderCount, ExpanderKindName(identity),
                      identity & 0x0F, modeText(m_monitor.DeviceMode.load()).c_str());
    } else {
        m_monitor.LinkOk = false;
        std::snprintf(text, sizeof text,
                      "Wrong system code!  It's connected to %s %d of system %x instead of system %x",
                      nodeFamily(number), number % kExpanderCount, code >> 8, in.SystemCode);
    }
    setStatus(text);
    std::lock_guard lock(m_monitor.mutex);
    m_monitor.NoLinkCounter = 0;
}

void MonitorWorker::loginStep() {
    switch (LoginSession()) {
        case kLoginWrongCode: {
            // The expander answered, so the count is reset, and the 2 s pause spaces out further
            // tries with the wrong password.
            m_monitor.LinkOk = false;
            setStatus("Expander's wrong access password !");
            {
                std::lock_guard lock(m_monitor.mutex);
                m_monitor.NoLinkCounter = 0;
            }
            pause(kWrongCodePauseMs);
            return;
        }
        case kLoginNoReply: {
            std::lock_guard lock(m_monitor.mutex);
            m_monitor.NoLinkCounter += kSilentPenalty;
            return;
        }
        default:
            return;
    }
}

// ---------------------------------------------------------------- session

void MonitorWorker::takeIdentityBlock(const std::uint8_t* rom) {
    // The system code is big-endian in bytes 0..1 and the number is byte 6's low nibble. Byte 2
    // with top bits 001 and low five bits of at least 0x10 moves the number into the second
    // family.
    const std::uint16_t code = static_cast<std::uint16_t>(rom[0] << 8 | rom[1]);
    int number = rom[6] & 0x0F;
    if ((rom[2] & 0xE0) == 0x20 && (rom[2] & 0x1F) >= 0x10) number += kExpanderCount;
    std::lock_guard lock(m_monitor.mutex);
    if (code != m_monitor.ConnectedSystemCode) {
        m_monitor.ConnectedSystemCode = code;
        // A different system, or a different device below, invalidates the read position, so
        // reading starts again at that device's newest record.
        m_monitor.LastReadIndex = kNoRecordRead;
    }
    if (number != m_monitor.ConnectedNumber) {
        m_monitor.ConnectedNumber = static_cast<std::uint16_t>(number);
        m_monitor.LastReadIndex = kNoRecordRead;
    }
}

// Each session step reads the identity block, may check the clock, reads the identity area, and
// reads at most one log record.
int MonitorWorker::PollSession() {
    const MonitorInputs in = inputs();
    constexpr int kIdentityBytes = 7;
    const Reply rom = readMemory(EXP_CMD_READ_ROM, kRomIdentity, kIdentityBytes);
    if (const int r = classify(rom, kIdentityBytes); r != kSessionDone) return r;
    m_monitor.DeviceMode = StatusDeviceMode(rom.status());
    takeIdentityBlock(rom.data());

    const std::uint32_t now = m_clock.tickCount();
    const std::uint32_t period = m_monitor.DeviceMode.load() == 0 ? kClockPeriodMs : kClockPeriodOtherModesMs;
    bool checkClock = false;
    {
        std::lock_guard lock(m_monitor.mutex);
        if (in.SyncTime && now - m_monitor.ClockCheckStamp > period) {
            m_monitor.ClockCheckStamp = now;
            checkClock = true;
        }
    }
    if (checkClock) {
        const Reply clock = readRam(kRamClock, kClockBytes);
        if (const int r = classify(clock, kClockBytes); r != kSessionDone) return r;
        const auto pc = ExpanderClockBytes(m_clock.localTime());
        // The clock is written only when it differs from the PC's; a rejected write returns
        // denied, which sends the next step through a login.
        if (!std::equal(pc.begin(), pc.end(), clock.data())) {
            const Reply written = writeClock();
            if (written.result != kTransactOk || StatusNibble(written.status()) != EXP_ST_OK)
                return kSessionDenied;
        }
    }

    const Reply area = readRam(kRamIdentityArea, kIdentityAreaBytes);
    if (const int r = classify(area, kIdentityAreaBytes); r != kSessionDone) return r;
    // Byte 4 of the identity area is the index of the newest log record.
    const int newest = area.data()[4];
    std::int32_t index = 0;
    {
        std::lock_guard lock(m_monitor.mutex);
        m_monitor.ConnectedIdentity = area.data()[0];
        m_monitor.OutputGroupsState = area.data()[1];
        index = m_monitor.LastReadIndex;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d: %d", newest, static_cast<int>(index));
    m_page.setIndexText(text);
    // Caught up: nothing new to read.
    if (newest == index) return kSessionDone;
    if (index == kNoRecordRead) {
        std::lock_guard lock(m_monitor.mutex);
        // On the first read after a reset, reading jumps to the newest record, so records already
        // in the log are not listed.
        m_monitor.LastReadIndex = newest;
        return kSessionDone;
    }
    return readNextRecord(in);
}

int MonitorWorker::readNextRecord(const MonitorInputs& in) {
    std::int32_t index = 0;
    {
        std::lock_guard lock(m_monitor.mutex);
        // The mask keeps the index within 0..255, even for the no-record marker.
        index = m_monitor.LastReadIndex & 0xFF;
    }
    const Reply record = readMemory(EXP_CMD_READ_ROM,
                                    static_cast<std::uint16_t>(kRomLog + kRecordBytes * index), kRecordBytes);
    if (!record.accepted(kRecordBytes)) return kSessionNoReply;
    LogEvent event{};
    std::copy_n(record.data(), kRecordBytes, event.begin());
    // Empty slots are skipped but still advance the index.
    if (event[0] != kEmptyEventCode) {
        DispatchEvent(event, index);
        playSound(event, in);
    }
    std::lock_guard lock(m_monitor.mutex);
    // Wraps from 255 back to 0, since the log is a ring.
    m_monitor.LastReadIndex = (index + 1) % kLogRecords;
    return kSessionDone;
}

void MonitorWorker::playSound(const LogEvent& record, const MonitorInputs& in) {
    if (!isNewEvent(record) || !in.PlaySounds) return;
    // Groups 1 and 7 play the alarm sound, groups 2, 3 and 5 the fault sound, and only for new
    // events with sounds switched on.
    switch (eventGroup(record)) {
        case 1:
        case 7:
            m_page.playEventSound(kSoundAlarm);
            break;
        case 2:
        case 3:
        case 5:
            m_page.playEventSound(kSoundFault);
            break;
        default:
            break;
    }
}

void MonitorWorker::DispatchEvent(const LogEvent& record, int index) {
    // Contamination records update the monitor state and make no list lines.
    if (StoreContamination(record, m_monitor, m_clock.tickCount())) return;
    std::uint8_t codeByte = 0;
    {
        std::lock_guard lock(m_monitor.mutex);
        codeByte = static_cast<std::uint8_t>(m_monitor.ConnectedSystemCode >> 8);
    }
    // Each line carries the system code's high byte and the record index for its event key.
    for (const LogEvent& line : EventLines(record))
        m_page.addEventLine(EventLine{line, codeByte, static_cast<std::uint8_t>(index)});
}

int MonitorWorker::LoginSession() {
    const MonitorInputs in = inputs();
    // The login request is the login command followed by the four access code bytes.
    std::array<std::uint8_t, 5> login{EXP_CMD_LOGIN};
    std::copy(in.CnAccessCode.begin(), in.CnAccessCode.end(), login.begin() + 1);
    const Reply answer = transact(login, 1);
    if (answer.result != kTransactOk) return kLoginNoReply;
    if (StatusNibble(answer.status()) == EXP_ST_DENIED) return kLoginWrongCode;

    constexpr int kIdentityBytes = 8;
    // Unlike PollSession, a login reads eight identity bytes and requires the full reply.
    const Reply rom = readMemory(EXP_CMD_READ_ROM, kRomIdentity, kIdentityBytes);
    if (!rom.accepted(kIdentityBytes)) return kLoginNoReply;
    takeIdentityBlock(rom.data());
    const Reply identity = readRam(kRamIdentityArea, 1);
    if (!identity.accepted(1)) return kLoginNoReply;
    {
        std::lock_guard lock(m_monitor.mutex);
        m_monitor.ConnectedIdentity = identity.data()[0];
    }
    // With time sync on, a login always writes the clock, whereas a poll writes it only when it
    // differs.
    if (in.SyncTime) {
        m_clock.sleep(kBeforeClockWriteMs);
        const Reply written = writeClock();
        if (written.result != kTransactOk || StatusNibble(written.status()) != EXP_ST_OK)
            return kLoginNoReply;
    }
    return kLoginDone;
}

void MonitorWorker::EndSession() {
    const std::array<std::uint8_t, 1> request{EXP_CMD_END_SESSION};
    // Counted by nothing, and the last word before the port closes: it goes out once the line allows.
    transact(request, 1, LineWait::UntilSettled);
}

}  // namespace vessari
