// The rules of adding and deleting child devices: the cluster's capacity, the defaults of a new device,
// where the confirmed copies go, and what deleting one resets.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/model/system_model.h"
#include "editor/device_catalogue.h"

namespace vessari {

// Expander t's slots: control units (U), other devices (D) in 1..47, global devices (G) in 48..63 on the
// CN, the free addresses of both ranges and the extension blocks no unit uses, each in ascending order.
struct ClusterScan {
    int units = 0;
    int detectors = 0;
    int globals = 0;
    std::vector<int> freeSlots;
    std::vector<int> freeGlobalSlots;
    std::vector<int> freeBlocks;
};
ClusterScan ScanCluster(const SystemModel& m, int t);

struct AddRefusal {
    const char* text;
    const char* caption;
};
// Why a device of catalogue code `code` cannot be added to expander t, or nothing when it can.
std::optional<AddRefusal> AddChildDeviceRefusal(const ClusterScan& scan, int t, int code);

// The four lists of the add dialog for expander t: the entries offered, and whether the list is enabled.
struct AddDeviceCategory {
    bool enabled = true;
    std::vector<AddDeviceEntry> entries;
};
std::array<AddDeviceCategory, 4> AddDeviceCategories(const SystemModel& m, int t);

// A new device's record and extension block, with the defaults of its kind, at `address`.
struct NewDeviceTemplate {
    ChildDeviceRecord record{};
    DeviceExtBlock block{};
};
NewDeviceTemplate NewDeviceDefaults(const SystemModel& m, int t, int code, int subtype, int address);

// Puts as many copies of the confirmed template as fit into expander t (every expander for a global
// device), at the lowest free addresses; the addresses used, in order.
std::vector<int> PlaceChildDevices(SystemModel& m, int t, int code, int quantity, const ClusterScan& scan,
                                   const NewDeviceTemplate& confirmed);

// Resets device s of expander e in the model: its record, comment, words and blocks, a control unit's
// extension block, and the copies of a global control unit of the CN in the other expanders.
void ResetChildDevice(SystemModel& m, int e, int s);

}  // namespace vessari
