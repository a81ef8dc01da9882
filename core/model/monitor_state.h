// Runtime monitoring tables that the engine, the defaults and the monitoring write and the tabs read.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/model/system_model.h"

namespace vessari {

// Bit g of each word is global partition g + 1.
struct GlobalPartitionState {
    std::uint16_t withDevices = 0;
    std::uint16_t armed = 0;
    std::uint16_t active = 0;
    std::uint16_t alarm = 0;
    std::uint16_t duress = 0;
    std::uint16_t fire = 0;
    std::uint16_t fireWarning = 0;
    std::uint16_t tamper = 0;
    std::uint16_t fault = 0;
};

// The same words for one expander, bit p = local partition p + 1, and its status bits.
struct ExpanderPartitionState : GlobalPartitionState {
    std::uint8_t status = 0;  // bit 0 primary supply fault, 1 secondary, 2 link present, 3 tamper
};

constexpr std::uint8_t kPartitionStatusLinkPresent = 0x04;

// One instance per program. The monitoring worker writes the tables under `mutex`; readers on the GUI
// thread take it too. The flags the status line polls are atomics.
struct MonitorState {
    std::mutex mutex;

    // Session values.
    std::uint16_t ConnectedSystemCode = 0;
    std::uint16_t ConnectedNumber = 0;
    std::uint16_t ConnectedIdentity = 0x11;
    std::atomic<std::int32_t> DeviceMode{0};
    std::int32_t LastReadIndex = 0xFFFF;
    std::int32_t NoLinkCounter = 0;
    static constexpr std::int32_t NoLinkLimit = 100;
    std::atomic<bool> LinkOk{false};
    std::uint32_t ClockCheckStamp = 0;

    // Status values.
    std::uint8_t OutputGroupsState = 0;
    std::uint8_t CurrentLevel = 0xFF;
    std::uint8_t CurrentNoise = 0;
    std::uint8_t CurrentTraffic = 0;
    std::uint8_t PowerControlBit = 0;
    std::uint16_t PartitionStateArrays[8][kExpanderCount] = {};
    std::uint16_t GlobalActiveWord = 0;
    std::uint16_t ExpanderStatusWords[4] = {};
    std::uint16_t RouterStatusWords[4] = {};
    std::uint16_t AddressBypassWord = 0;
    ExpanderPartitionState ExpanderPartitions[kExpanderCount];
    GlobalPartitionState GlobalPartitions;

    // Radio and analog tables.
    std::uint8_t DeviceRssi[kExpanderCount][kDeviceSlots] = {};
    std::uint32_t DeviceHeardTime[kExpanderCount][kDeviceSlots] = {};
    std::uint8_t ReceptionCounters[63] = {};
    std::uint8_t ExpanderLevels[kExpanderCount][3] = {};
    std::uint8_t ExpanderNoise[kExpanderCount] = {};
    std::uint8_t RoamingTable[32] = {};  // 64 nibbles, entry 2j in the low nibble of byte j
    std::uint8_t ChildLinkAges[kExpanderCount][3] = {};
    std::uint8_t AnalogSmoke[kExpanderCount][32] = {};
    std::uint8_t AnalogTemperature[kExpanderCount][32] = {};
    std::uint8_t ContaminationLevel[kExpanderCount][32] = {};
    std::uint32_t AnalogTimes[kExpanderCount][32][3] = {};
    std::uint8_t RoutingParents[kNodeCount] = {};
    std::uint8_t NodeBlocks[kNodeCount][8] = {};
    std::uint32_t NodeBlockTime[kNodeCount] = {};
    std::atomic<std::uint32_t> LevelsSendingMask{0};
    std::int32_t RadioAnswerSequence = 0;
    std::int32_t RadioAnswerSequenceAccepted = 0;
    std::uint8_t LastRadioAnswer[16] = {};
    std::uint32_t DeviceStatusWords[kExpanderCount][kDeviceSlots] = {};
};

// What the Status tab and the devices status window draw from, copied under the lock in one go so that a
// drawing never reads a table while the worker writes it.
struct MonitorStatusCopy {
    std::uint8_t OutputGroupsState = 0;
    std::uint8_t CurrentLevel = 0xFF;
    std::uint16_t ExpanderStatusWords[4] = {};
    std::uint16_t RouterStatusWords[4] = {};
    std::uint16_t AddressBypassWord = 0;
    ExpanderPartitionState ExpanderPartitions[kExpanderCount];
    GlobalPartitionState GlobalPartitions;
    std::uint32_t DeviceStatusWords[kExpanderCount][kDeviceSlots] = {};
};
MonitorStatusCopy CopyMonitorStatus(MonitorState& s);

// What the Link quality tab and the radio level log read, copied under the lock in one go.
struct MonitorLinkCopy {
    std::uint16_t ConnectedSystemCode = 0;
    std::int32_t DeviceMode = 0;
    std::uint8_t CurrentLevel = 0xFF;
    std::uint8_t CurrentNoise = 0;
    std::uint8_t CurrentTraffic = 0;
    std::uint8_t PowerControlBit = 0;
    std::uint8_t DeviceRssi[kExpanderCount][kDeviceSlots] = {};
    std::uint32_t DeviceHeardTime[kExpanderCount][kDeviceSlots] = {};
    std::uint8_t ExpanderLevels[kExpanderCount][3] = {};
    std::uint8_t ExpanderNoise[kExpanderCount] = {};
    std::uint8_t RoamingTable[32] = {};
    std::uint8_t ChildLinkAges[kExpanderCount][3] = {};
    std::uint32_t NodeBlockTime[kNodeCount] = {};
    std::uint32_t LevelsSendingMask = 0;
};
MonitorLinkCopy CopyMonitorLink(MonitorState& s);
// Roaming entry a (0..63) of the copied table: the low nibble of byte a / 2 for an even a.
int RoamingEntry(const MonitorLinkCopy& c, int a);

// Start state of the tables; `tick` is the current 32-bit tick count.
void ResetMonitorState(MonitorState& s, std::uint32_t tick);

// The partition records only: each expander record zero with its link bit set, global record zero.
void ResetPartitionStates(MonitorState& s);

}  // namespace vessari
