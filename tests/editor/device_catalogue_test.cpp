// The device catalogue: names, list kinds, system-device kinds and the add catalogues.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "editor/device_catalogue.h"

namespace vessari {
namespace {

// Short and long names by type and subtype. Unused combinations give a single blank, and types 15
// and 31 give "Type N" for subtype 0.
TEST(DeviceCatalogue, NamesByTypeAndSubtype) {
    struct Case {
        int type, subtype;
        const char* shortName;
        const char* longName;
    };
    const Case cases[] = {
        {0, 0, "TMEK", "TMEK"},
        {0, 1, "Ostra-M", "Ostra-M"},
        {1, 3, "Tamrel-ZR", "Tamrel-ZR/-ZNR (Infrared ''Curtain'')"},
        {3, 2, "Fenmor-R", "Fenmor-R (Technological temperaure detector)"},
        {8, 1, "QZG RS-RF", "QZG RS-RF (Converter of RS232-radio)"},
        {11, 0, "YT-R v.2", "YT-R2 (output module v.2)"},
        {11, 2, " ", " "},
        {12, 4, "QV-10T", "QV-10 (Ethernet)"},
        {13, 2, "Calvine-R outdoor version", "Calvine-R outdoor version (Voice sounder outdoor version)"},
        {14, 3, "ZEF-R(SL4)", "ZEF-R (SL4)"},
        {14, 4, " ", " "},
        {15, 0, "Type 15", "Type 15"},
        {31, 0, "Type 31", "Type 31"},
        {31, 1, " ", " "},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(DeviceShortName(c.type, c.subtype), c.shortName) << c.type << "/" << c.subtype;
        EXPECT_STREQ(DeviceLongName(c.type, c.subtype), c.longName) << c.type << "/" << c.subtype;
        // The short names are a flat table of eight subtypes per type, so 11/0 sits at index 88.
        EXPECT_STREQ(g_DeviceShortNames[c.type * 8 + c.subtype], c.shortName);
    }
    // A type or subtype out of its bits (a damaged file) never reads past the tables.
    EXPECT_STREQ(DeviceShortName(32 + 1, 8 + 1), "Tamrel-5R");
    // -1 for both still yields an entry of the table, here a blank.
    EXPECT_STREQ(DeviceLongName(-1, -1), " ");
}

// The global flag only changes kinds that have a global form. Type 1 ignores it, and 4/0 becomes a
// different kind with its own text and image 8. 11/4 only gains " - GLOB" on its name, while its
// text falls back to "Type 11, Subtype 4" with image 0.
TEST(DeviceCatalogue, ListKindsOfLocalAndGlobalDevices) {
    struct Case {
        int type, subtype;
        bool global;
        const char* name;
        const char* text;
        int image;
    };
    const Case cases[] = {
        {1, 1, false, "Tamrel-5R", "Infrared pet immune", 4},
        {1, 2, true, "Norvane-R", "PIR detector", 4},  // the global bit is ignored
        {2, 4, false, "ZELTON-R", "Fire smoke linear detector", 32},
        {2, 5, false, "Drevik-R", "Fire detector of free flame", 38},
        {2, 0, false, "Pelmis-R", "Fire smoke/thermal detector", 5},
        {3, 0, true, "TUMX", "Reed switch detector", 6},
        {3, 4, false, "ZOKT-R", "Gas leakage detector SOLVAN-MUNT", 39},
        {4, 0, false, "GYT", "Wireless keyfob", 7},
        {4, 0, true, "GYT - GLOB", "Global keyfob GYT", 8},
        {4, 1, true, "Nolba-R-R-GLOB", "Wireless global button, ''Morrit-R v.2''", 8},
        {5, 1, false, "MQ-REx", "Fire manual explosion-proof", 9},
        {6, 0, true, "YT-R-GLOB", "Output module v.1 global", 14},
        {7, 1, false, "Lisvar-2R", "Acoustic glass break", 11},
        {9, 0, true, "KMD-R - GLOB", "Local keypad", 13},
        {11, 0, true, "YT-R v.2 - GLOB", "Output module v.2 global", 25},
        {11, 1, false, "Kobrel-R", "Sounder", 18},
        {11, 3, true, "Kobrel-R v.2 - GLOB", "Global Sounder", 19},
        {11, 4, false, "Pelmis-KVR", "Fire smoke detector with announcement", 40},
        {11, 4, true, "Pelmis-KVR - GLOB", "Type 11, Subtype 4", 0},
        {11, 2, false, "Unknown.", "Type 11, Subtype 2", 0},
        {11, 2, true, "Unknown. - GLOB", "Type 11, Subtype 2", 0},
        {13, 0, true, "Calvine-R - GLOB", "Voice global sounder", 27},
        {13, 1, true, "Calvine-R(VT)", "Type 13, Subtype 1", 0},
        {13, 3, true, "Morrit-R - GLOB", "Personal warning device global", 36},
        {13, 4, false, "Vintor-R", "Personal warning device", 35},
        {13, 6, false, "Unknown.", "Voice Sounder", 26},
        {14, 2, true, "ZEF-R(SL3)", "Microwave actuating/control block", 28},
        {0, 1, false, "Unknown.", "Type 0", 0},
        {8, 0, false, "Unknown.", "Type 8", 0},
        {12, 2, true, "Unknown.", "Type 12", 0},
        {20, 0, false, "Unknown.", "Type 20", 0},
    };
    for (const auto& c : cases) {
        const DeviceListKind kind = DeviceListKindOf(c.type, c.subtype, c.global);
        // The label names the failing case, e.g. "4/0 G".
        const std::string label =
            std::to_string(c.type) + "/" + std::to_string(c.subtype) + (c.global ? " G" : "");
        EXPECT_EQ(kind.name, c.name) << label;
        EXPECT_EQ(kind.text, c.text) << label;
        EXPECT_EQ(kind.image, c.image) << label;
    }
}

// Subtype 7 of either kind has no entry of its own and gets a generic "type 7" name.
TEST(DeviceCatalogue, SystemDeviceKindNamesBySubtype) {
    EXPECT_STREQ(KeypadKindName(0), "Keypad KM-R");
    EXPECT_STREQ(KeypadKindName(1), "Block of conversion of interfaces QZG RS-RF");
    EXPECT_STREQ(KeypadKindName(2), "Keypad KM-RF (fire)");
    EXPECT_STREQ(KeypadKindName(7), "Keypad, type 7");
    EXPECT_STREQ(CommunicationKindName(2), "Velcor-GSM-T4 (GSM modem)");
    EXPECT_STREQ(CommunicationKindName(5), "RF station SPI ''Vessari-Monitoring''");
    EXPECT_STREQ(CommunicationKindName(7), "MS, type 7");
}

// Each add list has a fixed size, and an entry is CN-only exactly when its code carries
// kGlobalCatalogueCode. The global codes are gathered across all four lists.
TEST(DeviceCatalogue, AddListsOfferGlobalKindsOnlyOnTheCn) {
    const std::pair<AddDeviceList, std::size_t> sizes[] = {{AddDeviceList::SecurityDetectors, 9},
                                                           {AddDeviceList::FireDetectors, 8},
                                                           {AddDeviceList::ControlDevices, 9},
                                                           {AddDeviceList::OutputDevices, 9}};
    std::set<int> globalCodes;
    for (const auto& [list, size] : sizes) {
        const auto entries = AddDeviceCatalogue(list);
        EXPECT_EQ(entries.size(), size);
        for (const auto& e : entries) {
            EXPECT_EQ(e.cnOnly, (e.code & kGlobalCatalogueCode) != 0) << e.text;
            if (e.cnOnly) globalCodes.insert(e.code);
        }
    }
    // A set, so this checks which global codes occur, not how often.
    EXPECT_EQ(globalCodes, (std::set<int>{132, 134, 137, 139, 141}));

    const auto security = AddDeviceCatalogue(AddDeviceList::SecurityDetectors);
    // The catalogue's text for this entry matches the long name of type 3, subtype 3.
    EXPECT_STREQ(security[3].text, DeviceLongName(3, 3));
    const auto control = AddDeviceCatalogue(AddDeviceList::ControlDevices);
    EXPECT_STREQ(control[6].text, "Nolba-R GLOB (Control glob. button, ''Morrit-R v.2'')");
    EXPECT_EQ(control[6].code, 132);
    EXPECT_EQ(control[6].subtype, 1);
    const auto fire = AddDeviceCatalogue(AddDeviceList::FireDetectors);
    // For this local entry the code is the device type, 11, with subtype 4, the pair the list
    // kinds name Pelmis-KVR.
    EXPECT_STREQ(fire[3].text, "Pelmis-KVR (Smoke detector with announcement function)");
    EXPECT_EQ(fire[3].code, 11);
    EXPECT_EQ(fire[3].subtype, 4);
}

// BlockCount reads a system-device slot byte. 0x08 (type 8, subtype 0) needs no block, while 0x28
// (its subtype 1) gives -1. Type 12 needs one block, except subtype 2 (0x4C), which needs three,
// and subtypes 6 and up give -1.
TEST(DeviceCatalogue, BlockCountOfSlotBytes) {
    const std::pair<int, int> cases[] = {{0x08, 0}, {0x0C, 1},  {0x2C, 1},  {0x4C, 3},  {0x6C, 1}, {0x8C, 1},
                                         {0xAC, 1}, {0x00, -1}, {0x28, -1}, {0xCC, -1}, {0xFF, -1}};
    for (const auto& [byte, blocks] : cases)
        EXPECT_EQ(BlockCount(static_cast<std::uint8_t>(byte)), blocks) << byte;
    EXPECT_EQ(SystemDeviceKinds().size(), 7u);
    EXPECT_STREQ(SystemDeviceKinds()[0].text, "Wireless keypad KM-R");
}

}  // namespace
}  // namespace vessari
