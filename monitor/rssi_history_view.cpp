// The link quality history's plot.
#include "monitor/rssi_history_view.h"

#include <span>

#include "core/model/device_names.h"
#include "monitor/rssi_log.h"
#include "platform/code_page.h"

namespace vessari {
namespace {

using Ring = std::vector<std::uint8_t>;

// The samples of a slot (zeros where there are none) and their number.
int readSlot(std::FILE* log, int slot, Ring& ring) {
    // Zero-filling first means slot positions older than the stored samples stay zero, and so does
    // the whole ring when the slot can't be read, because RssiLogGetSlot then leaves its output
    // untouched.
    ring.assign(kRssiRingSize, 0);
    return RssiLogGetSlot(log, slot, std::span<std::uint8_t, kRssiRingSize>(ring.data(), kRssiRingSize));
}

// RssiLogGetSlot puts the newest sample at the last position, so k counts back from there: k = 0
// reads ring[8187] and k = 2 reads ring[8185].
std::uint8_t back(const Ring& ring, int k) {
    return ring[static_cast<std::size_t>(kRssiRingSize - 1 - k)];
}

}  // namespace

// The comment field is converted from code page 1251 to UTF-8. The fixed 200-byte buffer cuts off
// a longer header.
std::string HistoryHeader(const SystemModel& m, int e, int a) {
    const std::string note = cp1251ToUtf8(fieldText(m.Comments[e][a], sizeof m.Comments[e][a]));
    char text[200];
    if (a == 0) {
        std::snprintf(text, sizeof text, "Ostra %d (%s)", e, note.c_str());
        return text;
    }
    const ChildDeviceRecord& d = m.Expanders[e].Devices[a];
    // With an empty comment no parentheses are added, and the header ends in the separating space.
    const std::string wrapped = note.empty() ? std::string() : "(" + note + ")";
    std::snprintf(text, sizeof text, "Ostra %d, address %d - %s %s", e, a,
                  DeviceShortName(deviceType(d), m.DeviceSubtypes[e][a]), wrapped.c_str());
    return text;
}

HistoryPlot PlotRssiHistory(std::FILE* log, int n, int e, int a, bool dbScale) {
    HistoryPlot plot;
    Ring noise;
    const int c0 = readSlot(log, RssiNoiseSlot(n), noise);
    for (int k = 0; k < c0; ++k) {
        const int s = back(noise, k);
        plot.series[0].x.push_back(static_cast<float>(-k));
        // On the dB scale a stored 30 becomes 1.5 * 30 - 95 - 45 = -95.
        plot.series[0].y.push_back(dbScale ? static_cast<float>(1.5 * s - 95 - 45) : static_cast<float>(s));
    }
    Ring device;
    const int count = readSlot(log, RssiDeviceSlot(e, a), device);
    for (int k = 0; k < count; ++k) {
        const int s = back(device, k);
        // Only the low six bits are the level, and bit 7 picks the series: 0x85 gives level 5 on
        // series 3.
        const int level = s & 0x3F;
        // Where the noise ring is shorter its missing samples count as 0.
        const double y = dbScale ? level * 1.5 : level + back(noise, k);
        HistorySeries& series = plot.series[(s & 0x80) ? 3 : 1];
        series.x.push_back(static_cast<float>(-k));
        series.y.push_back(static_cast<float>(y));
    }
    Ring traffic;
    const int c = readSlot(log, kRssiSlotMeanTraffic, traffic);
    for (int k = 0; k < c; ++k) {
        plot.series[2].x.push_back(static_cast<float>(-k));
        // Traffic bytes are stored as the mean times five, so 0.2 scales them back: a stored 37
        // plots as 7.4.
        plot.series[2].y.push_back(static_cast<float>(back(traffic, k) * 0.2));
    }
    return plot;
}

const char* HistoryAxisTitle(bool dbScale) {
    return dbScale ? "Noise,dBm,    S/N,dB" : "Noise,Signal (un. RSSI)";
}

const char* HistoryScaleLabel(bool dbScale) {
    return dbScale ? "dB" : "RSSI";
}

std::array<HistoryBand, 4> HistoryBands(bool dbScale) {
    if (dbScale) return {{{0, 10}, {10, 20}, {20, 30}, {30, 80}}};
    // These are the dB bands divided by 1.5: 10 / 1.5 = 6.667, 20 / 1.5 = 13.333 and 30 / 1.5 =
    // 20.
    return {{{0, 6.666666666666667},
             {6.666666666666667, 13.333333333333334},
             {13.333333333333334, 20},
             {20, 80}}};
}

double HistoryAxisMin(bool dbScale) {
    return dbScale ? -130 : 0;
}

}  // namespace vessari
