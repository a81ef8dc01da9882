// Actuating block keys: registering and removing TouchMemory keys in a ZEF-R, and asking which keys it holds.
#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "core/model/bit_field.h"
#include "core/programming/cprogram_dialog.h"
#include "core/programming/message_text.h"
#include "core/programming/settings_memory.h"

namespace vessari {
namespace {

constexpr std::uint16_t kRamNextLogIndex = 0x0050;
constexpr std::uint16_t kRamKeyCommandArea = 0x0895;  // device address, key code
constexpr std::uint16_t kRamKeyReplyArea = 0x0BE0;    // device address, 24-bit key field
constexpr std::uint8_t kKeyListCommand = 0x14;

constexpr std::uint8_t kKeyEvent = 0x46;  // byte 1 bit 7: removed, else registered
constexpr std::uint8_t kKeySetChangedEvent = 0x47;
constexpr std::size_t kLogRecordSize = 8;
constexpr int kLogRecords = 256;

constexpr std::uint32_t kDirectCycleMs = 50;
constexpr std::uint32_t kRemoteCycleMs = 500;
constexpr std::uint32_t kKeysWritePauseMs = 10;
constexpr int kExecutionLimitSeconds = 20;

// Extension block bytes of the keys: groups (2 bits a key, little-endian) and the registered mask.
constexpr int kKeyGroupsByte = 26;
constexpr int kRegisteredMaskByte = 30;
constexpr int kKeyCount = 16;

constexpr std::uint8_t kRegisterBits = 0xC0;
constexpr std::uint8_t kRemoveBits = 0xE0;

bool isRegisterCode(int code) {
    return (code & kRemoveBits) == kRegisterBits;
}
bool isRemoveCode(int code) {
    return (code & kRemoveBits) == kRemoveBits;
}
// Removing all keys (code 0xE0 alone) gives key 16.
int keyIndex(int code) {
    return (code - 1) & 0x0F;
}

// How a wait ended.
enum class WaitEnd { Met, Cancelled, TimedOut, Failed };
// What one cycle of a wait found: its condition met, not yet, or a failed access (port closed) or a
// cancelled radio request (port closed too).
enum class Poll { Met, Pending, Failed, Cancelled };

// The key state of one block in the model: groups, registered mask (extension block) and known mask.
class ModelKeys {
public:
    ModelKeys(SystemModel& m, int i, int slot)
        : m_model(m),
          m_block(m.Expanders[i].ExtBlocks[m.Expanders[i].Devices[slot].DeviceBlockByte & 0x1F].Bytes),
          m_known(m.DeviceWords[i][slot]) {}

    std::uint16_t registered() const { return getLe16(m_block + kRegisteredMaskByte); }

    void setKey(int k, bool present, int group) {
        const auto bit = static_cast<std::uint16_t>(1u << k);
        const auto mask = static_cast<std::uint16_t>(present ? registered() | bit : registered() & ~bit);
        change(mask, present ? (m_known | bit) : (m_known & ~bit));
        setGroup(k, present ? group : 0);
    }

    void clearAll() {
        change(0, 0);
        for (int k = 0; k < kKeyCount; ++k) setGroup(k, 0);
    }

    // The block holds exactly these keys: the others are forgotten.
    void takeHeld(std::uint16_t held) {
        if (held == registered() && held == (m_known & 0xFFFF)) return;
        change(held, held);
        for (int k = 0; k < kKeyCount; ++k) {
            if (!(held & 1u << k)) setGroup(k, 0);
        }
    }

private:
    void change(std::uint16_t registeredMask, std::uint32_t known) {
        if (registeredMask == registered() && known == m_known) return;
        putLe16(m_block + kRegisteredMaskByte, registeredMask);
        m_known = known;
        setSaved(m_model, false);
    }

    void setGroup(int k, int group) {
        std::uint8_t& byte = m_block[kKeyGroupsByte + k / 4];
        const int shift = 2 * (k % 4);
        const auto value = LowByte((byte & ~(3u << shift)) | static_cast<unsigned>(group & 3) << shift);
        if (value == byte) return;
        byte = value;
        setSaved(m_model, false);
    }

    SystemModel& m_model;
    std::uint8_t* m_block;
    std::uint32_t& m_known;
};

// One key operation on the block in slot m_nParam of expander m_nExpander.
class KeyOperation {
public:
    explicit KeyOperation(CProgramDialog& d) : m_d(d), m_i(d.m_nExpander), m_slot(d.m_nParam) {}

    bool valid() const {
        return m_d.m_pModel && m_i >= 0 && m_i < kExpanderCount && m_slot >= 1 && m_slot < kDeviceSlots;
    }

    // Connects with the CN's code and decides the mode: the block's own expander on the line (direct),
    // or the CN, which must know and hear it (remote).
    int open() {
        ConnectionInfo id;
        if (m_d.ConnectExpander(true, id) != kRunOk) return kRunConnectFailed;
        std::uint16_t code = 0;
        int n = 0;
        if (m_d.CheckConnectedExpander(kCheckNotCleared | kCheckSystem, code, n) != kRunOk)
            return closed(kRunExchangeFailed);
        m_d.StoreConnectedIdentity(id, n, code);
        if (n == m_i) return kRunOk;
        if (n != 0) {
            m_d.messages().show(
                FormatMessageText("PC must be connected to Ostra or CN (OstraO)\nto remote key "
                                  "programming execution.\nInstead, this PC is connected "
                                  "to Ostra %d",
                                  n),
                "Error", MsgIcon::Error);
            return closed(kRunExchangeFailed);
        }
        if (m_d.CheckKnownToCoordinator(m_i) != kRunOk) return closed(kRunStopped);
        m_remote = true;
        return kRunOk;
    }

    // ------------------------------------------------ operation 21
    int programKey() {
        const int code = m_d.m_nItem & 0xFF;
        const int k = keyIndex(code);

        std::array<std::uint8_t, 1> next{};
        if (ReadRam(m_d.port(), kRamNextLogIndex, next) != kLinkOk) return closed(kRunExchangeFailed);
        int x = next[0];
        m_d.ShowProgress(0);

        m_d.SetStatus(m_remote ? "Remote command transmission:" : "Command transmission");
        const std::array<std::uint8_t, 2> command{LowByte(static_cast<unsigned>(m_slot)), LowByte(code)};
        if (writeRam(kRamKeyCommandArea, command) != kRunOk) return kRunExchangeFailed;
        m_d.ShowProgress(100);

        const WaitEnd taken = wait("Waiting for command processing start ...", limit(), false,
                                   m_remote ? kRemoteCycleMs : kDirectCycleMs,
                                   [&] { return ramByteIsZero(kRamKeyCommandArea); });
        if (taken == WaitEnd::Failed) return kRunExchangeFailed;
        if (taken != WaitEnd::Met) return kRunKeyWaitFailed;

        const WaitEnd delivered =
            wait("Waiting for command sending to ZEF-R ...", limit(), false, kDirectCycleMs,
                 [&] { return ramByteIsZero(static_cast<std::uint16_t>(kRamDeviceCommandBytes + m_slot)); });
        if (delivered == WaitEnd::Failed) return kRunExchangeFailed;
        // A cancelled radio read has closed the port: the execution cannot be watched any more.
        if (delivered == WaitEnd::Cancelled && !m_d.port().IsOpen()) return kRunKeyWaitFailed;

        std::string status = "Waiting for command execution ...";
        if (isRegisterCode(code)) status += "\r\nHold TM key...";
        const WaitEnd executed = wait(status, kExecutionLimitSeconds, true, kDirectCycleMs,
                                      [&] { return nextLogRecordEnds(x, code); });
        if (executed == WaitEnd::Failed) return kRunExchangeFailed;
        if (executed != WaitEnd::Met) return executionFailed(code);
        if (delivered != WaitEnd::Met) return closed(kRunKeyWaitFailed);

        const int group = isRegisterCode(code) ? static_cast<int>(m_d.m_nKeyGroups >> (2 * k) & 3) : 0;
        if (const int result = writeGroup(k, group); result != kRunOk) return result;
        storeKey(code, k, group);
        return kRunOk;
    }

    // ------------------------------------------------ operation 22
    int readKeys() {
        const std::array<std::uint8_t, 2> zero{};
        m_d.SetStatus(m_remote ? "Remote clearance of response buffer from Ostra ..."
                               : "Clearance of response buffer in Ostra...");
        if (writeRam(kRamKeyReplyArea, zero) != kRunOk) return kRunExchangeFailed;
        afterWrite();

        m_d.SetStatus(m_remote ? "Remote transmission of command to ZEF-R..."
                               : "Transmitting command to ZEF-R ...");
        const std::array<std::uint8_t, 1> command{kKeyListCommand};
        if (writeRam(static_cast<std::uint16_t>(kRamDeviceCommandBytes + m_slot), command) != kRunOk)
            return kRunExchangeFailed;
        afterWrite();

        std::array<std::uint8_t, 4> reply{};
        const WaitEnd answered =
            wait(m_remote ? "Remote response waiting from ZEF-R..." : "Waiting for reply from ZEF-R ...",
                 limit(), false, m_remote ? kRemoteCycleMs : kDirectCycleMs, [&] {
                     const Poll read = readRam(kRamKeyReplyArea, reply);
                     if (read != Poll::Met) return read;
                     return reply[0] == m_slot ? Poll::Met : Poll::Pending;
                 });
        if (answered == WaitEnd::Failed) return kRunExchangeFailed;
        if (answered != WaitEnd::Met) return closed(kRunKeyWaitFailed);

        m_d.m_nItem = reply[1] >> 1 | reply[2] << 7 | reply[3] << 15;
        if (m_d.FinishProgramming() != kRunOk) return kRunExchangeFailed;
        ModelKeys(m_d.model(), m_i, m_slot).takeHeld(static_cast<std::uint16_t>(m_d.m_nItem & 0xFFFF));
        return kRunOk;
    }

private:
    int executionFailed(int code) {
        m_d.messages().show(FormatMessageText("%s %d failed!",
                                              isRegisterCode(code) ? "Adding TM key in ZEF-R"
                                                                   : "TM key (keys) removing from ZEF-R",
                                              m_slot),
                            "Error", MsgIcon::Error);
        return closed(kRunKeyWaitFailed);
    }

    // What the block now holds goes into the model at once, so that the model stays in step with the block
    // whatever becomes of the sheet that asked.
    void storeKey(int code, int k, int group) {
        ModelKeys keys(m_d.model(), m_i, m_slot);
        if (isRegisterCode(code))
            keys.setKey(k, true, group);
        else if (code == kRemoveBits)
            keys.clearAll();
        else if (isRemoveCode(code))
            keys.setKey(k, false, 0);
    }

    int closed(int result) {
        m_d.port().Close();
        return result;
    }

    const ChildDeviceRecord& block() { return m_d.model().Expanders[m_i].Devices[m_slot]; }

    // The waits on the block: 15, 35, 65 or 125 s by its control period, and a margin.
    int limit() { return CommandLimitSeconds((block().RadioSettings[0] >> 2) & 3); }

    std::uint16_t nodeAddress() {
        return static_cast<std::uint16_t>(
            ExpanderHeaderBits::Address::get(m_d.model().Expanders[m_i].ExpanderHeader));
    }

    void afterWrite() {
        if (m_remote) {
            m_d.SetProgressBar(100);
            return;
        }
        m_d.ShowProgress(100);
        m_d.Wait(kKeysWritePauseMs);
    }

    // ------------------------------------------------ the block's expander, over the line or through the CN
    // 0, or 2 with the port closed.
    int writeRam(std::uint16_t address, std::span<const std::uint8_t> bytes) {
        const int result = m_remote ? m_d.SendRadioPacket(nodeAddress(), address, true,
                                                          static_cast<int>(bytes.size()), bytes)
                                    : WriteRam(m_d.port(), address, bytes);
        return result == 0 ? kRunOk : closed(kRunExchangeFailed);
    }

    int writeRom(std::uint16_t address, std::span<const std::uint8_t> bytes) {
        const int result = m_remote ? m_d.SendRadioPacket(nodeAddress(), remoteRomOffset(address), false,
                                                          static_cast<int>(bytes.size()), bytes)
                                    : WriteRom(m_d.port(), address, bytes);
        return result == 0 ? kRunOk : closed(kRunExchangeFailed);
    }

    int readRom(std::uint16_t address, std::span<std::uint8_t> out) {
        const int result = m_remote ? m_d.RequestRadioAnswer(nodeAddress(), remoteRomOffset(address), false,
                                                             static_cast<int>(out.size()), out)
                                    : ReadRom(m_d.port(), address, out);
        return result == 0 ? kRunOk : closed(kRunExchangeFailed);
    }

    // A read inside a wait: a Cancel pressed during a radio request ends the wait as a Cancel.
    Poll readRam(std::uint16_t address, std::span<std::uint8_t> out) {
        const int result =
            m_remote ? m_d.RequestRadioAnswer(nodeAddress(), address, true, static_cast<int>(out.size()), out)
                     : ReadRam(m_d.port(), address, out);
        if (result == 0) return Poll::Met;
        m_d.port().Close();
        return m_remote && m_d.RadioCancelled() ? Poll::Cancelled : Poll::Failed;
    }

    Poll ramByteIsZero(std::uint16_t address) {
        std::array<std::uint8_t, 1> byte{0xFF};
        const Poll read = readRam(address, byte);
        if (read != Poll::Met) return read;
        return byte[0] == 0 ? Poll::Met : Poll::Pending;
    }

    // One record a cycle of the log of the expander on the line, from index x on, until one of the block
    // tells that the command was carried out.
    Poll nextLogRecordEnds(int& x, int code) {
        std::array<std::uint8_t, 1> next{};
        if (ReadRam(m_d.port(), kRamNextLogIndex, next) != kLinkOk) return failed();
        if (next[0] == x) return Poll::Pending;
        std::array<std::uint8_t, kLogRecordSize> record{};
        const auto address =
            static_cast<std::uint16_t>(kRomEventLog + kLogRecordSize * static_cast<unsigned>(x));
        if (ReadRom(m_d.port(), address, record) != kLinkOk) return failed();
        x = (x + 1) % kLogRecords;
        return recordEnds(record, code) ? Poll::Met : Poll::Pending;
    }

    bool recordEnds(const std::array<std::uint8_t, kLogRecordSize>& r, int code) const {
        if ((r[1] & 0x3F) != m_slot || r[4] >> 4 != m_i) return false;
        const bool removed = (r[1] & 0x80) != 0;
        if (r[0] == kKeySetChangedEvent) return true;
        if (r[0] != kKeyEvent) return false;
        return removed ? isRemoveCode(code) : isRegisterCode(code);
    }

    Poll failed() {
        m_d.port().Close();
        return Poll::Failed;
    }

    // The key's group bits in the block's extension block, read and written back.
    int writeGroup(int k, int group) {
        m_d.SetStatus("Group number programming");
        m_d.ShowProgress(0);
        const int b = block().DeviceBlockByte & 0x1F;
        const auto address = static_cast<std::uint16_t>(
            kRomExtBlocks + kExtBlockSize * static_cast<unsigned>(b) + kKeyGroupsByte + k / 4);
        std::array<std::uint8_t, 1> byte{};
        if (readRom(address, byte) != kRunOk) return kRunExchangeFailed;
        m_d.ShowProgress(50);
        const int shift = 2 * (k % 4);
        byte[0] = LowByte((byte[0] & ~(3u << shift)) | static_cast<unsigned>(group) << shift);
        if (writeRom(address, byte) != kRunOk) return kRunExchangeFailed;
        m_d.ShowProgress(100);
        return kRunOk;
    }

    // A wait of `limitSeconds`: one that gives up fails once its bar passes 100; the others only show the
    // limit and run until their condition is met or Cancel is pressed.
    WaitEnd wait(const std::string& status, int limitSeconds, bool givesUp, std::uint32_t cycleMs,
                 const std::function<Poll()>& poll) {
        Clock& clock = m_d.services().clock;
        m_d.SetStatus(status);
        m_d.SetPercentText(" 0 s");
        m_d.SetProgressBar(0);
        m_d.m_bCancel = false;
        const std::uint64_t start = clock.now();
        for (;;) {
            switch (poll()) {
                case Poll::Met:
                    return WaitEnd::Met;
                case Poll::Failed:
                    return WaitEnd::Failed;
                case Poll::Cancelled:
                    return WaitEnd::Cancelled;
                case Poll::Pending:
                    break;
            }
            const std::uint64_t elapsedMs = clock.now() - start;
            const auto bar = static_cast<int>(elapsedMs / (10u * static_cast<unsigned>(limitSeconds)));
            m_d.SetPercentText(FormatCompletedText(static_cast<double>(elapsedMs) / 1000.0, limitSeconds));
            m_d.SetProgressBar(std::min(bar, 100));
            m_d.Refresh();
            m_d.PumpDialogMessages();
            if (givesUp && bar > 100) return WaitEnd::TimedOut;
            if (m_d.m_bCancel) return WaitEnd::Cancelled;
            m_d.Wait(cycleMs);
            if (m_d.m_bCancel) return WaitEnd::Cancelled;
        }
    }

    CProgramDialog& m_d;
    const int m_i;
    const int m_slot;
    bool m_remote = false;
};

// Both key runners: a request naming no block stops at once. The port stays open after a register or
// removal (the window closes it); the reading ends its session.
int runKeyOperation(CProgramDialog& d, int (KeyOperation::*step)()) {
    KeyOperation op(d);
    if (!op.valid()) return kRunStopped;
    if (const int result = op.open(); result != kRunOk) return result;
    return (op.*step)();
}

}  // namespace

int CProgramDialog::ProgramTouchMemoryKeys() {
    return runKeyOperation(*this, &KeyOperation::programKey);
}

int CProgramDialog::ExchangeWithKeyModule() {
    return runKeyOperation(*this, &KeyOperation::readKeys);
}

}  // namespace vessari
