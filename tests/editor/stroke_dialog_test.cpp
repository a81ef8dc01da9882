// The stroke dialog's action list, enabling, partition checks and what "Accept" returns.
#include "editor/stroke_dialog.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/editor/test_models.h"

namespace vessari {
namespace {

// Builds a model with three expanders. The one at 5 is left out of the relay dialog's expander
// list, which holds only 0 and 3.
std::unique_ptr<SystemModel> expanders() {
    auto m = test::emptyModel();
    test::addExpander(*m, 0, 0);
    test::addExpander(*m, 3, 0x300);
    test::addExpander(*m, 5, 0x500, 1);  // not of the TMEK family
    return m;
}

// Constructor arguments are the model, caption, stored stroke, stroke index and a last argument.
// Here the action list is the CN one.
TEST(StrokeDialog, PanicMovesItsSingleMark) {
    auto m = expanders();
    StrokeDialog dialog(*m, "Lng '1'", {.code = 15}, 0, 0);
    EXPECT_EQ(dialog.actionItem(), 0);
    // With no action every partition check is disabled.
    for (int p = 0; p < 16; ++p) EXPECT_FALSE(dialog.checkEnabled(p));
    // Item 3 maps to code 2, the same mapping StrokeActionItem gives.
    dialog.selectAction(3);
    ASSERT_EQ(dialog.stroke().code, 2);
    dialog.clickCheck(4);
    EXPECT_TRUE(dialog.checkVisible(4));
    EXPECT_FALSE(dialog.checkVisible(0));
    dialog.doubleClickPartitions();  // no effect on a single partition
    // Panic keeps one mark: clicking partition 6 hides the mark on 4.
    dialog.clickCheck(6);
    EXPECT_TRUE(dialog.checkChecked(6));
    EXPECT_FALSE(dialog.checkVisible(4));
    const Stroke s = dialog.accept();
    EXPECT_EQ(s.code, 2);
    // The value is the partition index 6, not a bit mask.
    EXPECT_EQ(s.value, 6);
    std::array<std::uint8_t, 32> block{};
    WriteStroke(block, 0, s);
    EXPECT_EQ(block[6], 0x06);
    EXPECT_EQ(block[19], 0x00);
}

// A stored expander 5 has no list entry, and relay 9 has no relay item, so both combos show no
// selection.
TEST(StrokeDialog, RelayChoiceOfTmekExpanders) {
    auto m = expanders();
    StrokeDialog dialog(*m, "Arm", {.code = 4, .relay = 9, .expander = 5}, 0, 0);
    EXPECT_EQ(dialog.expanders(), (std::vector<int>{0, 3}));
    EXPECT_EQ(dialog.expanderItem(), -1);
    EXPECT_EQ(dialog.relayItem(), -1);
    EXPECT_TRUE(dialog.expanderEnabled());
    EXPECT_FALSE(dialog.checkEnabled(0));
    EXPECT_FALSE(dialog.controlTypeEnabled());
    // Nothing chosen: the stored values stay.
    EXPECT_EQ(dialog.accept().relay, 9);
    EXPECT_EQ(dialog.accept().expander, 5);
    // Expander item 1 is expander 3, so with relay 4 the stroke encodes like the "relay SA on
    // expander 3" case, 0x34.
    dialog.selectExpander(1);
    dialog.selectRelay(4);
    EXPECT_EQ(std::string(kStrokeRelayItems[4]), "ЗО");
    std::array<std::uint8_t, 32> block{};
    WriteStroke(block, 2, dialog.accept());
    EXPECT_EQ(block[8], 0x34);
}

// For groups, a double-click on the partitions clears a non-empty mask and sets an empty one to
// 0xFFFF. Only checks 0 to 7 are visible, yet the set mask is 16 bits.
TEST(StrokeDialog, GroupsAndDoubleClick) {
    auto m = expanders();
    StrokeDialog dialog(*m, "*", {.code = 0, .value = 0x0001}, 2, 0);
    // The stored mask 0x0001 is not empty, so this clears it.
    dialog.doubleClickPartitions();
    EXPECT_EQ(dialog.stroke().value, 0);
    dialog.selectAction(14);
    ASSERT_EQ(dialog.stroke().code, 13);
    EXPECT_TRUE(dialog.controlTypeEnabled());
    EXPECT_TRUE(dialog.checkVisible(7));
    EXPECT_FALSE(dialog.checkVisible(8));
    EXPECT_FALSE(dialog.checkEnabled(8));
    dialog.doubleClickPartitions();
    EXPECT_EQ(dialog.stroke().value, 0xFFFF);
    // Clears again, so the next two clicks build 0x05 from bits 0 and 2.
    dialog.doubleClickPartitions();
    dialog.clickCheck(0);
    dialog.clickCheck(2);
    dialog.selectControlType(2);
    std::array<std::uint8_t, 32> block{};
    WriteStroke(block, 2, dialog.accept());
    EXPECT_EQ(block[8], 0x05);
    // Control type 2 is stored shifted, as 0x04 in byte 19 + 2.
    EXPECT_EQ(block[21], 0x04);
}

// With last argument 3 the action list is the 10-item one. Code 11 has no item there, so accept
// returns kStrokeNone.
TEST(StrokeDialog, OffTheCentralNode) {
    auto m = expanders();
    StrokeDialog dialog(*m, "Arm", {.code = 11, .value = 0x00FF}, 0, 3);
    EXPECT_EQ(dialog.actionItems().back(), "Fire alarm in partition");
    EXPECT_EQ(dialog.actionItem(), -1);
    EXPECT_EQ(dialog.accept().code, kStrokeNone);

    // The automatic row has one item and a check for every partition.
    StrokeDialog automatic(*m, "Automatic", {.code = 1, .value = 0x0003}, kAutomaticStroke, 3);
    EXPECT_EQ(automatic.actionItems().size(), 1u);
    EXPECT_TRUE(automatic.checkEnabled(15));
    // Without a selection accept keeps the stored kind 1. Choosing item 0 gives code 0.
    EXPECT_EQ(automatic.accept().code, 1);  // the stored kind stays
    automatic.selectAction(0);
    automatic.clickCheck(15);
    EXPECT_EQ(automatic.accept().code, 0);
    // Clicking partition 15 adds bit 15: 0x0003 | 0x8000 = 0x8003.
    EXPECT_EQ(automatic.accept().value, 0x8003);
}

}  // namespace
}  // namespace vessari
