// The demonstration's events and moving values.
#include "sim/demo_activity.h"

#include <array>

namespace vessari::sim {
namespace {

// First four record bytes: code, new bit with the source address, parameter, type byte. The detectors are
// those of the demonstration system's central node: Pelmis-KR at 1 and Pelmis-KHR at 2 in partition 2,
// Tamrel-R at 3 and TUMX at 4 in partition 1.
constexpr std::array<std::array<std::uint8_t, 4>, 8> kEvents{{
    {0x00, 0x81, 0x01, 0x00},  // arming of partition 1 by user 1
    {0x10, 0x83, 0x01, 0x01},  // security alarm, Tamrel-R 3, partition 1
    {0x10, 0x03, 0x01, 0x01},  // ... reset
    {0x21, 0x82, 0x02, 0x22},  // primary battery discharge, Pelmis-KHR 2, partition 2
    {0x70, 0x84, 0x01, 0x03},  // tamper, TUMX 4, partition 1
    {0x11, 0x81, 0x02, 0x42},  // fire alarm, Pelmis-KR 1, partition 2
    {0x11, 0x01, 0x02, 0x42},  // ... reset
    {0x00, 0x01, 0x01, 0x00},  // disarming of partition 1 by user 1
}};

constexpr std::uint8_t kDemoPartitionBit = 0x02;

}  // namespace

void RunDemoStep(ExpanderSim& device, int step) {
    const auto& e = kEvents[static_cast<std::size_t>(step) % kEvents.size()];
    device.logEvent(e);
    device.withState([step](ExpanderState& s) {
        // Partition 2 moves on its own; partition 1 is left to the commands a person sends, so an arming
        // from the Status tab stays as it was set.
        const bool armed = (step / 4) % 2 == 0;
        const auto setPartition2 = [&s](std::uint16_t address, bool on) {
            const auto others = static_cast<std::uint8_t>(s.memory.ram(address) & ~kDemoPartitionBit);
            s.memory.setRam(address, static_cast<std::uint8_t>(others | (on ? kDemoPartitionBit : 0)));
        };
        setPartition2(0x0380, armed);                                        // armed partitions of expander 0
        setPartition2(0x02C0, step % 3 == 0);                                // active partitions
        s.memory.setRam(0x0086, step % 2 == 0 ? 0x01 : 0x00);                // global partitions active
        s.memory.setRam(0x00C7, static_cast<std::uint8_t>(30 + step % 20));  // level
        s.memory.setRam(0x00EE, static_cast<std::uint8_t>(5 + step % 7));    // noise
        s.memory.setRam(0x00EF, static_cast<std::uint8_t>(step % 10));       // traffic
        for (int a = 0; a < 32; ++a) {
            s.memory.setRam(0x05C0 + a, static_cast<std::uint8_t>((a * 7 + step * 3) % 60));  // smoke
            s.memory.setRam(0x05E0 + a, static_cast<std::uint8_t>(120 + (a + step) % 30));    // temperature
        }
    });
}

}  // namespace vessari::sim
