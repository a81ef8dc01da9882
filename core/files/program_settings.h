// Talvoro's program settings record, byte for byte the settings file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/bit_field.h"

namespace vessari {

constexpr std::uint8_t kProgramVersion = 0x5A;  // format tag and version 5.10 in one byte
constexpr std::uint32_t kDefaultSettingsFlags = 0x0000BAD8;

namespace SettingsFlags {
using LastSystemKnown = Flag<0>;
using ShowCodes = Flag<1>;
using RtsCts = Flag<2>;
using SyncTime = Flag<3>;
using ProtocolLog = Flag<4>;
using RssiLog = Flag<5>;
using PlaySounds = Flag<6>;
using OpenLastSystem = Flag<7>;
using ShowEmptyPartitions = Flag<8>;
using AddToFirstGlobal = Flag<9>;
using LinkAllRelays = Flag<10>;
using OpenOnAlarms = Flag<11>;
using OpenOnFaults = Flag<12>;
using RssiLogPerSystem = Flag<13>;
using Maximised = Flag<14>;
using DefaultDynamicRouting = Flag<15>;
using NoRoutingQuestion = Flag<16>;
}  // namespace SettingsFlags

// The record is copied to and from the settings file as raw bytes, so each field's type, size and
// order is part of the file format, and the Reserved members hold the gaps between fields.
struct ProgramSettings {
    std::uint8_t Version;
    std::uint8_t Reserved1[3];
    std::uint8_t PortIndex;
    std::uint8_t Reserved5[3];
    // This and the other char arrays are cut at their last byte by the settings file's sanitize
    // step after every load and before every save.
    char LastSystemPath[260];
    // The bits are addressed through SettingsFlags. LastSystemKnown (bit 0) is recomputed from
    // LastSystemPath on each load and save, and Maximised (bit 14) is written by the close
    // sequence.
    std::uint32_t Flags;
    std::uint16_t EventGroupMask;
    std::uint16_t ExpanderMask;
    std::uint16_t PartitionMask;
    std::uint16_t Reserved116;
    std::uint8_t AddressMask[8];
    char ExpanderRangeText[256];
    char PartitionRangeText[256];
    char AddressRangeText[256];
    std::uint16_t RssiPeriod;
    std::uint16_t Reserved422;
    // CloseSequence stores these from the window's normal geometry, with bottom and right
    // exclusive; applyPlacement ignores a rectangle under 100 pixels either way.
    std::int32_t WindowBottom;
    std::int32_t WindowTop;
    std::int32_t WindowLeft;
    std::int32_t WindowRight;
    // An index outside the tab count is replaced by 0 when the window selects it.
    std::int32_t ActiveTab;
    char PortPath[256];
    char PortName[32];
    std::uint32_t TopologyOptions;
    std::uint32_t Reserved55C;
};

// Any change in a member's size or order breaks the build here. For example, LastSystemPath runs
// from 0x008 for 260 bytes to 0x10C, where Flags starts. The final Reserved55C fills 0x55C to
// 0x560, which is 1376.
static_assert(sizeof(ProgramSettings) == 1376);
static_assert(offsetof(ProgramSettings, Version) == 0x000);
static_assert(offsetof(ProgramSettings, PortIndex) == 0x004);
static_assert(offsetof(ProgramSettings, LastSystemPath) == 0x008);
static_assert(offsetof(ProgramSettings, Flags) == 0x10C);
static_assert(offsetof(ProgramSettings, EventGroupMask) == 0x110);
static_assert(offsetof(ProgramSettings, ExpanderMask) == 0x112);
static_assert(offsetof(ProgramSettings, PartitionMask) == 0x114);
static_assert(offsetof(ProgramSettings, AddressMask) == 0x118);
static_assert(offsetof(ProgramSettings, ExpanderRangeText) == 0x120);
static_assert(offsetof(ProgramSettings, PartitionRangeText) == 0x220);
static_assert(offsetof(ProgramSettings, AddressRangeText) == 0x320);
static_assert(offsetof(ProgramSettings, RssiPeriod) == 0x420);
static_assert(offsetof(ProgramSettings, WindowBottom) == 0x424);
static_assert(offsetof(ProgramSettings, WindowTop) == 0x428);
static_assert(offsetof(ProgramSettings, WindowLeft) == 0x42C);
static_assert(offsetof(ProgramSettings, WindowRight) == 0x430);
static_assert(offsetof(ProgramSettings, ActiveTab) == 0x434);
static_assert(offsetof(ProgramSettings, PortPath) == 0x438);
static_assert(offsetof(ProgramSettings, PortName) == 0x538);
static_assert(offsetof(ProgramSettings, TopologyOptions) == 0x558);

// Zeroes the record and puts in the defaults.
void ResetProgramSettings(ProgramSettings& s);

}  // namespace vessari
