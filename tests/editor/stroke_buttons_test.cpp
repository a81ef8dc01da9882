// The stroke list page: rows per kind, the context menu, commands and the automatic row's kind on OK.
#include "editor/stroke_buttons.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

// Returns a DeviceExtBlock whose Bytes are all one value.
DeviceExtBlock blockOf(std::uint8_t byte) {
    DeviceExtBlock b;
    std::fill(std::begin(b.Bytes), std::end(b.Bytes), byte);
    return b;
}

// Row count per device. KmdR has 10 stroke rows. Gyt adds a spacer (kEmptyRow) at 12 and the
// automatic row at 13, whose text follows the options byte 0x02. NolbaR has strokes 1 and 5 first
// and the automatic row last.
TEST(StrokeButtons, RowsPerKind) {
    const DeviceExtBlock block = blockOf(0xFF);
    EXPECT_EQ(StrokeButtons(StrokeDevice::KmdR, block, 0).rows().size(), 10u);
    const auto gyt = StrokeButtons(StrokeDevice::Gyt, block, 0x02).rows();
    ASSERT_EQ(gyt.size(), 14u);
    EXPECT_EQ(gyt[12].stroke, StrokeButtons::kEmptyRow);
    EXPECT_EQ(gyt[13].stroke, kAutomaticStroke);
    EXPECT_EQ(gyt[13].texts[1], "Glob. request");
    const auto nolba = StrokeButtons(StrokeDevice::NolbaR, block, 0).rows();
    ASSERT_EQ(nolba.size(), 4u);
    EXPECT_EQ(nolba[0].stroke, 1);
    EXPECT_EQ(nolba[1].texts[0], "Lng button");
    EXPECT_EQ(nolba[3].texts[1], "Status request");
}

// menuFor gives the command ids offered for a row. The no-row menu has one command, the spacer
// none, and stroke rows four. setDefault refuses the automatic stroke on KmdR.
TEST(StrokeButtons, MenuAndDefaults) {
    test::ScriptedMessages messages;
    StrokeButtons page(StrokeDevice::KmdR, blockOf(0x11), 0);
    EXPECT_EQ(page.menuFor(StrokeButtons::kNoRow), std::vector<int>{13});
    EXPECT_TRUE(page.menuFor(StrokeButtons::kEmptyRow).empty());
    EXPECT_EQ(page.menuFor(3), (std::vector<int>{12, 13, 0, 11}));
    EXPECT_FALSE(page.setDefault(kAutomaticStroke));  // the KMD-R has no automatic row

    // A scripted No makes setAllDefault ask once, return false and leave the block untouched.
    messages.answer(MsgAnswer::No);
    EXPECT_FALSE(page.setAllDefault(messages));
    EXPECT_EQ(page.block().Bytes[5], 0x11);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Are you sure you want to set all the settings strokes by default?");
    EXPECT_EQ(messages.shown()[0].caption, "Confirmation");
    // After Yes the spot-checked bytes equal the KmdR default block from the stroke actions test.
    messages.answer(MsgAnswer::Yes);
    EXPECT_TRUE(page.setAllDefault(messages));
    for (int k : {5, 15, 20, 26, 28, 31}) EXPECT_EQ(page.block().Bytes[k], 0) << k;
    EXPECT_EQ(page.block().Bytes[27], 0xFF);
}

// An automatic-row edit changes only the page's copy. The kind is written into DeviceOptions, and
// the mask into the block, only by storeInto.
TEST(StrokeButtons, AutomaticKindWaitsForOk) {
    ChildDeviceRecord device{};
    device.DeviceOptions = 0x41;
    DeviceExtBlock stored = blockOf(0);
    StrokeButtons page(StrokeDevice::Gyt, stored, device.DeviceOptions);
    const Stroke automatic = page.strokeOf(kAutomaticStroke);
    // Options 0x41 has bit 0x02 clear, so the automatic row opens as code 0.
    EXPECT_EQ(automatic.code, 0);
    page.apply(kAutomaticStroke, {.code = 1, .value = 0x1234});
    EXPECT_EQ(device.DeviceOptions, 0x41);  // nothing reaches the device before OK
    EXPECT_EQ(page.rows()[13].texts[1], "Glob. request");
    page.apply(7, {.code = 13, .value = 0x05, .controlType = 2});
    page.storeInto(device, stored);
    // Code 1 sets bit 0x02 and keeps the rest: 0x41 | 0x02 = 0x43.
    EXPECT_EQ(device.DeviceOptions, 0x43);
    // The mask 0x1234 goes low byte first, 0x34 into byte 18 and 0x12 into byte 31.
    EXPECT_EQ(stored.Bytes[18], 0x34);
    EXPECT_EQ(stored.Bytes[31], 0x12);
    // Stroke 7's code 13 fills the high nibble of byte 3. Stroke 6's nibble stays 0 from the
    // zeroed block.
    EXPECT_EQ(stored.Bytes[3], 0xD0);
    EXPECT_EQ(stored.Bytes[13], 0x05);
    EXPECT_EQ(stored.Bytes[26], 0x04);
}

// Applying a stroke equal to the stored one keeps the raw bytes. Any change re-encodes from the
// fields and drops bits the Stroke does not carry.
TEST(StrokeButtons, AStrokeConfirmedUnchangedKeepsItsBytes) {
    DeviceExtBlock block = blockOf(0);
    block.Bytes[0] = 0x0D;  // stroke 0: groups of output modules
    block.Bytes[6] = 0x03;
    block.Bytes[19] = 0x83;  // control type 1 and bits no control shows
    StrokeButtons page(StrokeDevice::KmdR, block, 0);
    page.apply(0, page.strokeOf(0));
    EXPECT_EQ(page.block().Bytes[19], 0x83);
    Stroke changed = page.strokeOf(0);
    changed.value = 0x07;
    page.apply(0, changed);
    EXPECT_EQ(page.block().Bytes[6], 0x07);
    // Re-encoded control type 1 is 0x02, so the extra bits of 0x83 are gone.
    EXPECT_EQ(page.block().Bytes[19], 0x02);
}

}  // namespace
}  // namespace vessari
