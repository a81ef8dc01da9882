// What the devices status window shows, as data: its tree of partitions, expanders and devices with their
// item data and images, and the status texts of a partition or a device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/monitor_state.h"
#include "core/model/system_model.h"

namespace vessari {

// `TreeItemData` of the window's items.
std::uint32_t GlobalPartitionItemData(int g);  // g 1..16
std::uint32_t ExpanderItemData(int e);
std::uint32_t LocalPartitionItemData(int e, int p);
std::uint32_t DeviceItemData(int e, int p, int a);  // a loop of an actuating block has a = 0
enum class StatusItemKind { None, GlobalPartition, Expander, LocalPartition, Device };
StatusItemKind ItemKindOf(std::uint32_t data);
inline int ItemExpander(std::uint32_t data) {
    return static_cast<int>((data >> 12) & 0x0F);
}
inline int ItemPartition(std::uint32_t data) {
    return static_cast<int>((data >> 8) & 0x0F);
}
inline int ItemAddress(std::uint32_t data) {
    return static_cast<int>(data & 0x3F);
}

// The image list: five state images, the two expander families, then one image per device kind and
// variant (DeviceImageCount of them).
enum StatusImage : int {
    kImageDisarmed,
    kImageActive,
    kImageArmed,
    kImageTrouble,
    kImageAlarm,
    kImageExpanderTmek,
    kImageExpanderOther,
    kFirstDeviceImage,
};
constexpr int kNoImage = -1;
int DeviceImageCount();
// The device kind's image, or kNoImage for a type without one.
int DeviceKindImage(int type, int subtype, bool global);
// The device type an image stands for, and whether it is a global variant (to draw it).
int DeviceImageType(int image);
bool DeviceImageIsGlobal(int image);

// A device is global: types 4, 6 and 9 as control units of the CN, 11 and 13 by their option bit.
bool IsGlobalStatusDevice(const SystemModel& m, int e, int a);
int PartitionStateImage(const GlobalPartitionState& s, int bit);

std::string DeviceStatusText(const SystemModel& m, const MonitorStatusCopy& c, int e, int a);
std::string PartitionStatusText(const SystemModel& m, const MonitorStatusCopy& c, int e, int p);

// The window's form and selection, and the tree built from them.
struct StatusWindowState {
    bool global = false;
    int partition = -1;    // 0..15, -1 in global form
    int expander = -1;     // -1 in global form
    int globalNumber = 0;  // 1..16, 0 none
};
struct StatusTreeItem {
    std::string text;
    std::uint32_t data = 0;
    int image = kNoImage;
    bool ghosted = false;
    bool bold = false;  // bold and selected: the window's partition (or the root in global form)
    bool expanded = false;
    std::vector<StatusTreeItem> children;
};
StatusTreeItem BuildStatusTree(const SystemModel& m, const MonitorStatusCopy& c, const StatusWindowState& w);

}  // namespace vessari
