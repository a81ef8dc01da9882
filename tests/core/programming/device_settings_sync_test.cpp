// The remote commands that carry a change of a child device's radio setting bytes.
#include <gtest/gtest.h>

#include "core/programming/device_settings_sync.h"

namespace vessari {
namespace {

struct SyncCase {
    const char* name;
    int type;
    int subtype;
    RadioBytes oldBytes;
    RadioBytes newBytes;
    std::vector<std::uint8_t> commands;
    bool uncarried;
};

const SyncCase kCases[] = {
    {"step level 1 to 8 goes three, three, one", 3, 2, {0, 0x10, 0}, {0, 0x80, 0}, {0xD0, 0xD0, 0x50}, false},
    {"step level 8 to 1 goes down", 3, 2, {0, 0x80, 0}, {0, 0x10, 0}, {0xD4, 0xD4, 0x54}, false},
    {"keyfob control period to index 2 alone", 4, 0, {0xFC, 0, 0}, {0xF8, 0, 0}, {0xA8}, false},
    {"a bit no command carries", 1, 0, {0x77, 0, 0x80}, {0x77, 0, 0x90}, {}, true},
    {"no change sends nothing", 11, 0, {0xF6, 0x26, 0x88}, {0xF6, 0x26, 0x88}, {}, false},
    {"fire detector sensitivity takes the inverted bit 6", 2, 0, {0x40, 0, 0}, {0x00, 0, 0}, {0xA4}, false},
    // Bits 0-2 of the second level are carried by the 0x18 row first; only bit 3 is left to the steps.
    {"second level with only bit 3 changed goes by steps",
     2,
     2,
     {0, 0, 0x01},
     {0, 0, 0x09},
     {0xD8, 0xD8, 0x98},
     false},
    // Its rows in table order (the shared 0x10 row first), then the control period last.
    {"actuating block rows in order",
     14,
     0,
     {0x00, 0x00, 0},
     {0x47, 0x11, 0},
     {0x50, 0x4C, 0xE0, 0xAC, 0x68},
     false},
    {"output module period value inverted", 6, 0, {0x40, 0, 0}, {0x00, 0, 0}, {0x4C}, false},
    {"an unnamed type has the control period alone", 8, 0, {0x00, 0x01, 0}, {0x04, 0x00, 0}, {0x68}, true},
    {"sounder type 11 subtype 0 inverts the level", 11, 0, {0x00, 0, 0}, {0x40, 0, 0}, {0x8C}, false},
    {"voice sounder bit 5 of byte 1", 13, 1, {0, 0x00, 0}, {0, 0x20, 0}, {0x54}, false},
};

TEST(DeviceSettingsSync, CommandsByTypeAndChangedBits) {
    for (const SyncCase& c : kCases) {
        const DeviceSettingCommands got = SettingCommandsFor(c.newBytes, c.oldBytes, c.type, c.subtype);
        EXPECT_EQ(got.commands, c.commands) << c.name;
        EXPECT_EQ(got.uncarried, c.uncarried) << c.name;
    }
}

}  // namespace
}  // namespace vessari
