// The device catalogue: model names, list kinds, system-device kinds and the add catalogues by type and
// subtype.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace vessari {

constexpr int kDeviceTypeCount = 32;
constexpr int kDeviceSubtypeCount = 8;
constexpr int kGlobalCatalogueCode = 0x80;  // add-catalogue code of a global device: type | 0x80

// Short and long model names, indexed by type x 8 + subtype. An unlisted cell holds a single blank.
using DeviceNameTable = std::array<const char*, kDeviceTypeCount * kDeviceSubtypeCount>;
extern const DeviceNameTable g_DeviceShortNames;
extern const DeviceNameTable g_DeviceLongNames;

// Lookups mask the type to 5 bits and the subtype to 3, so a damaged file never indexes past a table.
const char* DeviceShortName(int type, int subtype);
const char* DeviceLongName(int type, int subtype);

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
