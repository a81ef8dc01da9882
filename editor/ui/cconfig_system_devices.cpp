// The Configuration tab's system-device commands: adding, removing, the property sheet and programming.
#include <QDialog>

#include <memory>

#include "core/programming/cprogram_dialog.h"
#include "editor/system_device_editor.h"
#include "editor/system_device_slots.h"
#include "editor/ui/cconfig.h"
#include "editor/ui/system_device_sheet.h"

namespace vessari {
namespace {

// Slot 0-7 of a system-device item's data, or -1.
int slotOf(std::uint32_t itemData) {
    // Only items with the system-devices bit qualify. Tree slots 1 to kSystemDeviceSlotCount map
    // to 0-based slots, so tree slot 3 gives 2, while slot 0 or any larger slot gives -1.
    if (!(itemData & kTreeSystemDevicesData)) return -1;
    const int slot = static_cast<int>(TreeItemDataBits::Slot::get(itemData));
    return slot >= 1 && slot <= kSystemDeviceSlotCount ? slot - 1 : -1;
}

}  // namespace

void CConfig::AddSystemDevice() {
    SystemDeviceEditor(m_state.model(), m_state.messages(), m_systemDeviceUi).AddSystemDevice();
}

void CConfig::RemoveSystemDevice(std::uint32_t itemData) {
    SystemDeviceEditor(m_state.model(), m_state.messages(), m_systemDeviceUi).RemoveSystemDevice(itemData);
}

void CConfig::SystemDeviceProperties(std::uint32_t itemData) {
    if (!(itemData & kTreeSystemDevicesData)) return;
    SystemModel& m = m_state.model();
    const int slot = static_cast<int>(TreeItemDataBits::Slot::get(itemData));
    // Unlike slotOf, tree slot 0 is taken as slot 0 here: 0 and 1 both give 0, and 4 gives 3.
    const int s = slot == 0 ? 0 : slot - 1;
    const auto snapshot = std::make_unique<SystemModel>(m);
    // A cancelled sheet returns without marking or refilling anything.
    if (!RunSystemDeviceSheet(m, s, m_state.monitor, m_state.messages(), this)) return;
    if (SystemDeviceDataChanged(*snapshot, m, s)) setSaved(m, false);
    FillTree();
    FillDeviceList();
}

void CConfig::ProgramSystemDevice(std::uint32_t itemData) {
    const int s = slotOf(itemData);
    if (s < 0) return;
    // System-device requests always go to node 0, with the 0-based slot as the parameter; only the
    // tree is refilled afterwards.
    runRequest(0, PROG_OP_PROGRAM_SYSDEV, s, 0, "Programming progress");
    FillTree();
}

bool CConfig::RunSystemDeviceRemoval(int slot, const std::string& caption) {
    // True only when the removal window ends with OK.
    return runRequest(0, PROG_OP_REMOVE_SYSDEV, slot, 0, caption) == QDialog::Accepted;
}

}  // namespace vessari
