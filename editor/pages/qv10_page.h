// The Ethernet terminal's page (dialog 235) as a binding table over a copy of the device's data block
// (context `block`), and the byte order of its three addresses.
#pragma once

#include <cstdint>

#include "editor/page_binder.h"

namespace vessari {

// The terminal's address, subnet mask and gateway: controls of the page class at bytes 0, 4 and 8.
constexpr int kQv10AddressIds[] = {1094, 1095, 1106};
constexpr int kQv10PortId = 1015;
constexpr int kQv10ObjectAddressId = 1001;
// The GSM channel's telephones 1-4 at bytes 16, 24, 32 and 40.
constexpr int kQv10PhoneIds[] = {1019, 1016, 1017, 1018};
constexpr int kQv10EthernetPeriodId = 1022;
constexpr int kQv10GsmPeriodId = 1023;

// The page over its copy; stored into the copy on the sheet's OK (then the copy goes into the model).
extern const PageSpec kQv10Page;

// Address k (0-2) of the block, its first byte the most significant.
std::uint32_t Qv10Address(const std::uint8_t* block, int k);
void SetQv10Address(std::uint8_t* block, int k, std::uint32_t address);

}  // namespace vessari
