// System devices in the CN: writing one slot and its data blocks from the model, or blanking them.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "core/programming/cprogram_dialog.h"
#include "core/programming/settings_memory.h"

namespace vessari {
namespace {

// Pause before each block write.
constexpr std::uint32_t kBeforeBlockMs = 120;
// Block 0 is written as two halves of 32 bytes; every other block is written as one write of 64.
constexpr int kHalfBlock = 32;
constexpr int kBlockSize = 64;
constexpr int kLastBlock = kSystemDeviceBlockCount - 1;
// Leading event and flag bytes of the change notice sent after the writes.
constexpr std::uint8_t kSystemDeviceEvent = 0x43;
constexpr std::uint8_t kSystemDeviceEventFlags = 0x80;

// Writes one slot and its blocks: the model's bytes, or blanks for a removal.
class SystemDeviceWriter {
public:
    // removing chooses between the model's bytes and blanks; the connection, progress and notice
    // steps are shared by both.
    SystemDeviceWriter(CProgramDialog& d, bool removing) : m_d(d), m_removing(removing) {}

    int run() {
        // m_nParam is the slot index, checked by validRequest before a writer is built.
        const int n = m_d.m_nParam;
        const SystemDeviceSlot& slot = m_d.model().SystemDevices[n];
        ConnectionInfo id;
        if (const int result = connectAndCheck(id); result != kRunOk) return result;

        m_d.SetStatus(m_removing ? "Removing ..." : "Programming ...");
        m_d.ShowProgress(0);
        // A removal writes two zero bytes into the slot; programming writes the slot's type byte
        // and block byte.
        const std::array<std::uint8_t, 2> slotBytes =
            m_removing ? std::array<std::uint8_t, 2>{} : std::array{slot.TypeByte, slot.BlockByte};
        // Slot n's two bytes sit at kRomSystemDevices + 2n.
        if (!write(static_cast<std::uint16_t>(kRomSystemDevices + 2 * n), slotBytes)) return failed();
        if (!writeBlocks(slot)) return failed();

        m_d.ShowProgress(100);
        // The notice carries the 1-based slot number and the expander number in the high nibble.
        // For n = 3 on expander 2 it is 0x43, 0x80, 0x04, 0x00, 0x20.
        const std::array<std::uint8_t, 5> notice{kSystemDeviceEvent, kSystemDeviceEventFlags,
                                                 static_cast<std::uint8_t>(n + 1), 0x00,
                                                 static_cast<std::uint8_t>(m_d.m_nExpander << 4)};
        // A failed notice returns without closing the port here.
        if (m_d.SendChangeNotice(notice, id.identity) != kRunOk) return kRunExchangeFailed;
        // After a removal the engine closes the port when its window closes.
        if (!m_removing) m_d.port().Close();
        return kRunOk;
    }

private:
    // Both connections and the checks between them: the CN of this system, of the model's kind.
    int connectAndCheck(ConnectionInfo& id) {
        // Connects once to check the device, then connects again before any writing.
        if (m_d.ConnectExpander(false, id) != kRunOk) return kRunConnectFailed;
        std::uint16_t code = 0;
        int number = 0;
        // The device must answer as the coordinator, not cleared and of this system, or the port
        // is closed.
        if (m_d.CheckConnectedExpander(kCheckIsCoordinator | kCheckNotCleared | kCheckSystem, code, number) !=
            kRunOk) {
            m_d.port().Close();
            return kRunExchangeFailed;
        }
        // The connected identity is stored as expander 0's, while the kind check compares it with
        // the type of the selected expander.
        m_d.model().ExpanderIdentity[0] = id.identity;
        const int type = static_cast<int>(
            ExpanderHeaderBits::ExpanderType::get(m_d.model().Expanders[m_d.m_nExpander].ExpanderHeader));
        if (const std::string text = ExpanderKindMismatch(id.identity, type); !text.empty()) {
            m_d.messages().show(text, "Programming error.", MsgIcon::Error);
            m_d.port().Close();
            return kRunStopped;
        }
        if (m_d.ConnectExpander(false, id) != kRunOk) return kRunConnectFailed;
        return kRunOk;
    }

    bool writeBlocks(const SystemDeviceSlot& slot) {
        const int first = static_cast<int>(SystemDeviceBits::FirstBlock::get(slot.BlockByte));
        const int count = static_cast<int>(SystemDeviceBits::BlockCount::get(slot.BlockByte));
        const auto& blocks = m_d.model().SystemDeviceBlocks;
        // When first is 0, only block 0 is written, in two halves shown at 30% and 60%, whatever
        // the count field says.
        if (first == 0) {
            const auto* block = blocks[0];
            return writeBlockPart(30, kRomSystemDeviceBlock0, std::span(block, kHalfBlock)) &&
                   writeBlockPart(60, kRomSystemDeviceBlock0 + kHalfBlock,
                                  std::span(block + kHalfBlock, kHalfBlock));
        }
        // Blocks past the last one do not exist; a removal blanks those that do.
        for (int k = std::min(first + count - 1, kLastBlock); k >= first; --k) {
            const auto address = static_cast<std::uint16_t>(kRomSystemDeviceBlocks + kBlockSize * k);
            if (!writeBlockPart(k == first ? 90 : 30, address, std::span(blocks[k], kBlockSize)))
                return false;
        }
        return true;
    }

    bool writeBlockPart(int percent, int address, std::span<const std::uint8_t> bytes) {
        m_d.ShowProgress(percent);
        m_d.Wait(kBeforeBlockMs);
        if (!m_removing) return write(static_cast<std::uint16_t>(address), bytes);
        // A removal writes 0xFF bytes, as many as the model span holds.
        std::array<std::uint8_t, kBlockSize> blank{};
        blank.fill(0xFF);
        return write(static_cast<std::uint16_t>(address), std::span(blank.data(), bytes.size()));
    }

    bool write(std::uint16_t address, std::span<const std::uint8_t> bytes) {
        return WriteRom(m_d.port(), address, bytes) == kLinkOk;
    }

    int failed() {
        m_d.port().Close();
        return kRunExchangeFailed;
    }

    CProgramDialog& m_d;
    bool m_removing;
};

// Rejects a missing model, a slot index outside the slot table and an expander index outside the
// expander range.
bool validRequest(const CProgramDialog& d, const SystemModel* m) {
    return m && d.m_nParam >= 0 && d.m_nParam < kSystemDeviceSlotCount && d.m_nExpander >= 0 &&
           d.m_nExpander < kExpanderCount;
}

}  // namespace

// device is the 1-based number shown to the user.
std::string SystemDeviceBlocksBeyondText(int device) {
    char text[128];
    std::snprintf(text, sizeof text, "System device %d refers to data blocks beyond block 21!", device);
    return text;
}

int CProgramDialog::ProgramSystemDevice() {
    if (!validRequest(*this, m_pModel)) return kRunStopped;
    const SystemDeviceSlot& slot = model().SystemDevices[m_nParam];
    const int first = static_cast<int>(SystemDeviceBits::FirstBlock::get(slot.BlockByte));
    const int count = static_cast<int>(SystemDeviceBits::BlockCount::get(slot.BlockByte));
    // Slot bytes may name blocks that do not exist; nothing is sent for such a device.
    if (first != 0 && first + count - 1 > kLastBlock) {
        messages().show(SystemDeviceBlocksBeyondText(m_nParam + 1), "Error", MsgIcon::Error);
        return kRunExchangeFailed;
    }
    return SystemDeviceWriter(*this, false).run();
}

int CProgramDialog::RemoveSystemDevice() {
    if (!validRequest(*this, m_pModel)) return kRunStopped;
    return SystemDeviceWriter(*this, true).run();
}

}  // namespace vessari
