// Short and long model names of the child devices, by type and subtype.
#pragma once

#include <array>

namespace vessari {

constexpr int kDeviceTypeCount = 32;
constexpr int kDeviceSubtypeCount = 8;

// Short and long model names, indexed by type x 8 + subtype. An unlisted cell holds a single blank.
using DeviceNameTable = std::array<const char*, kDeviceTypeCount * kDeviceSubtypeCount>;
extern const DeviceNameTable g_DeviceShortNames;
extern const DeviceNameTable g_DeviceLongNames;

// Lookups mask the type to 5 bits and the subtype to 3, so a damaged file never indexes past a table.
const char* DeviceShortName(int type, int subtype);
const char* DeviceLongName(int type, int subtype);

}  // namespace vessari
