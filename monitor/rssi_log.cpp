// The radio level log file.
#include "monitor/rssi_log.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <vector>

#include "editor/topology_address.h"

namespace vessari {
namespace {

// CreateRssiLog pauses this long after each 1 MB block it writes.
constexpr std::uint32_t kBlockPauseMs = 10;

// Slot s starts at s * 8192, so slot 1029 starts at 8,429,568. 1280 slots fill exactly the
// 10,485,760 bytes of the file.
long slotOffset(int slot) {
    return static_cast<long>(slot) * static_cast<long>(kRssiSlotSize);
}

// Header words are little-endian: bytes 0x34, 0x12 read as 0x1234.
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void putLe16(std::uint8_t* p, int value) {
    p[0] = static_cast<std::uint8_t>(value & 0xFF);
    p[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// The mean traffic x 5, truncated toward zero; its low byte goes to the ring.
std::uint8_t meanTrafficByte(double meanTraffic) {
    // For example 7.46 * 5 = 37.3 truncates to 37. Only the low byte is kept, so 256 is stored as
    // 0.
    const double v = std::trunc(meanTraffic * 5);
    // A NaN fails both comparisons, so NaN and very large values store 0.
    if (!(v > -1e9 && v < 1e9)) return 0;
    return static_cast<std::uint8_t>(static_cast<long long>(v) & 0xFF);
}

bool sampleAccepted(const RssiLogSample& s) {
    bool anyExpander = false;
    for (int i = 0; i < kExpanderCount; ++i) anyExpander = anyExpander || isExpanderPresent(s.model, i);
    // The connected CN reports both bytes of its system code; both must be this model's.
    return anyExpander && s.tables.CurrentLevel <= 0x41 && s.tables.CurrentTraffic <= 100 &&
           ((s.settingsFlags >> 5) & 1u) && s.tables.ConnectedSystemCode == systemCode16(s.model);
}

// The child expanders of expander i, one per branch 1..3 (-1 where there is none).
std::array<int, 3> childExpanders(const SystemModel& m, int i) {
    std::array<int, 3> found{-1, -1, -1};
    const std::uint32_t address = ExpanderHeaderBits::Address::get(m.Expanders[i].ExpanderHeader);
    const int depth = AddressDepth(address);
    if (depth >= 5) return found;
    for (int b = 1; b <= 3; ++b) {
        // Branch b goes into the two bits at (4 - depth) * 2. At depth 1, branch 2 ORs in 2 << 6 =
        // 0x80; depth 5 or more has no room, so it gets no children.
        const int e = FindExpanderByAddress(m, address | static_cast<std::uint32_t>(b) << ((4 - depth) * 2));
        // A router number has no ring of its own.
        if (e >= 0 && e < kExpanderCount && isExpanderPresent(m, e)) found[b - 1] = e;
    }
    return found;
}

void appendExpander(std::FILE* f, const RssiLogSample& s, int i) {
    const std::array<int, 3> children = childExpanders(s.model, i);
    for (int b = 0; b < 3; ++b) {
        // The level measured on branch b of expander i is stored in the child's own expander slot,
        // not in a slot of i.
        if (children[b] >= 0) RssiLogPut(f, RssiExpanderSlot(children[b]), s.tables.ExpanderLevels[i][b]);
    }
    for (int a = 1; a < kDeviceSlots; ++a) {
        if (isDevicePresent(s.model.Expanders[i].Devices[a]))
            RssiLogPut(f, RssiDeviceSlot(i, a), s.tables.DeviceRssi[i][a]);
    }
    RssiLogPut(f, RssiNoiseSlot(i), s.tables.ExpanderNoise[i]);
}

}  // namespace

std::filesystem::path RssiLogPath(const std::filesystem::path& programDir, const SystemModel& m,
                                  std::uint32_t settingsFlags) {
    // Settings bit 13 chooses one log per system code.
    if (!((settingsFlags >> 13) & 1u)) return programDir / "RSSI_LOG.dat";
    char name[32];
    std::snprintf(name, sizeof name, "RSSI_LOG_%02X.dat", m.SystemCode);
    return programDir / name;
}

void CreateRssiLog(const std::filesystem::path& file, Clock& clock) {
    // "x" makes the open fail when the file exists, so an existing log is never truncated here.
    std::FILE* f = std::fopen(file.c_str(), "wbx");
    if (f == nullptr) return;
    const std::vector<std::uint8_t> zeros(kRssiLogBlock, 0);
    bool written = true;
    // Ten blocks of 1 MB are written, and the loop stops at the first short write.
    for (int k = 0; k < kRssiLogBlocks && written; ++k) {
        written = std::fwrite(zeros.data(), 1, zeros.size(), f) == zeros.size();
        clock.sleep(kBlockPauseMs);
    }
    // fclose flushes buffered data, so its failure also means the file is incomplete.
    written = std::fclose(f) == 0 && written;
    // A short file would leave its last rings unwritable for good; without it the next append retries.
    std::error_code ignored;
    if (!written) std::filesystem::remove(file, ignored);
}

bool RssiLogPut(std::FILE* f, int slot, std::uint8_t value) {
    std::uint8_t header[4];
    if (std::fseek(f, slotOffset(slot), SEEK_SET) != 0 || std::fread(header, 1, 4, f) != 4) return false;
    // Header word 0 is the next write position in the ring and word 1 is the sample count.
    int index = le16(header);
    const int count = le16(header + 2);
    // A damaged index must not move the write out of its ring.
    if (index >= kRssiRingSize) index = 0;
    if (std::fseek(f, slotOffset(slot) + 4 + index, SEEK_SET) != 0 || std::fwrite(&value, 1, 1, f) != 1)
        return false;
    // The position wraps from 8187 to 0. The count stops at 8187, one less than the ring size.
    putLe16(header, index >= kRssiRingSize - 1 ? 0 : index + 1);
    putLe16(header + 2, count >= kRssiRingSize - 1 ? kRssiRingSize - 1 : count + 1);
    // The header is written only after the byte, so a failed byte write leaves the header as it
    // was.
    return std::fseek(f, slotOffset(slot), SEEK_SET) == 0 && std::fwrite(header, 1, 4, f) == 4;
}

void AppendRssiLog(const std::filesystem::path& programDir, const RssiLogSample& s, Clock& clock) {
    if (!sampleAccepted(s)) return;
    const std::filesystem::path file = RssiLogPath(programDir, s.model, s.settingsFlags);
    // "r+b" needs an existing file. When it is missing the file is created and this sample is
    // dropped.
    RssiLogHandle handle(std::fopen(file.c_str(), "r+b"));
    if (!handle) {
        CreateRssiLog(file, clock);
        return;
    }
    std::FILE* f = handle.get();
    // Every put is a seek, a header read and two small writes: buffering would only read ahead in vain.
    std::setvbuf(f, nullptr, _IONBF, 0);
    RssiLogPut(f, kRssiSlotLevel, s.tables.CurrentLevel);
    RssiLogPut(f, kRssiSlotNoise, s.tables.CurrentNoise);
    RssiLogPut(f, kRssiSlotTraffic, s.tables.CurrentTraffic);
    RssiLogPut(f, kRssiSlotMeanTraffic, meanTrafficByte(s.meanTraffic));
    for (int i = 0; i < kExpanderCount; ++i) {
        if (isExpanderPresent(s.model, i)) appendExpander(f, s, i);
    }
}

RssiLogHandle OpenRssiLog(const std::filesystem::path& file) {
    return RssiLogHandle(std::fopen(file.c_str(), "rb"));
}

int RssiLogGetSlot(std::FILE* f, int slot, std::span<std::uint8_t, kRssiRingSize> out) {
    std::vector<std::uint8_t> raw(kRssiSlotSize);
    if (std::fseek(f, slotOffset(slot), SEEK_SET) != 0 ||
        std::fread(raw.data(), 1, raw.size(), f) != raw.size())
        return 0;
    // Both words are taken modulo the ring size, so a damaged header cannot index outside the
    // ring.
    const int count = le16(raw.data() + 2) % kRssiRingSize;
    const int index = le16(raw.data()) % kRssiRingSize;
    const std::uint8_t* ring = raw.data() + 4;
    for (int k = 0; k < count; ++k) {
        // The newest sample sits just before the write position. With index 0 and k = 0 this gives
        // (-1 % 8188 + 8188) % 8188 = 8187, the last ring byte.
        const int position = ((index - 1 - k) % kRssiRingSize + kRssiRingSize) % kRssiRingSize;
        out[static_cast<std::size_t>(kRssiRingSize - 1 - k)] = ring[position];
    }
    return count;
}

}  // namespace vessari
