// The device catalogue: list kinds, system-device kinds and the add catalogues by type and subtype; the
// model names it shows come from core/device_names.h, which the engine's messages use too.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/model/device_names.h"

namespace vessari {

constexpr int kGlobalCatalogueCode = 0x80;  // add-catalogue code of a global device: type | 0x80

// What the device list shows for a device kind.
struct DeviceListKind {
    std::string name;  // "Unknown." when the kind has no usable short name; the global suffix appended
    std::string text;  // the "Type" column
    int image = 0;     // index into the tab's image list
};
DeviceListKind DeviceListKindOf(int type, int subtype, bool global);

// System-device kind names by subtype (tree items and the deletion question).
const char* KeypadKindName(int subtype);         // type 8
const char* CommunicationKindName(int subtype);  // type 12

// Entries of the add-child-device dialog's four lists.
struct AddDeviceEntry {
    const char* text;
    int code;  // type, or type | 0x80 for a global device
    int subtype;
    bool cnOnly;  // offered only when the target expander is the CN
};
enum class AddDeviceList { SecurityDetectors, FireDetectors, ControlDevices, OutputDevices };
std::span<const AddDeviceEntry> AddDeviceCatalogue(AddDeviceList list);

// System-device kinds offered by the add command: slot byte (type | subtype << 5) and data blocks needed.
struct SystemDeviceKind {
    const char* text;
    std::uint8_t slotByte;
    int blocks;
};
std::span<const SystemDeviceKind> SystemDeviceKinds();
// Data blocks a slot byte needs: 0-3, or -1 for a byte the kinds do not hold.
int BlockCount(std::uint8_t slotByte);

}  // namespace vessari
