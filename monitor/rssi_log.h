// The radio level log: a fixed-size file of 1,280 byte rings, one per measured level, written once per
// sampling period and read back by the history window.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

#include "core/model/monitor_state.h"
#include "core/model/system_model.h"
#include "platform/clock.h"

namespace vessari {

constexpr std::uint32_t kRssiLogBlock = 1048576;
constexpr int kRssiLogBlocks = 10;
constexpr std::uint32_t kRssiLogSize = kRssiLogBlock * kRssiLogBlocks;
constexpr std::uint32_t kRssiSlotSize = 8192;
constexpr int kRssiSlotCount = 1280;
constexpr int kRssiRingSize = 8188;  // positions 0..8187 after the two header words

// Slot numbers.
constexpr int kRssiSlotLevel = 0;
constexpr int kRssiSlotNoise = 1;
constexpr int kRssiSlotTraffic = 2;
constexpr int kRssiSlotMeanTraffic = 3;
constexpr int RssiExpanderSlot(int i) {
    return 64 * i + 5;
}
constexpr int RssiDeviceSlot(int i, int a) {
    return 64 * i + 5 + a;
}
constexpr int RssiNoiseSlot(int i) {
    return 1029 + i;
}

struct RssiLogFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using RssiLogHandle = std::unique_ptr<std::FILE, RssiLogFileCloser>;

// "RSSI_LOG.dat" in the program directory, or "RSSI_LOG_%02X.dat" with the model's system code when the
// settings ask for one log per system.
std::filesystem::path RssiLogPath(const std::filesystem::path& programDir, const SystemModel& m,
                                  std::uint32_t settingsFlags);

// Creates the file of zeros when it does not exist yet; failures are silent.
void CreateRssiLog(const std::filesystem::path& file, Clock& clock);

// Everything one sampling period appends.
struct RssiLogSample {
    const SystemModel& model;
    std::uint32_t settingsFlags = 0;
    const MonitorLinkCopy& tables;
    double meanTraffic = 0;
};
// Appends one sample to every ring that has a source; nothing when the link's values are not this
// system's or out of range. A missing file is created and this sample lost.
void AppendRssiLog(const std::filesystem::path& programDir, const RssiLogSample& sample, Clock& clock);

// Appends one byte to the ring of `slot`; false when the file could not be read or written.
bool RssiLogPut(std::FILE* file, int slot, std::uint8_t value);

// Opens an existing log for reading; null when it is not there.
RssiLogHandle OpenRssiLog(const std::filesystem::path& file);

// The samples of `slot`, newest at out[8187] and older ones before it; returns their number (0 when the
// slot could not be read, leaving `out` as it was).
int RssiLogGetSlot(std::FILE* file, int slot, std::span<std::uint8_t, kRssiRingSize> out);

}  // namespace vessari
