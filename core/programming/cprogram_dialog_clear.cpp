// Clearing an expander or router: the blank image and areas, the access code reset and the restart.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "core/model/access_code.h"
#include "core/programming/blank_image.h"
#include "core/programming/cprogram_dialog.h"
#include "core/programming/message_text.h"
#include "core/programming/settings_memory.h"

namespace vessari {
namespace {

// Pause after each block written in the blank-image, address-table and partition steps.
constexpr std::uint32_t kClearBlockPauseMs = 120;
constexpr std::uint32_t kNodeCodePauseMs = 1;
constexpr std::uint32_t kAfterClearRestartMs = 1000;
// imageBlocks is kBlankImageSize / kBlankBlock rounded down, so a tail shorter than one block is
// not written.
constexpr std::size_t kBlankBlock = 64;
constexpr std::size_t kPartitionBlock = 32;
// 16 blocks of 32 bytes zero 512 bytes of partition masks.
constexpr int kPartitionBlocks = 16;
// 8 blocks of 64 bytes set 512 bytes of the signal-line table to 0xFF.
constexpr int kSignalLineBlocks = 8;
// 4 blocks of 64 bytes, shown as 25% per block in the percent text.
constexpr int kNodeCodeBlocks = 4;

// Pads to three arguments so every confirmation pattern goes through one call, with unused
// arguments passed as 0.
std::string formatText(const char* pattern, int a, int b = 0, int c = 0) {
    return FormatMessageText(pattern, a, b, c);
}

// A router is shown as n & 0x0F (node 19 shows 3). For an expander, the text changes when the node
// on the line is not the requested one.
std::string confirmationText(int requested, int n) {
    if (n >= kExpanderCount)
        return formatText("Do you really want to clear router,\nwhich had the number %d before?", n & 0x0F);
    if (n == requested)
        return formatText("Do you really want to clear expander,\nwhich had the number %d before?", n);
    return formatText(
        "You intend to clear expander %d,\nbut connected to expander %d!\n\nShould the expander be "
        "cleared %d?",
        requested, n, n);
}

// Bundles the connect, question, close and block-write steps that ClearExpander repeats. It keeps
// a reference to the dialog, so it must not outlive it.
class NodeClearing {
public:
    explicit NodeClearing(CProgramDialog& d) : m_d(d) {}

    // Closes the port and passes the result through, so an exit path can close and return in one
    // expression.
    int close(int result) {
        m_d.port().Close();
        return result;
    }

    int connect(bool router, ConnectionInfo& id) {
        return router ? m_d.ConnectRouter(false, id) : m_d.ConnectExpander(false, id);
    }

    // No is the default button; only an explicit Yes returns true.
    bool ask(const std::string& text, const char* caption) {
        return m_d.messages().show(text, caption, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) ==
               MsgAnswer::Yes;
    }

    // Writes `count` copies-in-turn of blocks from `blockAt` at `start`, with the step's text and bar.
    // Cancel ends the session first unless `cancelCloses`; 0, or the result the clearing ends with.
    template <class BlockAt, class Shown>
    int writeStep(const char* text, std::uint16_t start, std::size_t size, int count, BlockAt blockAt,
                  Shown shown, std::uint32_t pauseMs, bool cancelCloses = false) {
        // Block k goes to start + size*k; for example, block 3 of 64-byte blocks lands at
        // start+192. Cancel is checked before each block, so blocks already written stay written.
        m_d.SetStatus(text);
        m_d.ShowProgress(0);
        m_d.StepPause();
        for (int k = 0; k < count; ++k) {
            m_d.PumpDialogMessages();
            if (m_d.m_bCancel) {
                if (cancelCloses) return close(kRunStopped);
                // FinishProgramming ends the session and closes the port itself.
                m_d.FinishProgramming();
                return kRunStopped;
            }
            const auto address = static_cast<std::uint16_t>(start + size * static_cast<std::size_t>(k));
            // A failed write closes the port without ending the session.
            if (WriteRom(m_d.port(), address, blockAt(k)) != kLinkOk) return close(kRunExchangeFailed);
            // Runs after a good write with k, so the bar shows 100*k/count until the closing jump
            // to 100.
            shown(k);
            m_d.Wait(pauseMs);
        }
        m_d.ShowProgress(100);
        return kRunOk;
    }

private:
    CProgramDialog& m_d;
};

}  // namespace

int CProgramDialog::ClearExpander() {
    const int i = m_nExpander;
    // Reset first, so the field names a node only once its access code reset has been accepted.
    m_nClearedNode = -1;
    if (!m_pModel || i < 0 || i >= kNodeCount) return kRunStopped;
    SystemModel& m = model();
    const bool router = i >= kExpanderCount;
    NodeClearing clearing(*this);

    ConnectionInfo id;
    if (clearing.connect(router, id) != kRunOk) return kRunConnectFailed;
    std::uint16_t code = 0;
    int n = 0;
    // Refuses a node that is already blank; any other system code is left for the question below.
    if (CheckConnectedExpander(kCheckNotCleared, code, n) != kRunOk)
        return clearing.close(kRunExchangeFailed);
    // A node of another system may still be cleared, but only after an explicit Yes.
    if (code != systemCode16(m)) {
        char text[160];
        std::snprintf(
            text, sizeof text,
            "Expander, which is connected with a PC, belong to another system (%2xXX), should it to be "
            "cleared?",
            code >> 8);
        if (!clearing.ask(text, "Clearing error (different system codes)"))
            return clearing.close(kRunStopped);
    }
    if (!clearing.ask(confirmationText(i, n), "Confirmation request")) return clearing.close(kRunStopped);

    if (clearing.connect(router, id) != kRunOk) return kRunConnectFailed;
    // The node on the line is the one cleared; its model record gets the default code and the marks.
    const bool nRouter = n >= kExpanderCount;
    // The plain image is used for routers and for expanders whose header type field is 0; n & 0x0F
    // picks the model record.
    const bool plain =
        nRouter || ExpanderHeaderBits::ExpanderType::get(m.Expanders[n & 0x0F].ExpanderHeader) == 0;
    const BlankImage image = BuildBlankImage(plain);

    const auto imageBlock = [&](int k) {
        return std::span<const std::uint8_t>(image.data() + kBlankBlock * static_cast<std::size_t>(k),
                                             kBlankBlock);
    };
    const int imageBlocks = static_cast<int>(kBlankImageSize / kBlankBlock);
    int result = clearing.writeStep(
        "Memory clearing ...", kRomStart, kBlankBlock, imageBlocks, imageBlock,
        [&](int k) { ShowProgress(100 * k / imageBlocks); }, kClearBlockPauseMs);
    if (result != kRunOk) return result;

    if (HasSignalLineTables(id.identity)) {
        const std::vector<std::uint8_t> ff(kBlankBlock, 0xFF);
        result = clearing.writeStep(
            "Addresses table clearing ...", kRomSignalLineTable, kBlankBlock, kSignalLineBlocks,
            [&](int) { return std::span<const std::uint8_t>(ff); },
            [&](int k) { ShowProgress(100 * k / kSignalLineBlocks); }, kClearBlockPauseMs);
        if (result != kRunOk) return result;
    }

    const std::vector<std::uint8_t> zeros(kPartitionBlock, 0x00);
    result = clearing.writeStep(
        "Partitions table clearing ...", kRomGlobalPartitionMasks, kPartitionBlock, kPartitionBlocks,
        [&](int) { return std::span<const std::uint8_t>(zeros); },
        [&](int k) { ShowProgress(100 * k / kPartitionBlocks); }, kClearBlockPauseMs);
    if (result != kRunOk) return result;

    // cancelCloses is true here, so a Cancel during this step closes the port without ending the
    // session.
    if (HasNodeCodes(id.identity)) {
        const auto block = BlankNodeCodeBlock();
        result = clearing.writeStep(
            "Clearance of DM properties ...", kRomNodeCodes, kBlankBlock, kNodeCodeBlocks,
            [&](int) { return std::span<const std::uint8_t>(block); },
            [&](int k) {
                char text[16];
                // Shows the share done before block k: 0, 25, 50, then 75 percent.
                std::snprintf(text, sizeof text, "%2.0f%%", 25.0 * k);
                SetPercentText(text);
            },
            kNodeCodePauseMs, true);
        if (result != kRunOk) return result;
    }

    // The reset carries the code that let the connection in, the requested node's own.
    SetStatus("Access password reset");
    ShowProgress(0);
    StepPause();
    const AccessCodeBytes& current =
        router ? m.Routers[i - kExpanderCount].AccessCode : m.Expanders[i].AccessCode;
    // The login command, the current code and the blank code (all 0xFF) as the new one.
    std::array<std::uint8_t, 1 + 2 * sizeof(AccessCodeBytes)> request{EXP_CMD_LOGIN};
    // std::copy returns the end of the copied code, so the 0xFF fill starts right after it.
    const auto blank = std::copy(std::begin(current), std::end(current), request.begin() + 1);
    std::fill(blank, request.end(), std::uint8_t{0xFF});
    std::array<std::uint8_t, 1> answer{};
    if (port().ExchangeDefault(1, request, answer, 1, kExchangeDelayMs) != kLinkOk)
        return clearing.close(kRunConnectFailed);
    // The model record updated is the one for n, the node on the line, which may differ from the
    // requested i.
    if (nRouter) {
        RouterRecord& r = m.Routers[n - kExpanderCount];
        storeAccessCode(r.AccessCode, kDefaultAccessCode);
        RouterFlagsBits::CodeChangePending::assign(r.RouterFlags, 0);
    } else {
        ExpanderRecord& e = m.Expanders[n];
        storeAccessCode(e.AccessCode, kDefaultAccessCode);
        ExpanderStateBits::CodeChangePending::assign(e.ExpanderState, 0);
    }
    // Set once the reset is accepted; a later restart failure leaves it set.
    m_nClearedNode = n;
    ShowProgress(100);

    SetStatus("Restart ...");
    ShowProgress(0);
    StepPause();
    if (vessari::RestartExpander(port()) != kLinkOk) return clearing.close(kRunExchangeFailed);
    ShowProgress(50);
    // Waits after the restart command before the port is closed.
    Wait(kAfterClearRestartMs);
    ShowProgress(100);
    return clearing.close(kRunOk);
}

}  // namespace vessari
