// Control requests the CN takes from its mailbox: partitions, output groups, bypass, modes and restarts
// of the addressed node.
#pragma once

#include "sim/expander_state.h"
#include "sim/radio_network.h"
#include "sim/radio_request.h"

namespace vessari::sim {

// RAM arrays of the partition states, one little-endian word per expander (the CN keeps every node's;
// another expander its own in word 0).
constexpr std::uint16_t kRamFireWarning = 0x01E0;
constexpr std::uint16_t kRamTamper = 0x02A0;
constexpr std::uint16_t kRamActive = 0x02C0;
constexpr std::uint16_t kRamFault = 0x02E0;
constexpr std::uint16_t kRamArmed = 0x0380;
constexpr std::uint16_t kRamFire = 0x03A0;
constexpr std::uint16_t kRamAlarm = 0x04D0;
constexpr std::uint16_t kRamDuress = 0x0840;
constexpr std::uint16_t kRamOutputGroups = 0x004D;
constexpr std::uint16_t kRamModeByte = 0x0008;  // bit 5: power control
constexpr std::uint16_t kRamAddressBypass = 0x0890;
constexpr std::uint16_t kRamDeviceStatus = 0x0200;  // + slot: the device's status byte

// Whether the CN acts on these mailbox bytes as a control request (a radio read is not one).
bool isControlRequest(const MailboxBytes& bytes);

// The CN took a control request: the node it addresses (the CN itself, or one the radio reaches) acts
// on it and the CN's tables follow. A CN `alone` on its line, of no network, also takes a request to node
// 0 in the other routing's form as its own: whichever system the PC has open, it is that system's CN.
void applyControlRequest(const MailboxBytes& bytes, Routing routing, ExpanderState& cn, RadioNetwork& radio,
                         bool alone = false);

// A partition word of expander `number` as the CN keeps it.
std::uint16_t partitionWord(const ExpanderState& cn, std::uint16_t array, int number);

}  // namespace vessari::sim
