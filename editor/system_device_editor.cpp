// Adding and removing system devices.
#include "editor/system_device_editor.h"

#include <cstdio>

#include "editor/config_tree.h"
#include "editor/device_catalogue.h"
#include "editor/system_device_slots.h"

namespace vessari {
namespace {

// The caption of both refusals in AddSystemDevice: no free slot, and no blocks left for the chosen
// kind.
constexpr const char* kSlotCapacityCaption = "Maximum capacity";
constexpr const char* kSlotsText = "Maximum quantity of system devices - 8";
constexpr const char* kMemoryText =
    "Device can't be added due to memory lack in a wireless expander\r\nRemove some other system devices .";
constexpr const char* kDeletionCaption = "Deletion confirmation";

// The keypad's slot byte is the only kind the chooser offers again when a slot already holds it.
constexpr std::uint8_t kKeypadByte = 0x08;
// The chooser's order: the keypad always, then the communication kinds.
constexpr std::uint8_t kChoiceOrder[] = {kKeypadByte, 0x0C, 0x4C, 0x2C, 0x8C, 0x6C, 0xAC};
constexpr int kKeypadType = 8;
constexpr int kCommunicationType = 12;

// Looks up the display text of a slot byte in the catalogue's kinds. A byte no kind has gives an
// empty text.
const char* kindText(std::uint8_t slotByte) {
    for (const SystemDeviceKind& kind : SystemDeviceKinds())
        if (kind.slotByte == slotByte) return kind.text;
    return "";
}

}  // namespace

std::vector<NodeKindEntry> SystemDeviceChoices(const SystemModel& m) {
    std::vector<NodeKindEntry> entries;
    for (const std::uint8_t byte : kChoiceOrder) {
        // A communication kind already held by some slot is left out, so each one can be placed at
        // most once. The keypad is always offered.
        if (byte != kKeypadByte && SystemDeviceKindPresent(m, byte)) continue;
        NodeKindEntry entry{};
        entry.text = kindText(byte);
        entry.code = byte;
        // The keypad gets its own tree image. Every communication kind shares kImageSystemDevices.
        entry.image = byte == kKeypadByte ? kImageKeypadSystemDevice : kImageSystemDevices;
        entries.push_back(entry);
    }
    return entries;
}

std::string SystemDeviceKindText(const SystemModel& m, int slot) {
    // `slot` is 1-based, so slot 1 reads SystemDevices[0]. RemoveSystemDevice checks the range
    // before it calls this.
    const std::uint8_t byte = m.SystemDevices[slot - 1].TypeByte;
    const int type = static_cast<int>(SystemDeviceBits::Type::get(byte));
    const int subtype = static_cast<int>(SystemDeviceBits::Subtype::get(byte));
    if (type == kKeypadType) return KeypadKindName(subtype);
    if (type == kCommunicationType) return CommunicationKindName(subtype);
    // Types other than keypad and communication fall back to a number. For example, type 5 gives
    // "Type 5".
    char text[32];
    std::snprintf(text, sizeof text, "Type %d", type);
    return text;
}

SystemDeviceEditor::SystemDeviceEditor(SystemModel& m, MessageService& messages, SystemDeviceUi& ui)
    : m_model(m), m_messages(messages), m_ui(ui) {}

void SystemDeviceEditor::AddSystemDevice() {
    // A 0-based index: the lowest slot whose type byte is 0 or 0xFF.
    const int s = FreeSystemDeviceSlot(m_model);
    if (s < 0) {
        m_messages.show(kSlotsText, kSlotCapacityCaption, MsgIcon::Error);
        return;
    }
    const std::vector<NodeKindEntry> entries = SystemDeviceChoices(m_model);
    const auto chosen = m_ui.ChooseSystemDeviceKind(entries);
    // A cancelled chooser leaves the model and the views untouched.
    if (!chosen) return;
    // The chosen code is the slot byte from SystemChoices. On false PlaceSystemDevice has changed
    // nothing, so only the memory message is shown.
    if (!PlaceSystemDevice(m_model, s, static_cast<std::uint8_t>(*chosen))) {
        m_messages.show(kMemoryText, kSlotCapacityCaption, MsgIcon::Error);
        return;
    }
    m_ui.ShowTreeAndList();
    // The tree data uses the 1-based slot. A device placed at index 2 opens the sheet for
    // kTreeSystemDevicesData | 3.
    m_ui.SystemDeviceProperties(kTreeSystemDevicesData | static_cast<std::uint32_t>(s + 1));
    // The model is marked unsaved only after a successful placement and after the sheet has run.
    setSaved(m_model, false);
}

void SystemDeviceEditor::RemoveSystemDevice(std::uint32_t itemData) {
    // The slot is the low four bits of the item data. Under the 0x800 | slot form, 0x803 gives
    // slot 3.
    const int slot = static_cast<int>(itemData & 0x0F);
    if (!(itemData & kTreeSystemDevicesData) || slot < 1 || slot > kSystemDeviceSlotCount) return;
    char question[256];
    std::snprintf(question, sizeof question,
                  "Are you sure you want to remove information \nabout system device %d :\n'%s'?", slot,
                  SystemDeviceKindText(m_model, slot).c_str());
    // The default button is No. Any answer other than Yes leaves the slot in place.
    if (m_messages.show(question, kDeletionCaption, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) !=
        MsgAnswer::Yes)
        return;
    // The expander removal runs only when this second question is answered Yes. If that removal
    // does not end with OK, the slot is kept. If the answer is No, only the model entry below is
    // cleared.
    if (m_messages.show("Delete from expander memory?", kDeletionCaption, MsgIcon::Question,
                        MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes &&
        !m_ui.RunSystemDeviceRemoval(slot - 1, "Deletion progress"))
        return;
    // The slot entry is reset. Its data blocks in SystemDeviceBlocks are not touched here.
    m_model.SystemDevices[slot - 1] = {};
    setSaved(m_model, false);
    m_ui.ShowTreeAndList();
}

}  // namespace vessari
