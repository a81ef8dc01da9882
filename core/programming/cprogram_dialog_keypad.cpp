// The keypad runners: the system written into a KM-R keypad, and read back from one into a new system.
#include <array>
#include <vector>

#include "core/files/program_settings.h"
#include "core/programming/cprogram_dialog.h"
#include "core/programming/message_text.h"

namespace vessari {
namespace {

constexpr const char* kConnectKeypadText =
    "Connect KM-R to the RS-232-port of a PC and\nswitch into the keypad window:\n"
    "'Menu->Configuration->Synchronization with PC'";
constexpr std::uint32_t kIdentityRetryMs = 20;
constexpr int kWaitBarStep = 5;
constexpr std::uint32_t kKeypadBlockPauseMs = 1;
constexpr std::uint32_t kClosingPauseMs = 1000;

// Every exchange with the keypad: the expander commands and retries under the keypad's header.
int keypadExchange(CProgramDialog& d, std::span<const std::uint8_t> request, std::span<std::uint8_t> answer) {
    return d.port().Exchange(kExchangeTries, request, answer, static_cast<int>(answer.size()),
                             kExchangeDelayMs, LINK_HDR_KEYPAD);
}

std::vector<std::uint8_t> memoryRequest(std::uint8_t command, std::uint16_t address) {
    return {command, static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address & 0xFF)};
}

int readKeypad(CProgramDialog& d, std::uint16_t address, std::span<std::uint8_t> out) {
    auto request = memoryRequest(EXP_CMD_READ_ROM, address);
    request.push_back(static_cast<std::uint8_t>(out.size()));
    std::vector<std::uint8_t> answer(out.size() + 1);
    const int result = keypadExchange(d, request, answer);
    if (result == kLinkOk) std::copy(answer.begin() + 1, answer.end(), out.begin());
    return result;
}

int writeKeypad(CProgramDialog& d, std::uint8_t command, std::uint16_t address,
                std::span<const std::uint8_t> bytes) {
    auto request = memoryRequest(command, address);
    request.insert(request.end(), bytes.begin(), bytes.end());
    std::array<std::uint8_t, 1> answer{};
    return keypadExchange(d, request, answer);
}

int fail(CProgramDialog& d, int result) {
    d.port().Close();
    return result;
}

// Opens the port and asks for the identity until the keypad's window is open or the user cancels.
int waitForKeypad(CProgramDialog& d, KeypadIdentity& identity) {
    if (d.port().Open() != kOpenOk) return kRunConnectFailed;
    d.m_bCancel = false;
    d.SetStatus(kConnectKeypadText);
    d.SetPercentText("Wait...");
    d.SetProgressBar(0);
    d.Refresh();
    // No time limit: the user opens the window when ready, or cancels.
    // Every read asks the same: an answer to an earlier one is the keypad's identity just as well.
    for (int bar = 0, asked = 0;; ++asked) {
        d.PumpDialogMessages();
        if (d.m_bCancel) return fail(d, kRunStopped);
        if (d.ReadKeypadIdentity(identity, asked > 0)) return kRunOk;
        d.Wait(kIdentityRetryMs);
        bar = (bar + kWaitBarStep) % 100;
        d.SetProgressBar(bar);
        d.Refresh();
    }
}

void showStart(CProgramDialog& d, const char* status) {
    d.SetStatus(status);
    d.SetPercentText(FormatMessageText("%d%%", 0));
    d.SetProgressBar(0);
}

void showBlockProgress(CProgramDialog& d, int n) {
    d.SetPercentText(FormatMessageText("%2.0f%%", n * 100.0 / kKeypadBlockCount));
    d.SetProgressBar(n * 100 / kKeypadBlockCount);
    d.Refresh();
}

std::uint16_t blockAddress(int n) {
    return static_cast<std::uint16_t>(kKeypadBlockSize * static_cast<std::size_t>(n));
}

// Every block of the image in its order, read or written by `move`; cancel between blocks.
template <class Move>
int moveBlocks(CProgramDialog& d, Move move) {
    for (int n = 0; n < kKeypadBlockCount; ++n) {
        d.PumpDialogMessages();
        if (d.m_bCancel) return kRunStopped;
        if (move(n) != kLinkOk) return kRunExchangeFailed;
        showBlockProgress(d, n);
        d.Wait(kKeypadBlockPauseMs);
    }
    return kRunOk;
}

int mod(int value, int n) {
    return ((value % n) + n) % n;
}

// The keypad's clock, in its own order: day, month, year, hour, minute, second.
int writeKeypadTime(CProgramDialog& d) {
    const CalendarTime t = d.services().clock.localTime();
    const std::array<std::uint8_t, 6> bytes{
        static_cast<std::uint8_t>(mod(t.day - 1, 31)),      static_cast<std::uint8_t>(mod(t.month - 1, 12)),
        static_cast<std::uint8_t>(mod(t.year - 2000, 100)), static_cast<std::uint8_t>(mod(t.hour, 24)),
        static_cast<std::uint8_t>(mod(t.minute, 60)),       static_cast<std::uint8_t>(mod(t.second, 60))};
    return writeKeypad(d, EXP_CMD_WRITE_RAM, kKeypadRamTime, bytes);
}

// The closing write ends the keypad's synchronisation; then the keypad gets a moment before the port goes.
int closeSynchronisation(CProgramDialog& d) {
    const std::array<std::uint8_t, 1> close{kKeypadCloseValue};
    if (writeKeypad(d, EXP_CMD_WRITE_RAM, kKeypadRamClose, close) != kLinkOk)
        return fail(d, kRunExchangeFailed);
    d.Wait(kClosingPauseMs);
    d.ShowProgress(100);
    d.port().Close();
    return kRunOk;
}

}  // namespace

bool CProgramDialog::ReadKeypadIdentity(KeypadIdentity& identity, bool again) {
    auto request = memoryRequest(EXP_CMD_READ_ROM, kKeypadIdentityAddress);
    request.push_back(static_cast<std::uint8_t>(identity.size()));
    std::array<std::uint8_t, kKeypadIdentitySize + 1> answer{};
    int received = 0;
    const int result =
        port().Transact(request, answer, static_cast<int>(answer.size()), received, LINK_HDR_KEYPAD,
                        again ? SerialPort::Try::Again : SerialPort::Try::First);
    // A shorter answer would leave stale bytes in place of the identity; the status is not looked at.
    if (result != kTransactOk || received != static_cast<int>(answer.size())) return false;
    std::copy(answer.begin() + 1, answer.end(), identity.begin());
    return true;
}

int CProgramDialog::ExportToKeypad() {
    KeypadReadout readout;
    if (const int r = waitForKeypad(*this, readout.identity); r != kRunOk) return r;
    const auto slotWord =
        static_cast<std::uint16_t>(kKeypadSlotWords + kKeypadSlotWordSize * keypadSlot(readout.identity));
    if (readKeypad(*this, kKeypadSystemCode, readout.systemCode) != kLinkOk ||
        readKeypad(*this, slotWord, readout.slotWord) != kLinkOk)
        return fail(*this, kRunExchangeFailed);

    const KeypadImage image = BuildKeypadImage(model(), readout);
    showStart(*this, "Export ...");
    const int written = moveBlocks(*this, [&](int n) {
        const auto block = std::span(image).subspan(blockAddress(n), kKeypadBlockSize);
        return writeKeypad(*this, EXP_CMD_WRITE_ROM, blockAddress(n), block);
    });
    if (written != kRunOk) return fail(*this, written);
    if (SettingsFlags::SyncTime::test(m_nSettingsFlags) && writeKeypadTime(*this) != kLinkOk)
        return fail(*this, kRunExchangeFailed);
    return closeSynchronisation(*this);
}

int CProgramDialog::ImportFromKeypad() {
    KeypadIdentity identity{};
    if (const int r = waitForKeypad(*this, identity); r != kRunOk) return r;
    KeypadImage image(kKeypadImageSize, 0xFF);
    showStart(*this, "Import ...");
    const int read = moveBlocks(*this, [&](int n) {
        return readKeypad(*this, blockAddress(n),
                          std::span(image).subspan(blockAddress(n), kKeypadBlockSize));
    });
    // Nothing reaches the model before the whole image is in.
    if (read != kRunOk) return fail(*this, read);
    DecodeKeypadImage(image, model());
    return closeSynchronisation(*this);
}

}  // namespace vessari
