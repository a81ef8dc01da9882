// The add and delete flows of child devices.
#include "editor/child_device_editor.h"

#include <cstdio>
#include <cstring>

#include "editor/config_tree.h"
#include "editor/device_list.h"
#include "editor/topology_address.h"

namespace vessari {

// The model is not touched until the chosen kind passes the capacity check. Cancelling the sheet
// afterwards leaves only the staged values in slot 0, with nothing placed and the saved flag
// unchanged.
void ChildDeviceEditor::AddChildDevice(std::uint32_t itemData) {
    SystemModel& m = m_model;
    const int t = FindExpanderByAddress(m, TreeItemDataBits::Address::get(itemData));
    if (t < 0 || t >= kExpanderCount) return;  // a placeholder item has no expander
    const auto choice = m_ui.ChooseChildKind(AddDeviceCategories(m, t));
    // A negative code means the catalogue returned no usable kind.
    if (!choice || choice->code < 0) return;

    const ClusterScan scan = ScanCluster(m, t);
    if (const auto refusal = AddChildDeviceRefusal(scan, t, choice->code)) {
        m_messages.show(refusal->text, refusal->caption, MsgIcon::Error);
        return;
    }
    const bool global = (choice->code & kGlobalCatalogueCode) != 0;
    // The template's address is the lowest free address in the matching range, or 0 when that
    // range has none. Placement rewrites the address for each later copy.
    const auto& free = global ? scan.freeGlobalSlots : scan.freeSlots;
    NewDeviceTemplate tmpl =
        NewDeviceDefaults(m, t, choice->code, choice->subtype, free.empty() ? 0 : free.front());

    // The pages look the new device's kind up in slot 0, which holds no device; a new device starts
    // without keys or blocks of its own.
    m.DeviceSubtypes[t][0] = static_cast<std::uint8_t>(choice->subtype & 7);
    DeviceWordBits::Type::assign(m.Expanders[t].Devices[0].DeviceWord,
                                 static_cast<std::uint32_t>(choice->code & 0x1F));
    m.DeviceWords[t][0] = 0;
    std::memset(m.DeviceBlocks[t][0], 0, sizeof m.DeviceBlocks[t][0]);
    // The sheet edits tmpl in place. Only a confirmed sheet goes on to placement.
    if (!m_ui.NewDeviceProperties(t, tmpl.record, tmpl.block)) return;

    // Placement uses the scan taken before the sheet was shown, so the free addresses and blocks
    // are the ones the refusal check saw.
    PlaceChildDevices(m, t, choice->code, choice->quantity, scan, tmpl);
    m_ui.ShowTree(itemData);
    setSaved(m, false);
}

void ChildDeviceEditor::DeleteChildDevice(std::uint32_t rowData) {
    SystemModel& m = m_model;
    const int e = static_cast<int>(ListItemDataBits::Expander::get(rowData));
    const int s = static_cast<int>(ListItemDataBits::Slot::get(rowData));
    // Slot 0 holds only staged values and no real device, so its row is never deleted.
    if (s == 0) return;
    char question[160];
    std::snprintf(question, sizeof question,
                  "Are you sure you want to remove the information about\n %d child device %d of expander ?",
                  s, e);
    // No is the default answer, so pressing Enter keeps the device.
    if (m_messages.show(question, "Deletion confirmation", MsgIcon::Question, MsgButtons::YesNo,
                        MsgAnswer::No) != MsgAnswer::Yes)
        return;
    // For a device stored in the expander's memory, Yes first runs the engine's removal and aborts
    // if that did not end with OK. No deletes it from the model only, and Cancel keeps it.
    if (DeviceWordBits::Stored::test(m.Expanders[e].Devices[s].DeviceWord)) {
        const MsgAnswer answer = m_messages.show(
            "Child device was recorded in the expander's memory. \nFor removing it from the expander's "
            "memory, "
            "connect the expander to PC.\nRemove child device from expander memory?",
            "Request to delete from expander", MsgIcon::Question, MsgButtons::YesNoCancel, MsgAnswer::No);
        if (answer == MsgAnswer::Cancel) return;
        if (answer == MsgAnswer::Yes && !m_ui.RunDeviceRemoval(e, s)) return;
    }
    // The model is reset before the list is rebuilt, so the rebuilt list no longer shows the
    // device.
    ResetChildDevice(m, e, s);
    setSaved(m, false);
    m_ui.ShowList();
}

}  // namespace vessari
