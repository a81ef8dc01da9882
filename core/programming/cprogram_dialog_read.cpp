// Reading an expander's or a router's settings memory back into the model, directly or through the CN.
#include <array>
#include <cstdio>
#include <string>

#include "core/programming/cprogram_dialog.h"
#include "core/programming/expander_image_decoder.h"
#include "core/programming/message_text.h"
#include "core/programming/settings_memory.h"

namespace vessari {
namespace {

// Pauses passed to Wait: a short one after each 64-byte block read over the node's own line, and a
// longer one after each 8-byte packet read through the CN. The 282 remote packets therefore spend
// at least 141 seconds in pauses alone.
constexpr std::uint32_t kReadBlockPauseMs = 1;
constexpr std::uint32_t kPacketPauseMs = 500;
// Direct reading takes 32 + 40 = 72 blocks of 64 bytes for parts 1 and 2, which is the 4608 bytes
// the percent text is measured against. Part 3 takes four more blocks.
constexpr std::size_t kPart1Blocks = 32;
constexpr std::size_t kPart2Blocks = 40;
constexpr std::size_t kPart3Blocks = 4;
constexpr std::uint16_t kPart1Start = kRomStart;
constexpr std::uint16_t kPart2Start = kRomGlobalPartitionMasks;
constexpr double kDirectBytes = 4608.0;  // parts 1 and 2
// Part 1 takes 256 packets and part 2 takes 24, together the 280 that remote percentages divide
// by. The two fire-reset packets read after them are outside that count.
constexpr int kRemotePart1Packets = 256;
constexpr int kRemoteRadioPackets = 24;
constexpr int kRemotePercentBase = 280;
// Part 2's remote packets start at this offset, 8 bytes apart, so the 24 of them cover offsets
// 0x800 to 0x8B8.
constexpr std::uint16_t kRemoteRadioOffset = 0x800;
constexpr std::array<std::uint16_t, 2> kRemoteFireResetOffsets{0xA90, 0xA98};
// Part 3, the node codes, is read only from a CN whose identity reports at least this firmware
// version.
constexpr int kFirstNodeCodesFirmware = 8;

constexpr const char* kReadNumbersCaption = "Reading error (expanders' different numbers)";
constexpr const char* kReadExpanderRemoteQuestion =
    "Expander, which is connected to a PC, has the number 0.\n Remote settings reading can be made. "
    "Meanwhile "
    "the expander must be on and have link with CN (OstraO).\n\n Should remote reading be proceeded?";
constexpr const char* kReadRouterRemoteQuestion =
    "Expander, which is connected to a PC, has the number 0.\nRemote settings reading can be made. Meanwhile "
    "the expander must be on and have link with CN (OstraO).\n\n Should remote reading be proceeded?";

std::string percentText(double percent) {
    char text[16];
    std::snprintf(text, sizeof text, "%2.0f%%", percent);
    return text;
}

// Kinds 1 and 5 are the TMEK family (type 0), 2 and 6 the NKV-TL (1), 3 and 4 the TMEF-240 (2).
std::uint32_t expanderTypeOfKind(std::uint8_t identity) {
    switch (identityKind(identity)) {
        case 2:
        case 6:
            return 1;
        case 3:
        case 4:
            return 2;
        default:
            return 0;
    }
}

// Names the model's expander type in the mismatch message; any type other than 0 and 1 is named
// TMEF-240.
const char* expanderTypeName(std::uint32_t type) {
    switch (type) {
        case 0:
            return "''TMEK''";
        case 1:
            return "''NKV-TL''";
        default:
            return "''TMEF-240''";
    }
}

// One node's reading: the steps an expander and a router share.
class NodeReading {
public:
    // The node number is used only for the coordinator check; for a router it is the router's
    // index plus the expander count.
    NodeReading(CProgramDialog& d, int node) : m_d(d), m_node(node) {}

    // Both endings close the port; their different results let the caller tell a user's stop from
    // a failed exchange.
    int stop() {
        m_d.port().Close();
        return kRunStopped;
    }
    int failed() {
        m_d.port().Close();
        return kRunExchangeFailed;
    }
    // Shows the error first, then ends the reading as stopped.
    int refuse(const std::string& text, const char* caption) {
        m_d.messages().show(text, caption, MsgIcon::Error);
        return stop();
    }
    // True only for a Yes answer; byDefault, when given, is passed on as the preselected answer.
    bool ask(const std::string& text, const char* caption,
             std::optional<MsgAnswer> byDefault = std::nullopt) {
        return m_d.messages().show(text, caption, MsgIcon::Question, MsgButtons::YesNo, byDefault) ==
               MsgAnswer::Yes;
    }

    // A node of another system is read only when the user says so.
    bool acceptSystem(std::uint16_t code) {
        // The message prints the high byte of the connected system's code followed by XX, so code
        // 0x3A17 shows as "3aXX". The preselected answer is No.
        if (code == systemCode16(m_d.model())) return true;
        char text[160];
        std::snprintf(text, sizeof text,
                      "Expander, which is connected with a PC, belongs to another system (%2xXX), should we "
                      "proceed reading?",
                      code >> 8);
        return ask(text, "Reading error (different system codes)", MsgAnswer::No);
    }

    // In quiet mode the remote reading goes ahead without asking.
    bool confirmRemote(const char* question) { return m_d.m_bQuiet || ask(question, "Confirmation request"); }

    // The step's text, its bar at 0 and the pause before the first exchange.
    void startStep(const char* text) {
        m_d.SetStatus(text);
        m_d.ShowProgress(0);
        m_d.StepPause();
    }
    void endStep(const char* text) {
        m_d.SetStatus(text);
        m_d.ShowProgress(100);
    }

    // Blocks of 64 bytes over the link. 0, or the result the reading ends with (port closed).
    template <class Shown>
    int readBlocks(RomImage& rom, std::uint16_t start, std::size_t count, Shown shown) {
        for (std::size_t k = 0; k < count; ++k) {
            // Messages are pumped before the cancel check, so a Cancel pressed during the previous
            // exchange is seen before the next block is requested.
            m_d.PumpDialogMessages();
            if (m_d.m_bCancel) return stop();
            std::array<std::uint8_t, kMaxTransferBytes> block{};
            // The address is k blocks past start, kept to 16 bits.
            const auto address = static_cast<std::uint16_t>(start + kMaxTransferBytes * k);
            if (ReadRom(m_d.port(), address, block) != kLinkOk) return failed();
            rom.write(address, block);
            // shown receives the index of the block just stored, counting from 0, so after the
            // first block it gets 0.
            shown(k);
            m_d.Wait(kReadBlockPauseMs);
        }
        return kRunOk;
    }

    // One packet of 8 bytes of the node's settings memory through the CN. 0, or the result the reading
    // ends with (port closed).
    int readPacket(RomImage& rom, std::uint16_t nodeAddress, std::uint16_t offset) {
        m_d.PumpDialogMessages();
        if (m_d.m_bCancel) return stop();
        std::array<std::uint8_t, kRadioPacketBytes> bytes{};
        if (m_d.RequestRadioAnswer(nodeAddress, offset, false, kRadioPacketBytes, bytes) != 0) {
            // A non-zero answer ends the reading as stopped when the user cancelled the radio
            // request, and as failed otherwise.
            if (m_d.RadioCancelled()) return stop();
            return failed();
        }
        // The packet's offset in the node's memory is translated to its address in the image
        // before storing.
        rom.write(romAddressOfRemoteOffset(offset), bytes);
        return kRunOk;
    }

    // One byte of the node's RAM through the CN; false after a failure (port closed).
    bool readRemoteByte(std::uint16_t nodeAddress, std::uint16_t address, std::uint8_t& out) {
        std::array<std::uint8_t, 1> byte{};
        // There is no message pumping or cancel check here. A failure closes the port, and callers
        // then return kRunStopped.
        if (m_d.RequestRadioAnswer(nodeAddress, address, true, 1, byte) != 0) {
            m_d.port().Close();
            return false;
        }
        out = byte[0];
        return true;
    }

    bool knownToCoordinator() {
        // Any result other than kRunOk closes the port, and callers then end with kRunStopped.
        if (m_d.CheckKnownToCoordinator(m_node) == kRunOk) return true;
        m_d.port().Close();
        return false;
    }

    // "<title> : p%\nCompleted: ...\nRemaining: ..." after `read` of the 280 packets.
    void showRemoteProgress(const char* title, int read, std::uint64_t start) {
        // Worked case: 70 of 280 packets gives 25%. With 40 seconds elapsed, the remaining time is
        // 75 / 25 × 40 = 120 seconds.
        const double percent = 100.0 * read / kRemotePercentBase;
        const double elapsed = static_cast<double>(m_d.services().clock.now() - start) / 1000.0;
        // The estimate extrapolates the rate so far; at 0% there is nothing to extrapolate, so
        // remaining shows 0.
        const double remaining = percent > 0 ? (100.0 - percent) / percent * elapsed : 0.0;
        char text[256];
        std::snprintf(text, sizeof text, "%s : %2.0f%%\nCompleted: %s\nRemaining: %s", title, percent,
                      FormatProgressTime(elapsed).c_str(), FormatProgressTime(remaining).c_str());
        m_d.SetStatus(text);
        m_d.Refresh();
    }

    // Parts 1 and 2 through the CN: the node's identity and subtype first (they also give its type), then
    // 282 packets of 8 bytes. Cancel is honoured at every packet.
    int readExpanderRemotely(int i, RomImage& rom) {
        ExpanderRecord& e = m_d.model().Expanders[i];
        // The node's radio address comes from the model's expander header, not from the connected
        // device.
        const auto address = static_cast<std::uint16_t>(ExpanderHeaderBits::Address::get(e.ExpanderHeader));
        if (!knownToCoordinator()) return kRunStopped;
        std::uint8_t identity = 0;
        std::uint8_t subtype = 0;
        if (!readRemoteByte(address, kRamIdentity, identity)) return kRunStopped;
        // The model's identity, expander type and subtype change here, before any settings packet.
        // They keep these values even when a later packet fails.
        m_d.model().ExpanderIdentity[i] = identity;
        ExpanderHeaderBits::ExpanderType::assign(e.ExpanderHeader, expanderTypeOfKind(identity));
        if (!readRemoteByte(address, kRamSubtype, subtype)) return kRunStopped;
        m_d.model().ExpanderSubtype[i] = subtype;
        // The coordinator is checked again right before the long packet loop.
        if (!knownToCoordinator()) return kRunStopped;
        const std::uint64_t start = m_d.services().clock.now();
        // Part 1 packets cover offsets 0, 8, … 2040 in order. A non-zero result from readPacket
        // has already closed the port and is returned as is.
        for (int k = 0; k < kRemotePart1Packets; ++k) {
            if (const int r = readPacket(rom, address, static_cast<std::uint16_t>(8 * k)); r != kRunOk)
                return r;
            m_d.Wait(kPacketPauseMs);
            // Progress counts k + 1 packets, so the last part 1 packet shows 256 / 280, about 91%.
            showRemoteProgress("Reading properties 1", k + 1, start);
        }
        endStep("Reading properties 1 ...");
        startStep("Reading properties 2 ...");
        for (int k = 0; k < kRemoteRadioPackets; ++k) {
            const auto offset = static_cast<std::uint16_t>(kRemoteRadioOffset + 8 * k);
            if (const int r = readPacket(rom, address, offset); r != kRunOk) return r;
            m_d.Wait(kPacketPauseMs);
            showRemoteProgress("Properties reading 2", kRemotePart1Packets + k, start);
        }
        // These two packets are read after part 2 with the same pause but without a progress
        // update.
        for (const std::uint16_t offset : kRemoteFireResetOffsets) {
            if (const int r = readPacket(rom, address, offset); r != kRunOk) return r;
            m_d.Wait(kPacketPauseMs);
        }
        return kRunOk;
    }

    // Parts 1 and 2 over the node's own line, 64 bytes a request.
    int readExpanderDirectly(RomImage& rom) {
        // Part 1's text counts bytes out of both parts, while its bar covers part 1 alone. At k =
        // 16 the text is 100 × 64 × 16 / 4608, shown as 22%, and the bar is at 50.
        int r = readBlocks(rom, kPart1Start, kPart1Blocks, [&](std::size_t k) {
            m_d.SetPercentText(
                percentText(100.0 * kMaxTransferBytes * static_cast<double>(k) / kDirectBytes));
            m_d.SetProgressBar(static_cast<int>(100 * k / kPart1Blocks));
        });
        if (r != kRunOk) return r;
        endStep("Reading properties 1 ...");
        startStep("Reading properties 2 ...");
        // Part 2's text adds part 1's 2048 bytes, so it continues from about 44% while its bar
        // restarts from 0.
        r = readBlocks(rom, kPart2Start, kPart2Blocks, [&](std::size_t k) {
            const double bytes = static_cast<double>(kMaxTransferBytes * (kPart1Blocks + k));
            m_d.SetPercentText(percentText(100.0 * bytes / kDirectBytes));
            m_d.SetProgressBar(static_cast<int>(100 * k / kPart2Blocks));
        });
        return r;
    }

private:
    CProgramDialog& m_d;
    int m_node;
};

}  // namespace

int CProgramDialog::ReadExpanderProperties() {
    // m_nExpander holds the expander index; without a model or with an index out of range, nothing
    // is opened.
    const int i = m_nExpander;
    if (!m_pModel || i < 0 || i >= kExpanderCount) return kRunStopped;
    SystemModel& m = model();
    NodeReading reading(*this, i);

    ConnectionInfo id;
    // A failed connection ends as stopped without closing anything here; after it, exits go
    // through the NodeReading helpers, which close the port.
    if (ConnectWithOwnOrCnCode(id) != kRunOk) return kRunStopped;
    std::uint16_t code = 0;
    int n = 0;
    // code receives the connected device's system code, and n receives its node number.
    if (CheckConnectedExpander(kCheckNotCleared, code, n) != kRunOk) return reading.stop();
    if (!reading.acceptSystem(code)) return reading.stop();
    bool remote = false;
    // A device with another number is read remotely only when the PC sits on the CN (number 0) and
    // a different expander is selected. Every other mismatch is refused, and the message shows the
    // number found.
    if (n != i) {
        if (i == 0 || n != 0)
            return reading.refuse(
                FormatMessageText("Expander, which is connected to a PC, has the number %d.", n),
                kReadNumbersCaption);
        if (!reading.confirmRemote(kReadExpanderRemoteQuestion)) return reading.stop();
        remote = true;
    }
    ExpanderRecord& e = m.Expanders[i];
    // The kind check runs only for a direct reading and compares the TMEK family against the rest:
    // kinds 1 and 5 must meet model type 0, and other kinds must meet any other type.
    if (!remote) {
        const std::uint32_t type = ExpanderHeaderBits::ExpanderType::get(e.ExpanderHeader);
        const int kind = identityKind(id.identity);
        if ((kind == 1 || kind == 5) != (type == 0)) {
            return reading.refuse(std::string("PC is connected with device: ") +
                                      ExpanderKindName(id.identity) +
                                      ",\nInstead of expected: " + expanderTypeName(type),
                                  "Programming error.");
        }
    }

    // A failed reconnection is returned as kRunConnectFailed with no message.
    if (ReconnectIdentified(remote, id) != kRunOk) return kRunConnectFailed;
    StoreConnectedIdentity(id, n, code);
    // When the CN is read directly and the model does not mark it as programmed, the model takes
    // its expander type from the connected device.
    if (!remote && i == 0 && !ExpanderStateBits::Programmed::test(e.ExpanderState))
        ExpanderHeaderBits::ExpanderType::assign(e.ExpanderHeader, expanderTypeOfKind(id.identity));

    RomImage rom;
    reading.startStep("Reading properties 1 ...");
    // Each path returns kRunOk or the result it ended with, having closed the port in the latter
    // case.
    const int read = remote ? reading.readExpanderRemotely(i, rom) : reading.readExpanderDirectly(rom);
    if (read != kRunOk) return read;
    reading.endStep("Reading properties 2 ...");

    // A remote reading needs i other than 0, so node codes are read only in a direct reading of
    // the CN with firmware 8 or later.
    const bool nodeCodes = i == 0 && n == 0 && firmwareVersion(id.identity) >= kFirstNodeCodesFirmware;
    if (nodeCodes) {
        reading.startStep("Reading properties 3 ...");
        const int r = reading.readBlocks(rom, kRomNodeCodes, kPart3Blocks,
                                         [&](std::size_t k) { SetProgressBar(static_cast<int>(25 * k)); });
        if (r != kRunOk) return r;
        reading.endStep("Reading properties 3 ...");
    }
    // The port is closed before decoding, which works on the read image.
    port().Close();

    // When no random source is set, DecodeExpanderImage gets a local one seeded with 1.
    CRandomSequence fallback(1);
    // The readback flags tell the decoder whether the image came over the node's own line and
    // whether part 3 is in it.
    DecodeExpanderImage(m, i, rom, ExpanderReadback{!remote, nodeCodes}, m_pRandom ? *m_pRandom : fallback,
                        m_nSettingsFlags);
    return kRunOk;
}

int CProgramDialog::ReadRouterProperties() {
    // Routers follow the expanders in node numbering: router r is node kExpanderCount + r.
    const int node = m_nExpander;
    const int r = node - kExpanderCount;
    if (!m_pModel || r < 0 || r >= kRouterCount) return kRunStopped;
    SystemModel& m = model();
    NodeReading reading(*this, node);

    ConnectionInfo id;
    if (ConnectWithOwnOrCnCode(id) != kRunOk) return kRunStopped;
    std::uint16_t code = 0;
    int n = 0;
    // Unlike the expander reading, a failed check here ends as an exchange failure.
    if (CheckConnectedExpander(kCheckNotCleared, code, n) != kRunOk) return reading.failed();
    if (!reading.acceptSystem(code)) return reading.stop();
    bool remote = false;
    // Only a PC on the CN (number 0) leads to a remote reading. Another router is reported by its
    // router number, and an expander by its expander number.
    if (n != node) {
        if (n != 0) {
            return reading.refuse(
                n >= kExpanderCount
                    ? FormatMessageText("Router to which a PC is connected has number %d.",
                                        n - kExpanderCount)
                    : FormatMessageText("Instead of router PC is connecetd to expander number %d.", n),
                kReadNumbersCaption);
        }
        if (!reading.confirmRemote(kReadRouterRemoteQuestion)) return reading.stop();
        remote = true;
    }

    if (ReconnectIdentified(remote, id) != kRunOk) return kRunConnectFailed;
    StoreConnectedIdentity(id, n, code);
    reading.startStep("Reading properties");
    IdentityBlock block{};
    RouterRecord& router = m.Routers[r];
    // Remotely, the router's identity byte goes straight into its model record, and then the
    // identity block is read from offset 0 of its memory. Directly, the block is read from
    // kRomIdentityBlock in one request.
    if (remote) {
        const auto address = static_cast<std::uint16_t>(RouterFlagsBits::Address::get(router.RouterFlags));
        if (!reading.knownToCoordinator()) return kRunStopped;
        if (!reading.readRemoteByte(address, kRamIdentity, router.Identity)) return kRunStopped;
        if (!reading.knownToCoordinator()) return kRunStopped;
        if (RequestRadioAnswer(address, 0, false, kIdentityBlockSize, block) != 0)
            return RadioCancelled() ? reading.stop() : reading.failed();
    } else if (ReadRom(port(), kRomIdentityBlock, block) != kLinkOk) {
        return reading.failed();
    }
    ShowProgress(100);
    port().Close();
    // DecodeRouterImage runs only after the whole block arrived and the port was closed.
    DecodeRouterImage(m, r, block);
    return kRunOk;
}

}  // namespace vessari
