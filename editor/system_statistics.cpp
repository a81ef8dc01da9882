// Counts of the system's parts and the radio traffic they are predicted to make.
#include "editor/system_statistics.h"

#include <cstdio>

#include "editor/config_tree.h"

namespace vessari {
namespace {

// Control-signal periods in seconds by period index.
constexpr double kPeriods[4] = {12.5, 32.5, 62.5, 122.5};
// Per cent of the channel for one control signal per second. One signal every 12.5 s adds 1.6 /
// 12.5 = 0.128.
constexpr double kTrafficPerSignal = 1.6;
constexpr double kKeypadLoad = 0.2;
// Each keypad adds 0.2 * 2.1 = 0.42 per cent.
constexpr double kTrafficPerKeypadLoad = 2.1;
constexpr int kKeyfobType = 4;

bool isSecurityDetector(int type, bool optionBit0) {
    // Type 3 is counted here only when option bit 0 is clear. When that bit is set, isFireDetector
    // counts it instead.
    return type == 1 || type == 7 || (type == 3 && !optionBit0);
}

bool isFireDetector(int type, bool optionBit0) {
    return type == 2 || type == 5 || (type == 3 && optionBit0);
}

// A keyfob with the longest period, or a global keyfob mirrored on another expander, sends no control signal.
bool sendsControlSignal(int type, int periodIndex, int expander, bool optionBit0) {
    if (type != kKeyfobType) return true;
    // Index 3 is the 122.5 s period.
    if (periodIndex == 3) return false;
    return !(expander > 0 && optionBit0);
}

void countDevices(const SystemModel& m, int i, SystemStatistics& s, double& signals) {
    // On the CN (i = 0) slots 1 to kDeviceSlots - 1 are counted. On other expanders counting stops
    // before kFirstGlobalSlot. Slot 0 is never counted.
    const int lastSlot = i == 0 ? kDeviceSlots - 1 : kFirstGlobalSlot - 1;
    for (int slot = 1; slot <= lastSlot; ++slot) {
        const auto& d = m.Expanders[i].Devices[slot];
        if (!isDevicePresent(d)) continue;
        ++s.devices;
        const int type = deviceType(d);
        const bool optionBit0 = (d.DeviceOptions & 0x01) != 0;
        if (isSecurityDetector(type, optionBit0)) ++s.security;
        if (isFireDetector(type, optionBit0)) ++s.fire;
        // Bits 2-3 give an index from 0 to 3, which always falls within kPeriods.
        const int period = (d.RadioSettings[0] >> 2) & 3;
        if (sendsControlSignal(type, period, i, optionBit0)) signals += 1.0 / kPeriods[period];
    }
}

}  // namespace

SystemStatistics CollectStatistics(const SystemModel& m) {
    SystemStatistics s;
    double signals = 0.0;  // control signals per second
    for (int i = 0; i < kExpanderCount; ++i) {
        if (!isExpanderPresent(m, i)) continue;
        ++s.expanders;
        // Each present expander also counts once toward the device total.
        ++s.devices;
        // The CN's own control signal is not counted.
        if (i > 0)
            signals += 1.0 / kPeriods[ExpanderHeaderBits::ControlPeriod::get(m.Expanders[i].ExpanderHeader)];
        countDevices(m, i, s, signals);
    }
    // Routers are counted, and add traffic, only under dynamic routing.
    if (isDynamicRouting(m)) {
        for (const auto& router : m.Routers) {
            if (!RouterFlagsBits::Present::test(router.RouterFlags)) continue;
            ++s.routers;
            ++s.devices;
            signals += 1.0 / kPeriods[RouterFlagsBits::ControlPeriod::get(router.RouterFlags)];
        }
    }
    s.traffic = kTrafficPerSignal * signals;
    if (HasSystemDevices(m)) {
        double keypadLoad = 0.0;
        for (const auto& slot : m.SystemDevices) {
            // Only keypads (type 8) are counted here. Each one adds the fixed keypad load rather
            // than a periodic signal.
            if (SystemDeviceBits::Type::get(slot.TypeByte) != 8) continue;
            ++s.devices;
            keypadLoad += kKeypadLoad;
        }
        s.traffic += kTrafficPerKeypadLoad * keypadLoad;
    }
    // Long range doubles the whole figure, keypad load included.
    if (SystemOptionsBits::LongRange::test(m.SystemOptions)) s.traffic *= 2;
    return s;
}

std::string StatisticsText(const SystemModel& m) {
    const SystemStatistics s = CollectStatistics(m);
    // This stays empty when routing is not dynamic, so the Routers line drops out of the text.
    char routers[40] = "";
    if (isDynamicRouting(m)) std::snprintf(routers, sizeof routers, "Routers: %d \r\n", s.routers);
    char text[320];
    // %#.3g keeps three significant digits and their trailing zeros, so 0.5 prints as "0.500". %%
    // prints the per cent sign.
    std::snprintf(
        text, sizeof text,
        "Devices quantity: %d \r\nExpanders: %d \r\n%sSecurity detectors: %d \r\nFire detectors: %d "
        "\r\n________________\r\nPredict. traffic: %#.3g %%",
        s.devices, s.expanders, routers, s.security, s.fire, s.traffic);
    return text;
}

}  // namespace vessari
