// The device name tables by type and subtype.
#include "core/model/device_names.h"

namespace vessari {
namespace {

// Type selects a row of eight subtypes and subtype selects the cell within that row. The short
// name goes into one table and the long name into the other.
struct NamedKind {
    int type;
    int subtype;
    const char* shortName;
    const char* longName;
};

// Pairs not listed here keep the single-blank cell that buildNames puts in first, so a lookup
// never returns null.
constexpr NamedKind kNamedKinds[] = {
    {0, 0, "TMEK", "TMEK"},
    {0, 1, "Ostra-M", "Ostra-M"},
    {1, 0, "Tamrel-R", "Tamrel-R (Security infrared)"},
    {1, 1, "Tamrel-5R", "Tamrel-5R (Security infrared pet immune)"},
    {1, 2, "Norvane-R", "Norvane-R (Secure microwave)"},
    {1, 3, "Tamrel-ZR", "Tamrel-ZR/-ZNR (Infrared ''Curtain'')"},
    {2, 0, "Pelmis-R", "Pelmis-R (Fire smoke/thermal)"},
    {2, 1, "Pelmis-KHR", "Pelmis-KHR (Fire optoheat Multi-sensor)"},
    {2, 2, "Pelmis-KR", "Pelmis-KR (Fire smoke)"},
    {2, 3, "Pelmis-HR", "Pelmis-HR (Fire Rate of Rise)"},
    {2, 4, "ZELTON-R", "ZELTON-R (Fire smoke linear)"},
    {2, 5, "Drevik-R", "Drevik-R (Flame detector)"},
    {3, 0, "TUMX", "TUMX (Magnetic/Universal)"},
    {3, 1, "Husta-R", "Husta-R (water leakage detector)"},
    {3, 2, "Fenmor-R", "Fenmor-R (Technological temperaure detector)"},
    {3, 3, "KLAV", "KLAV (Infrared outdoor Optex/Takex)"},
    {3, 4, "ZOKT-R", "ZOKT-R (Gas leakage detector SOLVAN-MUNT)"},
    {4, 0, "GYT", "GYT (Remote control)"},
    {4, 1, "Nolba-R", "Nolba-R (Control button)"},
    {5, 0, "MQ-R", "MQ-R (Fire Call Point)"},
    {5, 1, "MQ-REx", "MQ-REx (Fire explosion-proof call point)"},
    {6, 0, "YT-R", "YT-R (output module v.1)"},
    {7, 0, "Lisvar-R", "Lisvar-R (Security acoustic)"},
    {7, 1, "Lisvar-2R", "Lisvar-2R (Secure acoustic)"},
    {8, 0, "KM-R", "KM-R (Wireless keypad)"},
    {8, 1, "QZG RS-RF", "QZG RS-RF (Converter of RS232-radio)"},
    {8, 2, "KMF-R", "KMF-R (Fire KM-R)"},
    {9, 0, "KMD-R", "KMD-R (Local keypad)"},
    {10, 0, "KMD", "KMD"},
    {11, 0, "YT-R v.2", "YT-R2 (output module v.2)"},
    {11, 1, "Kobrel-R", "Kobrel-R (Sounder)"},
    {11, 3, "Kobrel-R v.2", "Kobrel-R v.2 (Voice sounder v.2)"},
    {11, 4, "Pelmis-KVR", "Pelmis-KVR (Smoke detector with announcement)"},
    {12, 0, "Velcor-PSTN v.1", "Velcor-PSTN v.1 (autodial)"},
    {12, 1, "Belmet", "Belmet (RF transmitter 146-176 MHz)"},
    {12, 2, "Velcor-GSM-T4", "Velcor-GSM-T4 (GSM-modem)"},
    {12, 3, "DZT of MS Tirsel-20", "DZT of MS Tirsel-20"},
    {12, 4, "QV-10T", "QV-10 (Ethernet)"},
    {13, 0, "Calvine-R", "Calvine-R (Voice Sounder)"},
    {13, 1, "Calvine-R(VT)", "Calvine-R (V.sound. with radiotransm.possib.)"},
    {13, 2, "Calvine-R outdoor version", "Calvine-R outdoor version (Voice sounder outdoor version)"},
    {13, 3, "Morrit-R", "Morrit-R (Personal alarm device)"},
    {13, 4, "Vintor-R", "Vintor-R (Light panel)"},
    {14, 0, "ZEF-R", "ZEF-R (Actuating/Control block)"},
    {14, 1, "ZEF-R (SL2)", "ZEF-R (SL2)"},
    {14, 2, "ZEF-R(SL3)", "ZEF-R (SL3)"},
    {14, 3, "ZEF-R(SL4)", "ZEF-R (SL4)"},
};

// Types 15..31 carry their number as the name of subtype 0, the same in both tables.
constexpr const char* kNumberedTypes[] = {"Type 15", "Type 16", "Type 17", "Type 18", "Type 19", "Type 20",
                                          "Type 21", "Type 22", "Type 23", "Type 24", "Type 25", "Type 26",
                                          "Type 27", "Type 28", "Type 29", "Type 30", "Type 31"};

// Each cell starts as " ". Each named kind then fills cell type * 8 + subtype; for example,
// Pelmis-KR at type 2, subtype 2 fills cell 18. Last, every type from 15 below kDeviceTypeCount
// gets its numbered name in subtype 0. Its subtypes 1..7 stay blank. The numbered entries are the
// same in both tables.
constexpr DeviceNameTable buildNames(bool longNames) {
    DeviceNameTable table{};
    for (auto& cell : table) cell = " ";
    for (const auto& k : kNamedKinds) table[k.type * 8 + k.subtype] = longNames ? k.longName : k.shortName;
    for (int type = 15; type < kDeviceTypeCount; ++type) table[type * 8] = kNumberedTypes[type - 15];
    return table;
}

// Type is masked to 0..31 and subtype to 0..7, so larger or negative values wrap instead of
// failing. For example, type 34 with subtype 9 reads the same cell as type 2 with subtype 1, which
// is Pelmis-KHR. Type -1 reads type 31.
int cellIndex(int type, int subtype) {
    return (type & 0x1F) * kDeviceSubtypeCount + (subtype & 7);
}

}  // namespace

// Both tables are built once during static initialization and share one layout. They differ only
// in the text of the named kinds.
const DeviceNameTable g_DeviceShortNames = buildNames(false);
const DeviceNameTable g_DeviceLongNames = buildNames(true);

// The result points into static string literals and needs no freeing. A single blank means no name
// is listed for that pair.
const char* DeviceShortName(int type, int subtype) {
    return g_DeviceShortNames[cellIndex(type, subtype)];
}
// This reads the same cell as DeviceShortName in the long table; for example, type 2 with subtype
// 2 gives "Pelmis-KR (Fire smoke)".
const char* DeviceLongName(int type, int subtype) {
    return g_DeviceLongNames[cellIndex(type, subtype)];
}

}  // namespace vessari
