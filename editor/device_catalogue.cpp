// The device catalogue tables.
#include "editor/device_catalogue.h"

#include <cstdio>
#include <cstring>

namespace vessari {
namespace {

// One row of the list kind table; kAnySubtype matches what the rows before it of the same type did not.
constexpr int kAnySubtype = -1;
// One row names one device kind. findKindRow takes the first row whose type matches and whose
// subtype either matches or is kAnySubtype, so each catch-all row must stay after the specific
// rows of its type.
struct KindRow {
    int type;
    int subtype;
    const char* localText;  // nullptr: "Type %d, Subtype %d"
    int localImage;
    bool globalDiffers;  // false: the global bit is ignored
    // Appended to the short name only when the global text and image are chosen, for example " -
    // GLOB".
    const char* suffix;
    const char* globalText;  // nullptr: "Type %d, Subtype %d"
    // Used, like globalText, only when globalDiffers is true. A global row with a null globalText
    // and image 0 shows "Type %d, Subtype %d" with image 0, as type 11 subtype 4 does.
    int globalImage;
};

// Type 1 subtype 2 has no own row, so it falls to the type's catch-all "PIR detector". Type 11
// subtype 2 reaches a catch-all with no text, so it shows "Type 11, Subtype 2". Types with no rows
// at all, such as 8, 10 and 12, get DeviceListKindOf's "Unknown." result.
constexpr KindRow kKindRows[] = {
    {1, 1, "Infrared pet immune", 4, false, "", nullptr, 0},
    {1, 3, "Infrared ''Curtain''", 4, false, "", nullptr, 0},
    {1, kAnySubtype, "PIR detector", 4, false, "", nullptr, 0},
    {2, 1, "Fire multisensor detector", 5, false, "", nullptr, 0},
    {2, 2, "Fire smoke detector", 5, false, "", nullptr, 0},
    {2, 3, "Fire thermal detector", 5, false, "", nullptr, 0},
    {2, 4, "Fire smoke linear detector", 32, false, "", nullptr, 0},
    {2, 5, "Fire detector of free flame", 38, false, "", nullptr, 0},
    {2, kAnySubtype, "Fire smoke/thermal detector", 5, false, "", nullptr, 0},
    {3, 1, "Technological water leakage detector", 30, false, "", nullptr, 0},
    {3, 2, "Technological temperature detector", 31, false, "", nullptr, 0},
    {3, 3, "Infrared outdoor detector Optex/Takex", 37, false, "", nullptr, 0},
    {3, 4, "Gas leakage detector SOLVAN-MUNT", 39, false, "", nullptr, 0},
    {3, kAnySubtype, "Reed switch detector", 6, false, "", nullptr, 0},
    {4, 1, "Wireless control button, ''Morrit-R v.2''", 7, true, "-R-GLOB",
     "Wireless global button, ''Morrit-R v.2''", 8},
    {4, kAnySubtype, "Wireless keyfob", 7, true, " - GLOB", "Global keyfob GYT", 8},
    {5, 1, "Fire manual explosion-proof", 9, false, "", nullptr, 0},
    {5, kAnySubtype, "Fire manual", 9, false, "", nullptr, 0},
    {6, kAnySubtype, "Output module v.1", 10, true, "-GLOB", "Output module v.1 global", 14},
    {7, kAnySubtype, "Acoustic glass break", 11, false, "", nullptr, 0},
    {9, kAnySubtype, "Local keypad", 12, true, " - GLOB", "Local keypad", 13},
    {11, 0, "Output module v.2", 24, true, " - GLOB", "Output module v.2 global", 25},
    {11, 1, "Sounder", 18, true, " - GLOB", "Global Sounder", 19},
    {11, 3, "Small-size sounder", 41, true, " - GLOB", "Global Sounder", 19},
    {11, 4, "Fire smoke detector with announcement", 40, true, " - GLOB", nullptr, 0},
    {11, kAnySubtype, nullptr, 0, true, " - GLOB", nullptr, 0},
    {13, 0, "Voice Sounder", 26, true, " - GLOB", "Voice global sounder", 27},
    {13, 1, "Voice sounder (with radiotransm. ability)", 26, true, "", nullptr, 0},
    {13, 2, "Voice sounder outdoor version", 33, true, "", nullptr, 0},
    {13, 3, "Personal warning device", 34, true, " - GLOB", "Personal warning device global", 36},
    {13, 4, "Personal warning device", 35, true, "", nullptr, 0},
    {13, kAnySubtype, "Voice Sounder", 26, true, "", nullptr, 0},
    {14, kAnySubtype, "Microwave actuating/control block", 28, false, "", nullptr, 0},
};

// A linear first-match scan. The pointer it returns points into the static table, or is nullptr
// when no row matches.
const KindRow* findKindRow(int type, int subtype) {
    for (const auto& row : kKindRows) {
        if (row.type == type && (row.subtype == subtype || row.subtype == kAnySubtype)) return &row;
    }
    return nullptr;
}

// After DeviceListKindOf's masking the type is at most 31 and the subtype at most 7, so the text
// fits well within 40 bytes.
std::string defaultKindText(int type, int subtype) {
    char text[40];
    std::snprintf(text, sizeof text, "Type %d, Subtype %d", type, subtype);
    return text;
}

// Indexed by subtype & 7, so the table needs all eight entries, in subtype order 0-7.
constexpr const char* kKeypadKinds[] = {
    "Keypad KM-R",         "Block of conversion of interfaces QZG RS-RF",
    "Keypad KM-RF (fire)", "Keypad, type 3",
    "Keypad, type 4",      "Keypad, type 5",
    "Keypad, type 6",      "Keypad, type 7",
};

// Indexed the same way as kKeypadKinds. Entries 0-5 carry the same texts as the communication
// kinds in kSystemDeviceKinds.
constexpr const char* kCommunicationKinds[] = {
    "Velcor-PSTN v.1 (autodial)",
    "Belmet (RF transmitter 146-176 MHz)",
    "Velcor-GSM-T4 (GSM modem)",
    "DZT of MS Tirsel-20",
    "QV-10 (Ethernet)",
    "RF station SPI ''Vessari-Monitoring''",
    "MS, type 6",
    "MS, type 7",
};

// Each entry holds the text, the code (type, with 0x80 for global), the subtype and the CN-only
// flag. The same type and subtype may sit in more than one list: TUMX 3/0 is both here and among
// the fire detectors.
constexpr AddDeviceEntry kSecurityDetectors[] = {
    {"Tamrel-R (Infrared)", 1, 0, false},
    {"Tamrel-5R (Infrared pet immune)", 1, 1, false},
    {"Tamrel-ZR/-ZNR (Infrared ''Curtain'')", 1, 3, false},
    {"KLAV (Infrared outdoor Optex/Takex)", 3, 3, false},
    {"TUMX (Reed switch/Universal)", 3, 0, false},
    {"Lisvar-R (Acoustic glass break)", 7, 0, false},
    {"Husta-R (Technol.water leakage detector)", 3, 1, false},
    {"Fenmor-R (Technol. temperaure detector)", 3, 2, false},
    {"ZOKT-R (Gas leakage detector SOLVAN-MUNT)", 3, 4, false},
};

constexpr AddDeviceEntry kFireDetectors[] = {
    {"Pelmis-KHR (Optoheat Multi-sensor)", 2, 1, false},
    {"Pelmis-KR (Smoke)", 2, 2, false},
    {"Pelmis-HR (Rate of Rise)", 2, 3, false},
    {"Pelmis-KVR (Smoke detector with announcement function)", 11, 4, false},
    {"Drevik-R (Free flame)", 2, 5, false},
    {"ZELTON-R (Smoke linear)", 2, 4, false},
    {"MQ-R (Fire Call Point)", 5, 0, false},
    {"TUMX (Input module)", 3, 0, false},
};

// In this table and in kOutputDevices, each global entry carries type | kGlobalCatalogueCode and
// is CN-only, and each local entry is not.
constexpr AddDeviceEntry kControlDevices[] = {
    {"TUMX (Remote control, 4 buttons)", 4, 0, false},
    {"Nolba-R (Control button, ''Morrit-R v.2'')", 4, 1, false},
    {"KMD-R (Local wireless keypad)", 9, 0, false},
    {"ZEF-R (Actuating/control block)", 14, 0, false},
    {"Morrit-R (Personal call/alarm)", 13, 3, false},
    {"GYT - GLOB (Global remote control)", 4 | kGlobalCatalogueCode, 0, true},
    {"Nolba-R GLOB (Control glob. button, ''Morrit-R v.2'')", 4 | kGlobalCatalogueCode, 1, true},
    {"KMD-GLOB (Global keypad)", 9 | kGlobalCatalogueCode, 0, true},
    {"Morrit-R-GLOB (Personal call/alarm glob.)", 13 | kGlobalCatalogueCode, 3, true},
};

constexpr AddDeviceEntry kOutputDevices[] = {
    {"YT-R (Output module v.1)", 6, 0, false},
    {"YT-R v.2 (Output module v.2)", 11, 0, false},
    {"Kobrel-R (Sounder)", 11, 1, false},
    {"Kobrel-R v.2 (Voice sounder v.2)", 11, 3, false},
    {"Calvine-R (Voice Sounder)", 13, 0, false},
    {"Vintor-R (Light alarm)", 13, 4, false},
    {"YT-R GLOB. (global output module)", 6 | kGlobalCatalogueCode, 0, true},
    {"YT-R2 GLOB. (Output module v.2)", 11 | kGlobalCatalogueCode, 0, true},
    {"Kobrel-R GLOB. (Sounder glob.)", 11 | kGlobalCatalogueCode, 1, true},
};

// slotByte is type | subtype << 5. For example 0x4C is 12 | 2 << 5: type 12, subtype 2, the GSM
// modem, which needs 3 blocks. The slot bytes are distinct, so BlockCount's first match is
// unambiguous.
constexpr SystemDeviceKind kSystemDeviceKinds[] = {
    {"Wireless keypad KM-R", 0x08, 0},
    {"Velcor-PSTN v.1 (autodial)", 0x0C, 1},
    {"Belmet (RF transmitter 146-176 MHz)", 0x2C, 1},
    {"Velcor-GSM-T4 (GSM modem)", 0x4C, 3},
    {"DZT of MS Tirsel-20", 0x6C, 1},
    {"QV-10 (Ethernet)", 0x8C, 1},
    {"RF station SPI ''Vessari-Monitoring''", 0xAC, 1},
};

}  // namespace

// Type and subtype are masked to 5 and 3 bits first, so subtype 9 is looked up as 1. For example,
// type 4, subtype 2, global hits the {4, any} row. That row has globalDiffers set, so it yields
// "Global keyfob GYT", image 8 and the name plus " - GLOB". The same device as a local one yields
// "Wireless keyfob" and image 7.
DeviceListKind DeviceListKindOf(int type, int subtype, bool global) {
    type &= 0x1F;
    subtype &= 7;
    DeviceListKind kind;
    const KindRow* row = findKindRow(type, subtype);
    if (row == nullptr) {
        char text[16];
        std::snprintf(text, sizeof text, "Type %d", type);
        // A type with no row skips DeviceShortName and returns name "Unknown.", text "Type N" and
        // image 0.
        return {"Unknown.", text, 0};
    }
    const char* shortName = DeviceShortName(type, subtype);
    // A short name of one character or less counts as unusable.
    kind.name = std::strlen(shortName) > 1 ? shortName : "Unknown.";
    const bool asGlobal = global && row->globalDiffers;
    const char* text = asGlobal ? row->globalText : row->localText;
    kind.text = text != nullptr ? std::string(text) : defaultKindText(type, subtype);
    kind.image = asGlobal ? row->globalImage : row->localImage;
    if (asGlobal) kind.name += row->suffix;
    return kind;
}

// The mask keeps every subtype value within the eight-entry table.
const char* KeypadKindName(int subtype) {
    return kKeypadKinds[subtype & 7];
}
const char* CommunicationKindName(int subtype) {
    return kCommunicationKinds[subtype & 7];
}

// Returns a view of a static table, and an empty span for a value outside the four listed.
std::span<const AddDeviceEntry> AddDeviceCatalogue(AddDeviceList list) {
    switch (list) {
        case AddDeviceList::SecurityDetectors:
            return kSecurityDetectors;
        case AddDeviceList::FireDetectors:
            return kFireDetectors;
        case AddDeviceList::ControlDevices:
            return kControlDevices;
        case AddDeviceList::OutputDevices:
            return kOutputDevices;
    }
    return {};
}

std::span<const SystemDeviceKind> SystemDeviceKinds() {
    return kSystemDeviceKinds;
}

// An exact-byte lookup. For example 0x2C gives 1, 0x08 (the keypad) gives 0, and 0x09 gives -1.
int BlockCount(std::uint8_t slotByte) {
    for (const auto& kind : kSystemDeviceKinds) {
        if (kind.slotByte == slotByte) return kind.blocks;
    }
    return -1;
}

}  // namespace vessari
