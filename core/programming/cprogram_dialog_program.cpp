// Writing the model's configuration into an expander or a router, directly or through the CN, and the
// programming event in the connected expander's log.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "core/programming/cprogram_dialog.h"
#include "core/programming/expander_image.h"
#include "core/programming/message_text.h"
#include "core/programming/settings_memory.h"

namespace vessari {
namespace {

// Pause before the record written at kRomNodeCodes during direct programming.
constexpr std::uint32_t kBeforeNodeCodesMs = 500;
// Pause after each record written over the link, and after the extra block.
constexpr std::uint32_t kAfterRecordMs = 120;
// The two restart pauses of finishDirectly: before the restart request, and after it succeeds.
constexpr std::uint32_t kBeforeRestartMs = 300;
constexpr std::uint32_t kAfterRestartMs = 1000;
// Firmware below this version is refused for expanders only under dynamic routing, and for routers
// in every case.
constexpr int kFirstDynamicRoutingFirmware = 8;
// Byte 0 of the event built by programmingEvent; SendChangeNotice also writes this value over 0x44
// and 0x45 for old firmware.
constexpr std::uint8_t kProgrammingEvent = 0x41;
constexpr std::uint8_t kProgrammingEventFlags = 0x80;
// Byte 3 of the event, used only when a router is programmed directly; every other path passes
// 0x00.
constexpr std::uint8_t kRouterEventType = 0x20;

constexpr const char* kNumbersCaption = "Programming error (expanders' different numbers)";
constexpr const char* kVersionCaption = "Programming error (version numbers mismatch)";
constexpr const char* kProgrammingCaption = "Programming error";

constexpr const char* kExpanderRemoteQuestion =
    "Expander, which is connected to a PC, has the number 0.\nProgramming can be held remotely. \nMeanwhile "
    "the expander must satisfy the following requirements: \n1) It must be at least once locally programmed "
    "(through the port RS232)\n2) It should be turned on and be connected with CN (OstraO).\n\n Should "
    "remote "
    "programming be proceeded?";
constexpr const char* kRouterRemoteQuestion =
    "Expander, which is connected to a PC, has the number 0.\nProgramming can be held remotely. \nRouter "
    "must "
    "herewith meet the fol. requirements: \n1) It must be at least once locally programmed (through the port "
    "RS232)\n2)  It should be turned on and be connected with TesmarSystem (OstraO).\n\n Should remote "
    "programming be proceeded?";
constexpr const char* kExpanderNeverProgrammed =
    "Expander is neccesary to at least once\nprogram through RS-232 (or, if programming\nhave been hold "
    "before, it's necessary to read its properties first)!\n\nOnly after this remote programming becomes "
    "possible.";
constexpr const char* kRouterNeverProgrammed =
    "Router must be at least once\nprogram through RS-232 (or, if programming\nhave been hold before, it's "
    "necessary to read its properties first)!\n\nOnly after this remote programming becomes possible.";

// Fills %d with the firmware version derived from the identity byte.
std::string versionText(std::uint8_t identity) {
    return FormatMessageText(
        "To work in dynamic routing mode expander must be\r\nfirmware version is not older than 8.\r\n\r\n"
        "Expander, which is connected to a PC, has the firmware version number %d.\r\n\r\nChange of firmware "
        "version number can be executed at the production-plant.",
        firmwareVersion(identity));
}

// Types other than 0 and 1 all get the third name.
const char* expanderTypeName(int type) {
    switch (type) {
        case 0:
            return "''TMEK''";
        case 1:
            return "''NKV-TL''";
        default:
            return "''TMEF-240''";
    }
}

// Layout: {0x41, 0x80, number, type byte, number << 4}. The cast keeps only the low nibble in byte
// 4: number 3 gives 0x30, while number 20 gives 320, which truncates to 0x40.
std::array<std::uint8_t, 5> programmingEvent(int number, std::uint8_t typeByte) {
    return {kProgrammingEvent, kProgrammingEventFlags, static_cast<std::uint8_t>(number), typeByte,
            static_cast<std::uint8_t>(number << 4)};
}

// One node's programming: the steps an expander and a router share.
class NodeProgramming {
public:
    // Holds a reference to the dialog, so the dialog must outlive this object.
    explicit NodeProgramming(CProgramDialog& d) : m_d(d) {}

    // Connects with the node's own code (the CN's when the node refuses it), then reads the connected
    // node's identity block: its system code must be the model's or the cleared one. 0, 1 when the
    // connection failed, or 2.
    int connectAndCheck(ConnectionInfo& id, std::uint16_t& code, int& number) {
        // On a failed connection the port is left as ConnectWithOwnOrCnCode leaves it; only a
        // failed check below closes it here.
        if (m_d.ConnectWithOwnOrCnCode(id) != kRunOk) return kRunConnectFailed;
        // The check fills the connected node's system code and number, which the callers use to
        // decide between refusing, direct and remote programming.
        if (m_d.CheckConnectedExpander(kCheckSystemOrCleared, code, number) == kRunOk) return kRunOk;
        m_d.port().Close();
        return kRunExchangeFailed;
    }

    // A refusal: its message, the port closed, result 10.
    int refuse(const std::string& text, const char* caption) {
        m_d.messages().show(text, caption, MsgIcon::Error);
        // Refusals and declined confirmations share stop, so both end with kRunStopped rather than
        // an exchange failure.
        return stop();
    }

    int stop() {
        m_d.port().Close();
        return kRunStopped;
    }

    bool confirmRemote(const char* question) {
        // Only Yes counts; closing the box or answering No declines.
        return m_d.messages().show(question, "Confirmation request", MsgIcon::Question, MsgButtons::YesNo) ==
               MsgAnswer::Yes;
    }

    // The records over the link, in list order; Cancel between records ends the session.
    int writeDirectly(const ExpanderImage& image) {
        // Progress runs from record 0 to the last index. With 5 records, k = 2 gives 100*2/4 = 50;
        // a single record has last 0 and jumps straight to 100.
        const std::size_t last = image.empty() ? 0 : image.size() - 1;
        for (std::size_t k = 0; k < image.size(); ++k) {
            const ImageBlock& block = image[k];
            // Cancel is looked at before each record, so a record already started is always
            // finished.
            if (const int result = cancelPoint(); result != kRunOk) return result;
            if (block.address == kRomNodeCodes) m_d.Wait(kBeforeNodeCodesMs);
            if (const int result = writeRecord(block.address, block.bytes()); result != kRunOk) return result;
            m_d.ShowProgress(last == 0 ? 100 : static_cast<int>(100 * k / last));
            m_d.Wait(kAfterRecordMs);
        }
        return kRunOk;
    }

    // Closes the port on any link failure, so callers only need to pass the result on.
    int writeRecord(std::uint16_t address, std::span<const std::uint8_t> bytes) {
        if (WriteRom(m_d.port(), address, bytes) == kLinkOk) return kRunOk;
        m_d.port().Close();
        return kRunExchangeFailed;
    }

    // The change notice, then the restart that makes the node take its new settings.
    int finishDirectly(std::span<const std::uint8_t, 5> event, std::uint8_t identity,
                       const char* restartText) {
        m_d.ShowProgress(100);
        // SendChangeNotice closes the port itself when its write fails.
        if (m_d.SendChangeNotice(event, identity) != kRunOk) return kRunExchangeFailed;
        m_d.Wait(kBeforeRestartMs);
        m_d.SetStatus(restartText);
        m_d.ShowProgress(0);
        if (RestartExpander(m_d.port()) != kLinkOk) {
            m_d.port().Close();
            return kRunExchangeFailed;
        }
        m_d.ShowProgress(50);
        m_d.Wait(kAfterRestartMs);
        m_d.ShowProgress(100);
        return kRunOk;
    }

    // The records through the CN's mailbox in packets of at most 8 bytes, then the change notice in the
    // CN's log; no restart.
    int writeRemotely(const ExpanderImage& image, int node, std::uint16_t nodeAddress,
                      std::span<const std::uint8_t, 5> event, std::uint8_t cnIdentity) {
        // A node unknown to the coordinator ends as a stop (port closed, kRunStopped), not as an
        // exchange failure.
        if (m_d.CheckKnownToCoordinator(node) != kRunOk) return stop();
        Clock& clock = m_d.services().clock;
        const std::uint64_t start = clock.now();
        int total = 0;
        // Estimates the packet count for the progress text: a 20-byte block counts 20/8+1 = 3,
        // matching its packets at offsets 0, 8 and 16.
        for (const ImageBlock& block : image) total += block.count / kRadioPacketBytes + 1;
        int sent = 0;
        for (const ImageBlock& block : image) {
            if (const int result = cancelPoint(); result != kRunOk) return result;
            for (std::size_t at = 0; at < block.count; at += kRadioPacketBytes) {
                const auto length = static_cast<int>(std::min(kRadioPacketBytes, block.count - at));
                // Remote offsets are relative to kRomStart and are sent with ram false. A block at
                // kRomStart+0x40 sends its second packet at offset 0x48.
                const auto offset = static_cast<std::uint16_t>(block.address + at - kRomStart);
                // The subspan carries all the bytes left in the block, but SendRadioPacket copies
                // only length of them.
                if (m_d.SendRadioPacket(nodeAddress, offset, false, length, block.bytes().subspan(at)) != 0)
                    return packetFailed();
                ++sent;
                m_d.SetStatus(
                    remoteProgressText(sent, total, static_cast<double>(clock.now() - start) / 1000.0));
            }
            m_d.Refresh();
        }
        // The notice goes over the port to the connected device, using the identity read at
        // connection.
        if (m_d.SendChangeNotice(event, cnIdentity) != kRunOk) return kRunExchangeFailed;
        return kRunOk;
    }

private:
    // Pumps dialog messages first, so a Cancel pressed during the previous record or packet is
    // seen here.
    int cancelPoint() {
        m_d.PumpDialogMessages();
        return m_d.m_bCancel ? cancelled() : kRunOk;
    }

    // Cancel ends the session with the connected expander.
    int cancelled() {
        // Cancel ends through FinishProgramming rather than a plain port close.
        m_d.FinishProgramming();
        return kRunStopped;
    }

    // A packet Cancel stopped ends as a Cancel between records; any other failure has shown its message.
    int packetFailed() {
        // Tells a packet stopped by the user apart from a radio or link failure, so both paths end
        // the same way a Cancel between records does.
        if (m_d.RadioCancelled()) return cancelled();
        m_d.port().Close();
        return kRunExchangeFailed;
    }

    static std::string remoteProgressText(int sent, int total, double elapsed) {
        const double percent = 100.0 * sent / total;
        // Linear extrapolation from the share already sent: 3 of 12 packets after 6 s gives 25%,
        // and (75/25)*6 = 18 s remaining.
        const double remaining = (100.0 - percent) / percent * elapsed;
        char text[256];
        std::snprintf(text, sizeof text, "Properties programming : %2.0f%%\nCompleted: %s\nRemaining: %s",
                      percent, FormatProgressTime(elapsed).c_str(), FormatProgressTime(remaining).c_str());
        return text;
    }

    CProgramDialog& m_d;
};

// A cleared expander held none of the model's devices: each has to be programmed again.
void markDevicesNotStored(ExpanderRecord& e) {
    for (ChildDeviceRecord& device : e.Devices) {
        // Each device loses its stored flag and is marked both not programmed and pending for
        // radio.
        DeviceWordBits::Stored::assign(device.DeviceWord, 0);
        DeviceWordBits::NotProgrammed::assign(device.DeviceWord, 1);
        DeviceWordBits::RadioPending::assign(device.DeviceWord, 1);
    }
}

// The global-device mirrors the image carried are now stored in the expander.
void markMirrorsStored(const ExpanderImage& image, ExpanderRecord& e) {
    // One past the last global-device entry: one entry of kDeviceEntrySize for each slot from
    // kFirstGlobalSlot below kDeviceSlots.
    constexpr std::uint32_t mirrorsEnd =
        kRomGlobalDeviceEntries + kDeviceEntrySize * (kDeviceSlots - kFirstGlobalSlot);
    for (const ImageBlock& block : image) {
        if (block.address < kRomGlobalDeviceEntries || block.address >= mirrorsEnd) continue;
        // Only the block's start address selects the slot: a block at kRomGlobalDeviceEntries +
        // 2*kDeviceEntrySize marks slot kFirstGlobalSlot+2.
        const auto slot = kFirstGlobalSlot + (block.address - kRomGlobalDeviceEntries) / kDeviceEntrySize;
        DeviceWordBits::Stored::assign(e.Devices[slot].DeviceWord, 1);
    }
}

}  // namespace

int CProgramDialog::ProgramExpander() {
    const int i = m_nExpander;
    // Without a model or a valid index nothing touches the port.
    if (!m_pModel || i < 0 || i >= kExpanderCount) return kRunStopped;
    SystemModel& m = model();
    NodeProgramming programming(*this);

    ConnectionInfo id;
    std::uint16_t code = 0;
    int n = 0;
    if (const int result = programming.connectAndCheck(id, code, n); result != kRunOk) return result;
    // A cleared node takes any number and is always programmed directly.
    const bool cleared = code == kClearedSystemCode;
    // The connected expander must carry the target's number, or 0, or the cleared code. For
    // example, target 3 with a connected expander numbered 5 is refused.
    if (n != i && n != 0 && !cleared)
        return programming.refuse(
            FormatMessageText("Expander, which is connected to a PC, has the number %d.", n),
            kNumbersCaption);
    if (isDynamicRouting(m) && firmwareVersion(id.identity) < kFirstDynamicRoutingFirmware)
        return programming.refuse(versionText(id.identity), kVersionCaption);

    // Number 0 on the link while another expander is the target means the target is reached
    // through the CN. Target 0 with number 0 is programmed directly.
    const bool remote = n == 0 && i != 0 && !cleared;
    if (remote && !programming.confirmRemote(kExpanderRemoteQuestion)) return programming.stop();
    if (remote) {
        // Remote programming needs the model to record an earlier programming of this expander.
        if (!ExpanderStateBits::Programmed::test(m.Expanders[i].ExpanderState))
            return programming.refuse(kExpanderNeverProgrammed, kProgrammingCaption);
    } else {
        // The kind check applies only to the device on the link, so it runs only for direct
        // programming.
        const int type =
            static_cast<int>(ExpanderHeaderBits::ExpanderType::get(m.Expanders[i].ExpanderHeader));
        if (const std::string text = ExpanderKindMismatch(id.identity, type); !text.empty())
            return programming.refuse(text, "Programming error.");
    }

    // The reconnection comes before the image is built; its failure returns without further
    // messages from here.
    if (ReconnectIdentified(remote, id) != kRunOk) return kRunConnectFailed;
    StoreConnectedIdentity(id, n, code);
    const ExpanderImage image = BuildExpanderImage(m, i, remote);
    SetStatus("Expander programming");
    ShowProgress(0);

    const auto event = programmingEvent(i, 0x00);
    if (remote) {
        const auto address =
            static_cast<std::uint16_t>(ExpanderHeaderBits::Address::get(m.Expanders[i].ExpanderHeader));
        if (const int result = programming.writeRemotely(image, i, address, event, id.identity);
            result != kRunOk)
            return result;
    } else {
        if (const int result = programming.writeDirectly(image); result != kRunOk) return result;
        // Only this identity gets the extra block, after the image and before the change notice
        // and restart.
        if (id.identity == kExtraBlockIdentity) {
            if (const int result = programming.writeRecord(kRomExtraBlock, kExtraBlock); result != kRunOk)
                return result;
            Wait(kAfterRecordMs);
        }
        if (const int result = programming.finishDirectly(event, id.identity, "Expander restart ...");
            result != kRunOk)
            return result;
    }

    // After a cleared expander the model changed, so it is marked unsaved.
    if (cleared) {
        markDevicesNotStored(m.Expanders[i]);
        setSaved(m, false);
    }
    // Runs for both paths, since the image carried the same mirror records either way.
    markMirrorsStored(image, m.Expanders[i]);
    port().Close();
    return kRunOk;
}

int CProgramDialog::ProgramRouter() {
    const int node = m_nExpander;
    // Routers are numbered after expanders: node kExpanderCount + r is router r.
    const int r = node - kExpanderCount;
    if (!m_pModel || r < 0 || r >= kRouterCount) return kRunStopped;
    SystemModel& m = model();
    NodeProgramming programming(*this);

    ConnectionInfo id;
    std::uint16_t code = 0;
    int n = 0;
    if (const int result = programming.connectAndCheck(id, code, n); result != kRunOk) return result;
    const bool cleared = code == kClearedSystemCode;
    // Tells whether the wrong device is another router or an expander, using the same split by
    // kExpanderCount.
    if (n != node && n != 0 && !cleared) {
        return programming.refuse(
            n >= kExpanderCount
                ? FormatMessageText("Router to which a PC is connected has number %d.", n - kExpanderCount)
                : FormatMessageText("Instead of router PC is connecetd to expander number %d.", n),
            kNumbersCaption);
    }
    // Unlike expanders, routers need this firmware version whatever the routing mode.
    if (firmwareVersion(id.identity) < kFirstDynamicRoutingFirmware)
        return programming.refuse(versionText(id.identity), kVersionCaption);

    // There is no node != 0 test as for expanders, since a router's node number is never below
    // kExpanderCount. Routers also get no kind check.
    const bool remote = n == 0 && !cleared;
    if (remote) {
        if (!programming.confirmRemote(kRouterRemoteQuestion)) return programming.stop();
        if (!RouterFlagsBits::Programmed::test(m.Routers[r].RouterFlags))
            return programming.refuse(kRouterNeverProgrammed, kProgrammingCaption);
    }

    if (ReconnectIdentified(remote, id) != kRunOk) return kRunConnectFailed;
    StoreConnectedIdentity(id, n, code);
    const ExpanderImage image = BuildRouterImage(m, r, remote);
    SetStatus("Router programming");
    ShowProgress(0);

    if (remote) {
        const auto address =
            static_cast<std::uint16_t>(RouterFlagsBits::Address::get(m.Routers[r].RouterFlags));
        // The coordinator check gets the node number, while the event carries the router index r
        // with type byte 0x00.
        if (const int result =
                programming.writeRemotely(image, node, address, programmingEvent(r, 0x00), id.identity);
            result != kRunOk)
            return result;
    } else {
        // Routers get no extra block, and the direct event carries kRouterEventType.
        if (const int result = programming.writeDirectly(image); result != kRunOk) return result;
        if (const int result = programming.finishDirectly(programmingEvent(r, kRouterEventType), id.identity,
                                                          "Router restart ...");
            result != kRunOk)
            return result;
    }
    // Router programming changes no device flags in the model.
    port().Close();
    return kRunOk;
}

std::string ExpanderKindMismatch(std::uint8_t identity, int type) {
    // Kinds 1 and 5 are the family of expander type 0; every other kind is not.
    const int kind = identityKind(identity);
    // An empty string means the kinds agree. Kind 5 against type 1 fails the test and yields the
    // message.
    if ((kind == 1 || kind == 5) == (type == 0)) return {};
    return std::string("PC is connected with device: ") + ExpanderKindName(identity) +
           ",\nInstead of expected: " + expanderTypeName(type);
}

int CProgramDialog::SendChangeNotice(std::span<const std::uint8_t, 5> event, std::uint8_t identity) {
    // Single-antenna kinds keep no programming events.
    const int kind = identityKind(identity);
    // These kinds return success without writing anything.
    if (kind >= 1 && kind <= 3) return kRunOk;
    std::array<std::uint8_t, 5> bytes{};
    std::copy(event.begin(), event.end(), bytes.begin());
    std::size_t count = bytes.size();
    // Old firmware takes four bytes and knows only the programming event, with the node number in byte 2.
    if (firmwareVersion(identity) <= 2) {
        // Only 0x44 and 0x45 are rewritten. The number comes back from byte 4's high nibble: 0x30
        // gives 3. Events already built as 0x41 keep their bytes.
        if (bytes[0] == 0x44 || bytes[0] == 0x45) {
            bytes[0] = kProgrammingEvent;
            bytes[2] = static_cast<std::uint8_t>(bytes[4] >> 4);
        }
        // Byte 4 is dropped for this firmware.
        count = 4;
    }
    if (WriteLogEvent(port(), std::span(bytes.data(), count)) == kLinkOk) return kRunOk;
    // A failed write closes the port here, which finishDirectly and writeRemotely rely on.
    port().Close();
    return kRunExchangeFailed;
}

}  // namespace vessari
