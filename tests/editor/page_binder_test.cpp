// The declarative page binder: codings, kept values, write-through and on-OK stores, rules, text fields.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "editor/page_binder.h"
#include "tests/editor/test_models.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

// Fields of expander `node`, local partition `item` of a model: a 32-bit word, a 16-bit mask with a bit per
// item, a byte and a text.
WordRef word0(const PageContext& c) {
    // Returns the whole 32-bit Word0 of the partition picked by the context's node and item, so
    // each row bound to it chooses its own field with lo and width.
    return WordRef::of(c.model->Expanders[c.node].Partitions[c.item].Word0);
}
WordRef rearmBit(const PageContext& c) {
    // The item is passed as a bit index into the node's mask word, so a Check bound here touches
    // only that one bit and needs no lo of its own.
    return WordRef::of(c.model->AutoRearmMask[c.node], static_cast<unsigned>(c.item));
}
WordRef rearmTime(const PageContext& c) {
    return WordRef::of(c.model->AutoRearmTime[c.node][c.item]);
}
TextRef comment(const PageContext& c) {
    // The size given is the whole buffer; the row's length is what limits the characters written,
    // as the seven-character row in the random-bytes test shows.
    return {c.model->PartitionComments[c.node][c.item], sizeof c.model->PartitionComments[c.node][c.item]};
}

// Four labels used by the list-like rows; with ValueList coding the item index maps through
// kFourValues, so index 0 stores 7, index 2 stores 12 and index 3 stores 0.
const char* const kFour[] = {"a", "b", "c", "d"};
const std::uint32_t kFourValues[] = {7, 3, 12, 0};

// Reads back the width-bit field starting at bit lo, always from node 1, item 2, which is where
// CodingsBothWays binds its row; for example lo 4, width 4 shifts right by 4 and keeps the low
// four bits.
std::uint32_t field(const SystemModel& m, unsigned lo, unsigned width) {
    return (m.Expanders[1].Partitions[2].Word0 >> lo) & ((1u << width) - 1u);
}

// Each case loads a raw field value, checks what the control shows, then sets a chosen value and
// checks the raw value stored, so every coding is tested in both directions.
TEST(PageBinder, CodingsBothWays) {
    struct Case {
        const char* name;
        Binding row;
        std::uint32_t raw;  // loaded
        int shown;          // value shown for it, kNoValue when none
        int chosen;         // value the person sets
        std::uint32_t stored;
    };
    // Traced cases: index + k with k 2 shows raw 5 as 3 and stores chosen 0 as 2; k - index with k
    // 3 shows raw 3 as 0 and stores 2 as 1; the value list shows 12 as index 2 and stores index 0
    // as 7; the slider shows 13 as 3, inside 1..5, and stores 5 as 15. A two-bit check, raw 9 past
    // four items, raw 1 below k, an unlisted 5 and 200 above 99 all show kNoValue.
    const Case cases[] = {
        {"plain check", {.id = 1, .kind = BindKind::Check, .word = word0, .lo = 3}, 1, 1, 0, 0},
        {"inverted check",
         {.id = 1, .kind = BindKind::Check, .word = word0, .lo = 3, .coding = Coding::Inverted},
         1,
         0,
         0,
         1},
        {"check over two bits",
         {.id = 1, .kind = BindKind::Check, .word = word0, .lo = 3, .width = 2},
         2,
         PageBinder::kNoValue,
         1,
         1},
        {"radio pair",
         {.id = 1, .kind = BindKind::RadioPair, .word = word0, .lo = 7, .items = kFour, .id2 = 2},
         1,
         1,
         0,
         0},
        {"plain combo",
         {.id = 1, .kind = BindKind::Combo, .word = word0, .lo = 4, .width = 4, .items = kFour},
         2,
         2,
         3,
         3},
        {"combo, stored value past the items",
         {.id = 1, .kind = BindKind::Combo, .word = word0, .lo = 4, .width = 4, .items = kFour},
         9,
         PageBinder::kNoValue,
         1,
         1},
        {"index + k",
         {.id = 1,
          .kind = BindKind::Combo,
          .word = word0,
          .lo = 4,
          .width = 4,
          .coding = Coding::IndexPlusK,
          .k = 2,
          .items = kFour},
         5,
         3,
         0,
         2},
        {"index + k, below k",
         {.id = 1,
          .kind = BindKind::Combo,
          .word = word0,
          .lo = 4,
          .width = 4,
          .coding = Coding::IndexPlusK,
          .k = 2,
          .items = kFour},
         1,
         PageBinder::kNoValue,
         3,
         5},
        {"k - index",
         {.id = 1,
          .kind = BindKind::List,
          .word = word0,
          .lo = 4,
          .width = 4,
          .coding = Coding::KMinusIndex,
          .k = 3,
          .items = kFour},
         3,
         0,
         2,
         1},
        {"value list",
         {.id = 1,
          .kind = BindKind::Combo,
          .word = word0,
          .lo = 4,
          .width = 4,
          .coding = Coding::ValueList,
          .items = kFour,
          .values = kFourValues},
         12,
         2,
         0,
         7},
        {"value list, a value not listed",
         {.id = 1,
          .kind = BindKind::Combo,
          .word = word0,
          .lo = 4,
          .width = 4,
          .coding = Coding::ValueList,
          .items = kFour,
          .values = kFourValues},
         5,
         PageBinder::kNoValue,
         1,
         3},
        {"edit range",
         {.id = 1, .kind = BindKind::Edit, .word = word0, .lo = 8, .width = 8, .min = 0, .max = 99},
         42,
         42,
         99,
         99},
        {"edit, stored value out of range",
         {.id = 1, .kind = BindKind::Edit, .word = word0, .lo = 8, .width = 8, .min = 0, .max = 99},
         200,
         PageBinder::kNoValue,
         0,
         0},
        {"slider with k",
         {.id = 1,
          .kind = BindKind::Slider,
          .word = word0,
          .lo = 8,
          .width = 8,
          .coding = Coding::IndexPlusK,
          .k = 10,
          .min = 1,
          .max = 5},
         13,
         3,
         5,
         15},
    };
    // A fresh model for each case keeps one case's writes out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = test::emptyModel();
        auto& w = m->Expanders[1].Partitions[2].Word0;
        // A nonzero pattern fills the word first, so a store that spilled outside the field would
        // change a visible bit.
        w = 0xA5A5A5A5u;
        // Covers exactly the row's field; every raw value in the table fits in its width, for
        // example 200 in the eight-bit edit field.
        const std::uint32_t mask = ((1u << c.row.width) - 1u) << c.row.lo;
        w = (w & ~mask) | (c.raw << c.row.lo);
        const Binding rows[] = {c.row};
        const PageSpec pageSpec{.rows = rows};
        // No mode is given, and the checks below show the resulting page writes nothing until
        // store is called.
        PageBinder binder(pageSpec, {.model = m.get(), .node = 1, .item = 2});
        binder.load();
        EXPECT_EQ(binder.value(1), c.shown);
        // A loaded value with no shown value is kept, so storing the untouched row must leave the
        // original bits as they were.
        EXPECT_EQ(binder.kept(1), c.shown == PageBinder::kNoValue);

        // Stored untouched: the bits stay; set: only the field changes.
        const std::uint32_t before = w;
        // A store with no user change must leave the word bit for bit, including the cases whose
        // value is kept.
        binder.store();
        EXPECT_EQ(w, before);
        // ASSERT ends the case if the control refuses the chosen value, because the stored-value
        // checks would then mean nothing.
        ASSERT_TRUE(binder.userSet(1, c.chosen));
        EXPECT_EQ(w, before);  // an OnOk page writes on store only
        binder.store();
        // The field is read back through the same lo and width, so the check covers both the
        // coding and the placement.
        EXPECT_EQ(field(*m, c.row.lo, c.row.width), c.stored);
        // All bits outside the field must still hold the pattern.
        EXPECT_EQ(w & ~mask, before & ~mask);
    }
}

// A write-through page, so any accepted set would reach the model at once; the byte-for-byte
// compare shows that none of these sets wrote anything.
TEST(PageBinder, ValuesAControlCannotTakeAreRefused) {
    auto m = test::emptyModel();
    const Binding rows[] = {
        {.id = 1, .kind = BindKind::Combo, .word = word0, .lo = 0, .width = 4, .items = kFour},
        {.id = 2, .kind = BindKind::Edit, .word = rearmTime, .width = 8, .min = 0, .max = 255},
        // k - index would go below zero for the last items: never written
        {.id = 3,
         .kind = BindKind::Combo,
         .word = word0,
         .lo = 8,
         .width = 4,
         .coding = Coding::KMinusIndex,
         .k = 1,
         .items = kFour},
    };
    const PageSpec pageSpec{.rows = rows, .mode = BindMode::WriteThrough};
    // Word0 0xF03 puts 3 in the combo at bits 0..3 and 15 in the field at bits 8..11; with k 1, k
    // - index cannot produce 15, so row 3 loads with no shown value.
    m->Expanders[1].Partitions[2].Word0 = 0x00000F03u;
    m->AutoRearmTime[1][2] = 77;
    PageBinder binder(pageSpec, {.model = m.get(), .node = 1, .item = 2});
    binder.load();
    // Snapshot taken after load, so only the sets and the store below are compared.
    const auto before = std::make_unique<SystemModel>(*m);
    // Four items allow indexes 0 to 3 only, so both 4 and -1 are refused.
    EXPECT_FALSE(binder.userSet(1, 4));
    EXPECT_FALSE(binder.userSet(1, -1));
    // 256 is above the row's max of 255, which is also the most eight bits can hold.
    EXPECT_FALSE(binder.userSet(2, 256));
    // An id with no row returns false.
    EXPECT_FALSE(binder.userSet(99, 0));
    EXPECT_TRUE(binder.userSet(3, 3));  // the control takes it, the field cannot hold 1 - 3
    // Neither the refused sets nor the accepted index 3, whose stored value would be 1 - 3, may
    // have changed any byte of the model.
    binder.store();
    EXPECT_EQ(0, std::memcmp(before.get(), m.get(), sizeof(SystemModel)));
    // After a clear the row has no value, so the store leaves the loaded 77 in place and value
    // reports kNoValue.
    binder.userClear(2);
    binder.store();
    EXPECT_EQ(m->AutoRearmTime[1][2], 77);
    EXPECT_EQ(binder.value(2), PageBinder::kNoValue);
}

// The promise every table relies on: whatever the rows are set to, no bit outside their fields changes.
TEST(PageBinder, StoreOverRandomBytesChangesOnlyNamedBits) {
    // One row of each binding type: a five-bit combo at bits 26 to 30, an inverted check at bit 0,
    // a mask bit, a byte edit, a text limited to seven characters, and a row with no word that the
    // store must skip.
    const Binding rows[] = {
        {.id = 1, .kind = BindKind::Combo, .word = word0, .lo = 26, .width = 5, .items = kFour},
        {.id = 2, .kind = BindKind::Check, .word = word0, .lo = 0, .coding = Coding::Inverted},
        {.id = 3, .kind = BindKind::Check, .word = rearmBit},
        {.id = 4, .kind = BindKind::Edit, .word = rearmTime, .width = 8, .min = 0, .max = 255},
        {.id = 5, .kind = BindKind::Text, .textField = comment, .length = 7},
        {.id = 6, .kind = BindKind::Check},  // page state
    };
    const PageSpec pageSpec{.rows = rows};
    // A fixed seed makes every round's random model reproducible.
    std::mt19937 random(17);
    for (int round = 0; round < 8; ++round) {
        auto m = test::emptyModel();
        auto* bytes = reinterpret_cast<std::uint8_t*>(m.get());
        // Every byte of the model is random, so a stray write anywhere shows up in the compare
        // below.
        for (std::size_t i = 0; i < sizeof(SystemModel); ++i) bytes[i] = static_cast<std::uint8_t>(random());
        const auto before = std::make_unique<SystemModel>(*m);
        // Node 4, item 9 addresses Word0 of that partition, bit 9 of mask 4, time [4][9] and
        // comment [4][9].
        PageBinder binder(pageSpec, {.model = m.get(), .node = 4, .item = 9});
        binder.load();
        // round % 4 is always a valid index, and round * 31 is at most 217, so every set below is
        // accepted.
        binder.userSet(1, round % 4);
        binder.userSet(2, round & 1);
        binder.userSet(3, (round >> 1) & 1);
        binder.userSet(4, round * 31);
        // Ten characters against a length of 7, so only "0123456" may land.
        binder.userSetText(5, "0123456789");
        binder.userSet(6, 1);
        binder.store();

        // The expected model is the snapshot with each row's field written by hand, using the same
        // codings.
        SystemModel expected = *before;
        auto& w = expected.Expanders[4].Partitions[9].Word0;
        // A combo with no coding stores its index as it is; the mask 0x1F clears the five-bit
        // field first.
        w = (w & ~(0x1Fu << 26)) | static_cast<std::uint32_t>(round % 4) << 26;
        // The inverted check stores the opposite of the chosen value, so chosen 1 stores 0.
        w = (w & ~1u) | static_cast<std::uint32_t>(!(round & 1));
        expected.AutoRearmMask[4] =
            static_cast<std::uint16_t>((expected.AutoRearmMask[4] & ~(1u << 9)) | ((round >> 1) & 1) << 9);
        expected.AutoRearmTime[4][9] = static_cast<std::uint8_t>(round * 31);
        std::memcpy(expected.PartitionComments[4][9], "0123456", 8);  // NUL after 7; the rest stays
        // The round number is streamed into the failure message to show which round differed.
        EXPECT_EQ(0, std::memcmp(&expected, m.get(), sizeof(SystemModel))) << round;
    }
}

// A rule that refuses to switch on while the word's bit 1 is clear, and one that sets another control.
bool refuseUnlessBit1(PageBinder& b, int id) {
    // The proposed value can already be read through value(id) while the rule runs, and returning
    // false makes the binder refuse it; switching off is always let through.
    if (b.value(id) == 0) return true;
    const auto& c = b.context();
    // The condition is read straight from the model, not from a bound row.
    if (c.model->Expanders[c.node].Partitions[c.item].Word0 & 2u) return true;
    // The warning goes through the context's messages; the test expects exactly this text once.
    c.messages->show("refused", "Warning", MsgIcon::Warning);
    return false;
}
bool setsTheTime(PageBinder& b, int id) {
    // A program set rather than a user set; on a write-through page the new time reaches the model
    // at once, as the test checks.
    b.set(4, b.value(id) ? 120 : 0);
    return true;
}
void hideFirst(PageBinder& b) {
    // Runs during load; it clears the shown value of row 5 while its bit stays in the model, which
    // leaves the row kept.
    b.show(5, 0);
}

// Row 2 has no word and so is page state; row 4 is enabled only while row 2 reads 1; row 5 is the
// check that init hides.
const Binding kRuleRows[] = {
    {.id = 1, .kind = BindKind::Check, .word = word0, .lo = 8, .onChange = refuseUnlessBit1},
    {.id = 2, .kind = BindKind::Check, .onChange = setsTheTime},  // page state
    {.id = 4,
     .kind = BindKind::Edit,
     .word = rearmTime,
     .width = 8,
     .min = 0,
     .max = 255,
     .enabled = [](const PageBinder& b) { return b.value(2) == 1; }},
    {.id = 5, .kind = BindKind::Check, .word = word0, .lo = 5},
};

TEST(PageBinder, WriteThroughRulesAndShownValues) {
    auto m = test::emptyModel();
    test::ScriptedMessages messages;
    // Item 0 has only bit 5 set, so the rule refuses it; item 1 also has bit 1 set, so the rule
    // allows it, and its rearm time is 9.
    m->Expanders[1].Partitions[0].Word0 = 1u << 5;
    m->Expanders[1].Partitions[1].Word0 = 2u | 1u << 5;
    m->AutoRearmTime[1][1] = 9;
    const PageSpec pageSpec{.rows = kRuleRows, .mode = BindMode::WriteThrough, .init = hideFirst};
    PageBinder binder(pageSpec, {.model = m.get(), .node = 1, .item = 0, .messages = &messages});
    binder.load();
    EXPECT_EQ(binder.value(5), 0);  // shown cleared, bits kept
    EXPECT_TRUE(binder.kept(5));

    // The refused set leaves the shown value at 0, shows one warning and does not touch item 0's
    // word.
    EXPECT_FALSE(binder.userSet(1, 1));
    EXPECT_EQ(binder.value(1), 0);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"refused"});
    EXPECT_EQ(m->Expanders[1].Partitions[0].Word0, 1u << 5);

    // Enabling is worked out from row 2, which starts at 0.
    EXPECT_FALSE(binder.isEnabled(4));
    EXPECT_TRUE(binder.userSet(2, 1));
    EXPECT_TRUE(binder.isEnabled(4));
    EXPECT_EQ(m->AutoRearmTime[1][0], 120);  // the rule's set went through at once

    // Another item: the bound rows reload, page state stays.
    binder.context().item = 1;
    binder.load();
    // Page state keeps its 1 across the reload, while the bound edit now reads item 1's 9 and not
    // the 120 written to item 0.
    EXPECT_EQ(binder.value(2), 1);
    EXPECT_EQ(binder.value(4), 9);
    EXPECT_TRUE(binder.userSet(1, 1));
    // Write-through adds bit 8 to item 1's word and keeps bits 1 and 5.
    EXPECT_EQ(m->Expanders[1].Partitions[1].Word0, 2u | 1u << 5 | 1u << 8);
    // After the reload the bit-5 check shows its real value, so setting it to 0 now clears that
    // bit.
    EXPECT_TRUE(binder.userSet(5, 0));
    EXPECT_EQ(m->Expanders[1].Partitions[1].Word0, 2u | 1u << 8);
    // Item 0's word is still as loaded, because writes follow the current item only.
    EXPECT_EQ(m->Expanders[1].Partitions[0].Word0, 1u << 5);
}

TEST(PageBinder, OnOkStoresIntoTheModelThatReplacedTheCopy) {
    auto work = test::emptyModel();
    work->AutoRearmTime[3][0] = 5;
    // Nine bytes: "old", a NUL, "tail" and the literal's own NUL; the text shown stops at the
    // first NUL.
    std::memcpy(work->PartitionComments[3][0], "old\0tail", 9);
    const Binding rows[] = {
        {.id = 4, .kind = BindKind::Edit, .word = rearmTime, .width = 8, .min = 0, .max = 255},
        {.id = 5, .kind = BindKind::Text, .textField = comment, .length = 15},
    };
    int stores = 0;
    // A static local can be used inside a lambda that captures nothing, which is how the store
    // hook reaches this test's counter.
    static int* storeCount;
    storeCount = &stores;
    // The hook receives the target context, so it writes into the model handed to storeInto and
    // not into work.
    const PageSpec pageSpec{.rows = rows, .onStore = [](const PageBinder&, const PageContext& target) {
                                ++*storeCount;
                                target.model->AutoRearmMask[target.node] = 0xFFFF;
                            }};
    // No item is given, and the checks on [3][0] show the rows then address item 0.
    PageBinder binder(pageSpec, {.model = work.get(), .node = 3});
    binder.load();
    EXPECT_EQ(binder.text(5), "old");
    binder.userSet(4, 6);
    // Longer than the length of 15, so only the first 15 characters can be stored.
    binder.userSetText(5, "a name longer than fifteen");
    // With no mode set, the page is on-OK, so the sets stay in the binder.
    EXPECT_EQ(work->AutoRearmTime[3][0], 5);  // nothing written before the store

    auto model = std::make_unique<SystemModel>(*work);
    // The rows and then the hook are applied to this separate model, and the hook runs once.
    binder.storeInto(*model);
    EXPECT_EQ(model->AutoRearmTime[3][0], 6);
    EXPECT_STREQ(model->PartitionComments[3][0], "a name longer t");
    EXPECT_EQ(model->AutoRearmMask[3], 0xFFFF);
    EXPECT_EQ(stores, 1);
    // work, the model the page was loaded from, is left unchanged by storeInto.
    EXPECT_EQ(work->AutoRearmTime[3][0], 5);
}

}  // namespace
}  // namespace vessari
