// Another node through the CN's mailbox: radio writes, radio reads, and commands handed to child devices.
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>

#include "core/model/bit_field.h"
#include "core/programming/cprogram_dialog.h"
#include "core/programming/settings_memory.h"

namespace vessari {
namespace {

using Mailbox = std::array<std::uint8_t, kMailboxSize>;

constexpr int kRadioAttempts = 10;
constexpr int kMailboxChecks = 50;  // reads of mailbox byte 0 before the CN counts as not taking it
constexpr std::uint32_t kMailboxCheckPauseMs = 10;
constexpr std::uint32_t kWritePauseMs = 120;  // before each radio write
constexpr std::uint32_t kReadPauseMs = 1;     // before each radio read
constexpr std::uint64_t kAttemptSeconds = 6;  // an attempt ends once more whole seconds have passed
constexpr int kCountdownSeconds = 60;         // what the countdown starts from: ten attempts of six seconds
constexpr std::uint8_t kNoExpanderNumber = 16;

constexpr std::uint32_t kDirectCommandPauseMs = 10;
constexpr std::uint32_t kDeliveryPollMs = 100;
// Delivery limits by control period index, and the margin added to each.
constexpr std::array<int, 4> kDeliveryLimitSeconds = {15, 35, 65, 125};
constexpr int kDeliveryMarginSeconds = 10;

enum class RadioOutcome { Answered, NoAnswer, Cancelled, ExchangeFailed, NotTaken };

// Offset bits 8-11; an absolute settings-memory address is reduced to its low 11 bits.
std::uint8_t offsetHighNibble(std::uint16_t offset, bool ram) {
    const bool absolute = !ram && offset >= kRomStart && offset < 0x7000;
    return LowByte((absolute ? offset & 0x07FF : offset) >> 8) & 0x0F;
}

// Byte 4 of a write, byte 5 of a read: offset bits 8-11, the space flag and count - 1.
std::uint8_t offsetCountByte(std::uint16_t offset, bool ram, int count) {
    return LowByte(offsetHighNibble(offset, ram) | (ram ? 0x10 : 0x00) | (count - 1) << 5);
}

// Bytes 1 and 2 of both requests: the address digits, or the dynamic-routing mark.
void putNodeAddress(Mailbox& m, std::uint16_t nodeAddress, bool dynamic) {
    m[1] = LowByte(nodeAddress >> 2);
    m[2] = dynamic ? kDynamicRoutingMark : LowByte((nodeAddress & 3) << 6);
}

// In static routing the CN names the node that echoed by its number: that of the present expander at
// this address.
std::uint8_t staticEchoNumber(const SystemModel& m, std::uint16_t nodeAddress) {
    for (int i = 0; i < kExpanderCount; ++i) {
        if (isExpanderPresent(m, i) &&
            ExpanderHeaderBits::Address::get(m.Expanders[i].ExpanderHeader) == nodeAddress)
            return LowByte(static_cast<unsigned>(i));
    }
    return kNoExpanderNumber;
}

std::string countdownText(int seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "Reception: %3.0f sec ...", static_cast<double>(std::max(seconds, 0)));
    return text;
}

struct RadioRequest {
    Mailbox bytes{};
    const char* startText = "";
    std::uint32_t startPauseMs = 0;
    std::function<bool(const Mailbox&)> accepts;
};

class RadioExchange {
public:
    explicit RadioExchange(CProgramDialog& d) : m_d(d) {}

    // Up to ten attempts of writing the request and watching the answer buffer for what it accepts. A
    // Cancel left from before does not count; one pressed from here on ends the request.
    RadioOutcome run(const RadioRequest& request, Mailbox& answer) {
        m_d.m_bCancel = false;
        const RadioOutcome outcome = attempts(request, answer);
        m_d.SetPercentText(countdownText(0));
        m_d.SetProgressBar(100);
        m_d.Refresh();
        return outcome;
    }

private:
    RadioOutcome attempts(const RadioRequest& request, Mailbox& answer) {
        for (int attempt = 0; attempt < kRadioAttempts; ++attempt) {
            m_d.ShowProgress(0);
            m_d.SetPercentText(request.startText);
            m_d.Refresh();
            m_d.Wait(request.startPauseMs);
            if (m_d.m_bCancel) return RadioOutcome::Cancelled;
            if (const auto handed = handOver(request.bytes)) return *handed;
            m_d.ShowProgress(100);
            m_d.SetPercentText("Reception:");
            m_d.SetProgressBar(0);
            const RadioOutcome outcome = receive(request, attempt, answer);
            if (outcome != RadioOutcome::NoAnswer) return outcome;
        }
        m_d.messages().show("No response from remote expander", "Remote reading error", MsgIcon::Error);
        m_d.m_bCancel = true;
        return RadioOutcome::NoAnswer;
    }

    // Writes the mailbox and waits for the CN to clear its byte 0; nothing when it has taken the request.
    std::optional<RadioOutcome> handOver(const Mailbox& request) {
        if (WriteRam(m_d.port(), kRamCommandMailbox, request) != kLinkOk) return failed();
        for (int check = 0; check < kMailboxChecks; ++check) {
            if (check > 0) m_d.Wait(kMailboxCheckPauseMs);
            std::array<std::uint8_t, 1> first{};
            if (ReadRam(m_d.port(), kRamCommandMailbox, first) != kLinkOk) return failed();
            if (first[0] == 0) return std::nullopt;
        }
        m_d.messages().show("Expander isn't proceeding the command sent", "Error", MsgIcon::Error);
        return RadioOutcome::NotTaken;
    }

    RadioOutcome failed() {
        m_d.port().Close();
        return RadioOutcome::ExchangeFailed;
    }

    // One attempt's watch of the answer buffer.
    RadioOutcome receive(const RadioRequest& request, int attempt, Mailbox& answer) {
        Clock& clock = m_d.services().clock;
        const std::uint64_t start = clock.now();
        int bar = 0;
        for (;;) {
            if (m_d.m_bCancel) return RadioOutcome::Cancelled;
            answer.fill(0);
            if (ReadRam(m_d.port(), kRamRadioAnswerBuffer, answer) != kLinkOk) return failed();
            if (answer[0] != 0 && request.accepts(answer)) return RadioOutcome::Answered;
            const auto seconds = static_cast<int>((clock.now() - start) / 1000);
            m_d.SetPercentText(countdownText(kCountdownSeconds - (seconds + 6 * attempt)));
            bar = bar >= 100 ? 0 : bar + 1;
            m_d.SetProgressBar(bar);
            m_d.Refresh();
            if (static_cast<std::uint64_t>(seconds) > kAttemptSeconds) return RadioOutcome::NoAnswer;
            m_d.PumpDialogMessages();
        }
    }

    CProgramDialog& m_d;
};

int radioResult(RadioOutcome outcome) {
    switch (outcome) {
        case RadioOutcome::Answered:
            return 0;
        case RadioOutcome::NoAnswer:
        case RadioOutcome::Cancelled:
            return 1;
        case RadioOutcome::ExchangeFailed:
            return 2;
        case RadioOutcome::NotTaken:
            return 3;
    }
    return 1;
}

}  // namespace

std::string FormatCompletedText(double elapsed, double limit) {
    return "Completed " + FormatProgressTime(elapsed) + " out of " + FormatProgressTime(limit);
}

int CommandLimitSeconds(int periodIndex) {
    return kDeliveryLimitSeconds[static_cast<std::size_t>(periodIndex & 3)] + kDeliveryMarginSeconds;
}

int CProgramDialog::SendRadioPacket(std::uint16_t nodeAddress, std::uint16_t offset, bool ram, int count,
                                    std::span<const std::uint8_t> data) {
    m_bRadioCancelled = false;
    if (count == 0) return 0;
    // A caller's slip: nothing that a mailbox request can carry.
    if (count < 0 || count > static_cast<int>(kRadioPacketBytes) ||
        data.size() < static_cast<std::size_t>(count))
        return 3;
    const bool dynamic = isDynamicRouting(model());

    RadioRequest request;
    Mailbox& r = request.bytes;
    r[0] = MBX_CMD_RADIO;
    putNodeAddress(r, nodeAddress, dynamic);
    r[3] = LowByte(offset);
    r[4] = offsetCountByte(offset, ram, count);
    std::copy_n(data.begin(), count, r.begin() + 5);

    Mailbox echo{};
    echo[0] = MBX_CMD_RADIO;
    echo[1] = dynamic ? kDynamicRoutingMark : 0x00;
    echo[2] = dynamic ? LowByte(nodeAddress >> 2) : staticEchoNumber(model(), nodeAddress);
    std::copy(r.begin() + 3, r.begin() + 13, echo.begin() + 3);

    request.startText = "Transmission";
    request.startPauseMs = kWritePauseMs;
    request.accepts = [&echo](const Mailbox& answer) { return answer == echo; };
    Mailbox answer{};
    const RadioOutcome outcome = RadioExchange(*this).run(request, answer);
    m_bRadioCancelled = outcome == RadioOutcome::Cancelled;
    m_bRadioCancelHeard = m_bRadioCancelHeard || m_bRadioCancelled;
    return radioResult(outcome);
}

int CProgramDialog::RequestRadioAnswer(std::uint16_t nodeAddress, std::uint16_t offset, bool ram, int count,
                                       std::span<std::uint8_t> out) {
    m_bRadioCancelled = false;
    if (count < 1 || count > static_cast<int>(kRadioPacketBytes) ||
        out.size() < static_cast<std::size_t>(count)) {
        port().Close();
        return 3;
    }
    const bool dynamic = isDynamicRouting(model());
    const std::uint8_t offsetLow = LowByte(offset);
    const std::uint8_t offsetHigh = offsetHighNibble(offset, ram);

    RadioRequest request;
    Mailbox& r = request.bytes;
    r[0] = MBX_CMD_CONTROL;
    putNodeAddress(r, nodeAddress, dynamic);
    r[3] = kMailboxReadSubCode;
    r[4] = offsetLow;
    r[5] = offsetCountByte(offset, ram, count);

    const int number = m_nExpander;
    request.startText = "Request";
    request.startPauseMs = kReadPauseMs;
    request.accepts = [=](const Mailbox& a) {
        return a[0] == MBX_CMD_RADIO && a[1] == (dynamic ? kDynamicRoutingMark : 0x00) &&
               (a[2] & 0x1F) == number && a[3] == offsetLow && (a[4] & 0x0F) == offsetHigh &&
               ((a[4] & 0x10) != 0) == ram && (a[4] & 0xE0) == 0xE0;
    };
    Mailbox answer{};
    const RadioOutcome outcome = RadioExchange(*this).run(request, answer);
    m_bRadioCancelled = outcome == RadioOutcome::Cancelled;
    m_bRadioCancelHeard = m_bRadioCancelHeard || m_bRadioCancelled;
    const int result = radioResult(outcome);
    if (result != 0) {
        port().Close();
        return result;
    }
    std::copy_n(answer.begin() + 5, count, out.begin());
    SetPercentText("Reception:");
    SetProgressBar(100);
    Refresh();
    return 0;
}

int CProgramDialog::SendRemoteCommand(std::uint8_t command, bool remote, int periodIndex) {
    const int slot = m_nParam;
    const int i = m_nExpander;
    if (slot < 1 || slot >= kDeviceSlots || i < 0 || i >= kExpanderCount) {
        port().Close();
        return 2;
    }
    const auto address = static_cast<std::uint16_t>(kRamDeviceCommandBytes + slot);
    const auto nodeAddress =
        static_cast<std::uint16_t>(ExpanderHeaderBits::Address::get(model().Expanders[i].ExpanderHeader));
    const std::array<std::uint8_t, 1> commandByte{command};

    if (!remote) {
        SetStatus("Command transmission ...");
        ShowProgress(0);
        if (WriteRam(port(), address, commandByte) != kLinkOk) {
            port().Close();
            return 2;
        }
        ShowProgress(100);
        Wait(kDirectCommandPauseMs);
    } else {
        SetStatus("Remote transmission of command ...");
        // A radio write that failed ends here: the command never reached the node.
        if (SendRadioPacket(nodeAddress, address, true, 1, commandByte) != 0) {
            port().Close();
            return 2;
        }
        ShowProgress(100);
    }

    Clock& clock = services().clock;
    const std::uint64_t start = clock.now();
    SetPercentText(" 0 s");
    SetProgressBar(0);
    m_bCancel = false;
    const double limit = CommandLimitSeconds(periodIndex);
    std::array<std::uint8_t, 1> waiting{0xFF};
    do {
        SetStatus("Waiting for command sending ...");
        waiting[0] = 0xFF;
        const int read = remote ? RequestRadioAnswer(nodeAddress, address, true, 1, waiting)
                                : ReadRam(port(), address, waiting);
        if (read != 0) {
            port().Close();
            return 2;
        }
        const double elapsed = static_cast<double>(clock.now() - start) / 1000.0;
        SetPercentText(FormatCompletedText(elapsed, limit));
        SetProgressBar(std::clamp(static_cast<int>(elapsed / limit * 100), 0, 100));
        Refresh();
        // A command delivered counts as delivered, however long it took.
        if (waiting[0] == 0) {
            m_bCancel = true;
            break;
        }
        if (elapsed > limit) {
            messages().show("Can't send command to child device!\n", "Operation error", MsgIcon::Error);
            return 1;
        }
        Wait(kDeliveryPollMs);
        PumpDialogMessages();
    } while (!m_bCancel);
    if (waiting[0] == 0) return 0;
    // Only the user's Cancel ends the wait before the delivery: the operation was cancelled, not failed.
    m_bRadioCancelHeard = true;
    return 1;
}

}  // namespace vessari
