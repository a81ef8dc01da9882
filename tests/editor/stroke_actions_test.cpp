// Stroke blocks: the exact bytes of defaults and of written strokes, opening them again, list texts.
#include "editor/stroke_actions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vessari {
namespace {

using StrokeBytes = std::array<std::uint8_t, 32>;

// Returns a 32-byte stroke block with every byte set to one value; a non-zero background lets each
// test see exactly which bytes a call rewrote and which it left alone.
StrokeBytes filled(std::uint8_t byte) {
    StrokeBytes b;
    b.fill(byte);
    return b;
}

// SetAllStrokesDefault must overwrite the whole block whatever it held before. Gyt and NolbaR are
// expected to produce one identical block, and KmdR a different one.
TEST(StrokeActions, AllByDefaultGivesTheKnownBlocks) {
    StrokeBytes kmd = filled(0xAA);
    SetAllStrokesDefault(kmd, StrokeDevice::KmdR);
    const StrokeBytes kmdExpected = {0x33, 0x33, 0x33, 0x33, 0x23, 0x00, 0x01, 0x02, 0x04, 0x08, 0x10,
                                     0x20, 0x40, 0x80, 0x00, 0x00, 0,    0,    0,    0,    0,    0,
                                     0,    0,    0,    0,    0,    0xFF, 0,    0,    0,    0};
    // Comparing the whole array means any byte the call skipped would still read 0xAA and fail
    // here.
    EXPECT_EQ(kmd, kmdExpected);

    const StrokeBytes gytExpected = {0x10, 0x32, 0x70, 0xF2, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF,
                                     0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00,
                                     0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF};
    for (StrokeDevice device : {StrokeDevice::Gyt, StrokeDevice::NolbaR}) {
        // A different background from the KmdR case, so a leftover byte cannot pass by matching
        // the fill.
        StrokeBytes gyt = filled(0x5C);
        SetAllStrokesDefault(gyt, device);
        EXPECT_EQ(gyt, gytExpected);
    }
}

// Pins down the block layout WriteStroke uses. Stroke i keeps its code in a nibble of byte i/2,
// its low parameter byte at 6 + i and its high byte at 19 + i. For stroke 7 that is the high
// nibble of byte 3, then bytes 13 and 26.
TEST(StrokeActions, WritesEachParameterCoding) {
    struct Case {
        const char* what;
        int stroke;
        Stroke stroke_;
        std::uint8_t low, high;
    };
    // Each row traces one coding. Relay 4 on expander 3 packs into one byte as 0x34, with the
    // expander in the high nibble. Panic stores the partition index 4 for partition 5, not a mask.
    // Groups put the mask low and controlType shifted left once high (2 gives 0x04). A mask 0x8001
    // splits low byte first into 0x01 and 0x80. Code 15 writes zeros even though the value is
    // 0xFFFF.
    const Case cases[] = {
        {"relay SA on expander 3", 4, {.code = 4, .relay = 4, .expander = 3}, 0x34, 0x00},
        {"panic in partition 5", 3, {.code = 2, .value = 4}, 0x04, 0x00},
        {"groups 1 and 3 stopped", 7, {.code = 13, .value = 0x05, .controlType = 2}, 0x05, 0x04},
        {"no action", 0, {.code = 15, .value = 0xFFFF}, 0x00, 0x00},
        {"arming of partitions 1 and 16", 9, {.code = 0, .value = 0x8001}, 0x01, 0x80},
        {"global disarming", 11, {.code = 10, .value = 0x0300}, 0x00, 0x03},
    };
    for (const Case& c : cases) {
        // Tags any failure inside this iteration with the case's name.
        SCOPED_TRACE(c.what);
        // Fill 0x99 makes every untouched nibble read 9, which the checks below rely on.
        StrokeBytes block = filled(0x99);
        WriteStroke(block, c.stroke, c.stroke_);
        const auto i = static_cast<std::size_t>(c.stroke);
        EXPECT_EQ(block[6 + i], c.low);
        EXPECT_EQ(block[19 + i], c.high);
        // An odd stroke sits in the high nibble, an even stroke in the low nibble.
        const std::uint8_t nibble = (block[i / 2] >> (c.stroke % 2 ? 4 : 0)) & 0x0F;
        EXPECT_EQ(nibble, c.stroke_.code);
        // The other stroke of the same byte and every other byte keep their bits.
        EXPECT_EQ((block[i / 2] >> (c.stroke % 2 ? 0 : 4)) & 0x0F, 0x09);
        for (std::size_t k = 0; k < 32; ++k)
            if (k != i / 2 && k != 6 + i && k != 19 + i) {
                // Streams k into the failure message, so the wrong byte is named.
                EXPECT_EQ(block[k], 0x99) << k;
            }
    }
}

// OpenStroke must give back each field WriteStroke stored, for the relay, groups and full 16-bit
// value codings.
TEST(StrokeActions, OpensWhatWasWritten) {
    StrokeBytes block{};
    WriteStroke(block, 5, {.code = 5, .relay = 1, .expander = 12});
    WriteStroke(block, 6, {.code = 13, .value = 0x81, .controlType = 1});
    // 0xA5F0 uses both bytes, checking that the high byte survives the round trip.
    WriteStroke(block, 11, {.code = 12, .value = 0xA5F0});
    const Stroke relay = OpenStroke(block, 5);
    EXPECT_EQ(relay.code, 5);
    EXPECT_EQ(relay.relay, 1);
    EXPECT_EQ(relay.expander, 12);
    const Stroke groups = OpenStroke(block, 6);
    EXPECT_EQ(groups.code, 13);
    EXPECT_EQ(groups.value, 0x81);
    EXPECT_EQ(groups.controlType, 1);
    const Stroke global = OpenStroke(block, 11);
    EXPECT_EQ(global.code, 12);
    EXPECT_EQ(global.value, 0xA5F0);
}

// Builds an expected list row: the head texts, then 16 partition cells where bit p of marks gives
// "+" in cell p (bit 0 first), then the ostra and relay cells. For example, marks 1u << 4 marks
// only the fifth partition cell.
std::vector<std::string> row(std::initializer_list<std::string> head, std::uint32_t marks,
                             std::string ostra = "", std::string relay = "") {
    std::vector<std::string> texts(head);
    for (int p = 0; p < 16; ++p) texts.push_back((marks >> p) & 1u ? "+" : "");
    texts.push_back(ostra);
    texts.push_back(relay);
    return texts;
}

// StrokeRowTexts turns a stored stroke into its row. The first cell depends on device and stroke
// index ("Lng 'n'" for KmdR stroke n-1). The second cell is the action, and panic's single index
// shows as one marked partition.
TEST(StrokeActions, ListRowsShowTheStroke) {
    StrokeBytes block{};
    WriteStroke(block, 0, {.code = 4, .relay = 4, .expander = 3});
    WriteStroke(block, 1, {.code = 2, .value = 4});
    WriteStroke(block, 2, {.code = 13, .value = 0x05, .controlType = 2});
    WriteStroke(block, 3, {.code = 15});
    // 0x8001 shows as marks on partitions 1 and 16, bits 0 and 15.
    WriteStroke(block, 4, {.code = 6, .value = 0x8001});
    EXPECT_EQ(StrokeRowTexts(block, StrokeDevice::KmdR, 0), row({"Lng '1'", "Relay start"}, 0, "3", "SA"));
    EXPECT_EQ(StrokeRowTexts(block, StrokeDevice::KmdR, 1), row({"Lng '2'", "Panic"}, 1u << 4));
    EXPECT_EQ(StrokeRowTexts(block, StrokeDevice::Gyt, 2), row({"*", "Stopgroup of output modules"}, 0x05));
    EXPECT_EQ(StrokeRowTexts(block, StrokeDevice::Gyt, 3), row({"o or Long o", "No"}, 0));
    EXPECT_EQ(StrokeRowTexts(block, StrokeDevice::KmdR, 4),
              row({"Lng '5'", "Disarming under duress "}, 0x8001));

    // Values no item shows leave their cells empty.
    WriteStroke(block, 5, {.code = 5, .relay = 7, .expander = 2});
    // Raw bytes give stroke 7 a groups mask of 1 and a control type outside the items. The high
    // nibble of byte 3 is stroke 7's code 13, and the low nibble is kept for stroke 6.
    block[6 + 7] = 0x01;
    block[19 + 7] = 0x06;  // control type 3
    block[3] = 0xD0 | (block[3] & 0x0F);
    // Relay 7 has no item, so the relay cell is empty, while expander 2 still shows.
    EXPECT_EQ(StrokeRowTexts(block, StrokeDevice::KmdR, 5), row({"Lng '6'", "Relay stop"}, 0, "2", ""));
    // With control type 3 the action text has no prefix, unlike the "Stopgroup of output modules"
    // shown for control type 2.
    EXPECT_EQ(StrokeRowTexts(block, StrokeDevice::KmdR, 7)[1], "group of output modules");
}

// The automatic row's mask lives in bytes 18 and 31, the slots stroke 12 would use. Its action
// text comes from the third argument: 0x02 gives the global request, 0x00 the status request.
TEST(StrokeActions, AutomaticRowAndNolbaStrokes) {
    StrokeBytes block{};
    SetAllStrokesDefault(block, StrokeDevice::NolbaR);
    // 0x0102 splits low byte first: 0x02 into byte 18 and 0x01 into byte 31.
    SetAutomaticMask(block, 0x0102);
    EXPECT_EQ(block[18], 0x02);
    EXPECT_EQ(block[31], 0x01);
    EXPECT_EQ(AutomaticRowTexts(block, StrokeDevice::Gyt, 0x02), row({"Automatic", "Glob. request"}, 0x0102));
    EXPECT_EQ(AutomaticRowTexts(block, StrokeDevice::NolbaR, 0x00),
              row({"Automatic", "Status request"}, 0x0102));
    // NolbaR lists only strokes 1 and 5, and after its defaults both mark all 16 partitions.
    EXPECT_EQ(ShownStrokes(StrokeDevice::NolbaR), (std::vector<int>{1, 5}));
    EXPECT_EQ(StrokeRowTexts(block, StrokeDevice::NolbaR, 1), row({"Button", "Disarming"}, 0xFFFF));
    EXPECT_EQ(StrokeRowTexts(block, StrokeDevice::NolbaR, 5),
              row({"Lng button", "Fire & faults reset"}, 0xFFFF));
}

// SetStrokeDefault rewrites only the nibble and two parameter bytes of the stroke given.
TEST(StrokeActions, OneStrokeByDefaultTouchesOnlyThatStroke) {
    StrokeBytes block = filled(0x77);
    SetStrokeDefault(block, StrokeDevice::KmdR, 9);
    // Byte 4 is 9/2. Stroke 9 is odd, so its default code goes into the high nibble, and the low
    // nibble keeps stroke 8's 7 from the 0x77 fill. Bytes 15 and 28 are 6 + 9 and 19 + 9.
    EXPECT_EQ(block[4], 0x27);
    EXPECT_EQ(block[15], 0x00);
    EXPECT_EQ(block[28], 0x00);
    // For Gyt the automatic stroke's default sets its mask bytes 18 and 31 to all partitions.
    SetStrokeDefault(block, StrokeDevice::Gyt, kAutomaticStroke);
    EXPECT_EQ(block[18], 0xFF);
    EXPECT_EQ(block[31], 0xFF);
    StrokeBytes kmd = filled(0x77);
    SetStrokeDefault(kmd, StrokeDevice::KmdR, kAutomaticStroke);  // the KMD-R has no automatic row
    // On a device without an automatic row the call must leave every byte as it was.
    EXPECT_EQ(kmd, filled(0x77));
}

// StrokeActionItems gives the combo texts: 15 items on the CN, 10 off it, and a one-item list for
// the automatic row. StrokeActionItem maps a stored code to an item index, or -1 when the list has
// no item for it. Its third argument here matches those sizes, 15 and 10.
TEST(StrokeActions, ActionComboItems) {
    const auto onCn = StrokeActionItems(false, true);
    ASSERT_EQ(onCn.size(), 15u);
    EXPECT_EQ(onCn.front(), "No");
    EXPECT_EQ(onCn[3], "Panic in a local partition");
    EXPECT_EQ(onCn.back(), "Groups of output modules supervision");
    const auto offCn = StrokeActionItems(false, false);
    ASSERT_EQ(offCn.size(), 10u);
    EXPECT_EQ(offCn.back(), "Fire alarm in partition");
    EXPECT_EQ(StrokeActionItems(true, false), (std::vector<std::string>{"Partitions status request"}));
    EXPECT_EQ(StrokeActionItems(true, true).back(), "Global partitions: Status request");

    // Code 15 is the first item "No", and panic code 2 is item 3.
    EXPECT_EQ(StrokeActionItem(false, 15, 15), 0);
    EXPECT_EQ(StrokeActionItem(false, 2, 15), 3);
    EXPECT_EQ(StrokeActionItem(false, 14, 15), -1);
    // A global action stored on a device off the CN finds no item; confirmed unchanged it becomes code 14.
    EXPECT_EQ(StrokeActionItem(false, 11, 10), -1);
    // Item -1 (nothing selected) yields kStrokeNone, unlike item 0, which yields kStrokeNoAction.
    EXPECT_EQ(StrokeActionOfItem(false, -1), kStrokeNone);
    EXPECT_EQ(StrokeActionOfItem(false, 0), kStrokeNoAction);
    // The last CN item, "Groups of output modules supervision", maps to code 13.
    EXPECT_EQ(StrokeActionOfItem(false, 14), 13);
    EXPECT_EQ(StrokeActionOfItem(true, 1), 1);
}

}  // namespace
}  // namespace vessari
