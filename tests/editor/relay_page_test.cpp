// The relay page's duplication checks, the relay dialog's table and the rows of the two relay tables.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "editor/pages/relay_page.h"
#include "tests/editor/binder_checks.h"
#include "tests/editor/test_models.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

using Texts = std::vector<std::string>;

class RelayPage : public ::testing::Test {
protected:
    // Opens the relay dialog for relay r of node n in the given form and loads it, so every
    // control already holds the model's values. The binder is returned by value.
    PageBinder dialog(int n, int r, int form) {
        PageBinder binder(kRelayDialog,
                          {.model = model.get(), .node = n, .item = r, .form = form, .messages = &messages});
        binder.load();
        return binder;
    }

    std::unique_ptr<SystemModel> model = test::emptyModel();
    test::ScriptedMessages messages;
};

TEST_F(RelayPage, OwnRelayDialogStoresEveryField) {
    auto& relay = model->Expanders[3].Relays[1];
    // Format 1 with CN filter bits 6-11 all set. The store below must keep those bits while it
    // writes the own filter in bits 0-5.
    RelayBits::Format::assign(relay.Word0, 1);
    relay.Word0 |= 0x3Fu << 6;  // the CN filter stays as it is
    // Relay 1's group bits 4-7 start clear and every other bit is set, so the store is seen to
    // touch only that field.
    model->RelayGroups[3] = 0xFFFFFF0Fu;
    // Relay r's two-bit limit field sits at bits 2r and 2r+1; for r = 1 those are bits 2-3, left
    // clear here with all else set.
    model->RelayTimeLimits[3] = 0xFFFFFFF3u;
    PageBinder r2 = dialog(3, 1, kRelayFullForm);
    EXPECT_EQ(r2.text(kRelayNameId), "R2");
    EXPECT_EQ(r2.value(1028), 0);  // "No": the limit bits are not looked at while off
    EXPECT_EQ(r2.value(1030), 0);
    // Controls 1013 and 1016 turn on own-filter bits 0 and 1, giving 3. Control 1014 sets the
    // format to 3.
    r2.userSet(1013, 1);
    r2.userSet(1016, 1);
    r2.userSet(1014, 3);
    r2.userSet(kRelayDelayId, 12);
    // The limit control reads 0 for "No" and otherwise one more than the stored two-bit field. So
    // 4 stores 3 and turns on relay 1's bit, 0x02, in RelayTimeLimitOn[3].
    r2.userSet(1028, 4);
    r2.userSet(1030, 7);
    r2.store();
    EXPECT_EQ(relay.Word0 & 0x3Fu, 3u);
    EXPECT_EQ((relay.Word0 >> 6) & 0x3Fu, 0x3Fu);
    EXPECT_EQ(RelayBits::Format::get(relay.Word0), 3u);
    // The delay of 12 lands raw in the relay's byte 4 as 0x0C.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&relay)[4], 0x0C);
    EXPECT_EQ(model->RelayTimeLimitOn[3], 0x02);
    EXPECT_EQ((model->RelayTimeLimits[3] >> 2) & 3u, 3u);
    EXPECT_EQ(model->RelayTimeLimits[3] & ~0xCu, 0xFFFFFFF3u);
    // Setting 1030 to 7 leaves 7 in relay 1's bits 4-7 of the group word, so 0xFFFFFF0F becomes
    // 0xFFFFFF7F. The row's last column shows it as "8", and a zero field shows "1".
    EXPECT_EQ(model->RelayGroups[3], 0xFFFFFF7Fu);
    EXPECT_EQ(RelayRowTexts(*model, 3, 1),
              (Texts{"R2", "+", "+", "", "", "", "", "swtch", "12c.", "1 min", "8"}));

    // "No" clears both limit fields.
    PageBinder again = dialog(3, 1, kRelayFullForm);
    EXPECT_EQ(again.value(1028), 4);
    again.userSet(1028, 0);
    again.store();
    EXPECT_EQ(model->RelayTimeLimitOn[3], 0);
    EXPECT_EQ((model->RelayTimeLimits[3] >> 2) & 3u, 0u);
    // Column 9 is the limit, "1 min" while on and "-" once it is off.
    EXPECT_EQ(RelayRowTexts(*model, 3, 1)[9], "-");
}

TEST_F(RelayPage, AFormatTheDialogCannotShowSurvivesAccept) {
    auto& relay = model->Expanders[2].Relays[4];
    RelayBits::Format::assign(relay.Word0, 6);
    relay.Delay = 9;
    EXPECT_EQ(RelayRowTexts(*model, 2, 4), (Texts{"SA", "", "", "", "", "", "", "---", "9c.", "-", "1"}));
    PageBinder sa = dialog(2, 4, kRelayFullForm);
    // Format 6 is not among the dialog's choices, so the format control reads no value at all.
    EXPECT_EQ(sa.value(1014), PageBinder::kNoValue);
    sa.userSet(1019, 1);
    sa.store();
    // Storing with an unshown format leaves the stored format as it was; only own-filter bit 5,
    // from 1019, is written.
    EXPECT_EQ(RelayBits::Format::get(relay.Word0), 6u);
    EXPECT_EQ(relay.Word0 & 0x3Fu, 0x20u);
}

TEST_F(RelayPage, FilterFormEditsTheCnFilterOnly) {
    auto& relay = model->Expanders[5].Relays[2];
    // Bits 0-5 are the own filter, bits 6-11 the CN filter, and 0x1000 gives format 1.
    relay.Word0 = 0x1FFFu;  // own filter all on, CN filter all on, format 1
    relay.Delay = 40;
    model->RelayTimeLimitOn[5] = 0x04;
    PageBinder cn = dialog(5, 2, kRelayFilterForm);
    // The filter form prefixes "CN:" and numbers relays from 1, so relay index 2 is shown as R3.
    EXPECT_EQ(cn.text(kRelayNameId), "CN:R3");
    EXPECT_FALSE(cn.isVisible(1014));
    EXPECT_FALSE(cn.isVisible(kRelayDelayId));
    EXPECT_FALSE(cn.isVisible(1028));
    EXPECT_FALSE(cn.isVisible(1030));
    cn.userSet(1016, 0);  // fires (bit 7)
    cn.userSet(1019, 0);  // duresses (bit 11)
    cn.store();
    EXPECT_EQ(relay.Word0, 0x1FFFu & ~(1u << 7) & ~(1u << 11));
    EXPECT_EQ(relay.Delay, 40);
    EXPECT_EQ(model->RelayTimeLimitOn[5], 0x04);
    // The CN row reads bits 6-11 in order. Bits 7 and 11 are now clear, so their columns are
    // empty.
    EXPECT_EQ(CnRelayRowTexts(*model, 5, 2), (Texts{"R3", "+", "", "+", "+", "+", ""}));
}

TEST_F(RelayPage, FirstDuplicationAsksFirst) {
    PageBinder page(kRelayDuplicationPage, {.model = model.get(), .node = 0, .messages = &messages});
    page.load();
    EXPECT_TRUE(page.isVisible(kDuplicationIds[0]));
    messages.answer(MsgAnswer::Cancel);
    // The first box turned on asks for confirmation. Cancel makes userSet return false and leaves
    // every box at 0.
    EXPECT_FALSE(page.userSet(kDuplicationIds[2], 1));
    for (int id : kDuplicationIds) EXPECT_EQ(page.value(id), 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Operation confirmation");
    EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(messages.shown()[0].text.substr(0, 12), "WARNING!\r\n\r\n");
    EXPECT_TRUE(messages.shown()[0].text.ends_with("\r\n\r\nShould the duplication function be turned on?"));

    messages.answer(MsgAnswer::Ok);
    EXPECT_TRUE(page.userSet(kDuplicationIds[2], 1));
    // Two messages in all: the cancelled question and the accepted one. A second box asks nothing.
    EXPECT_TRUE(page.userSet(kDuplicationIds[4], 1));  // a second one: no question
    EXPECT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(model->CnOptions, 0);  // reaches the model with the sheet's OK only
    model->CnOptions = 0xE0;
    page.store();
    // Box k maps to bit k, so boxes 2 and 4 add 0x14 to the preset 0xE0 and bits 5-7 survive the
    // store.
    EXPECT_EQ(model->CnOptions, 0xF4);

    PageBinder other(kRelayDuplicationPage, {.model = model.get(), .node = 4, .messages = &messages});
    other.load();
    // On node 4 the first box is hidden; node 0 shows it.
    EXPECT_FALSE(other.isVisible(kDuplicationIds[0]));
}

TEST_F(RelayPage, TablesWriteOnlyTheirFields) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        test::expectStoresOnlyNamedBits(kRelayDuplicationPage, {.node = 0}, seed);
        for (int form : {kRelayFullForm, kRelayFilterForm}) {
            // The seeds give nodes 5, 10 and 15 with relays 1, 2 and 3, so different table rows
            // are covered.
            const int n = static_cast<int>(seed * 5);
            const int r = static_cast<int>(seed);
            // The limitation's two fields, written by the dialog's store rule.
            const auto limitation = [n, r](std::vector<std::uint8_t>& mask) {
                mask[offsetof(SystemModel, RelayTimeLimitOn) + static_cast<std::size_t>(n)] |= 1u << r;
                // Relay r's field is bits 2r and 2r+1 of the 32-bit word n. With r at most 3, both
                // bits fall in the word's first byte; r = 3 marks 0xC0.
                const std::size_t limits =
                    offsetof(SystemModel, RelayTimeLimits) + 4u * static_cast<std::size_t>(n);
                for (unsigned bit = 2u * r; bit < 2u * r + 2; ++bit)
                    mask[limits + bit / 8] |= 1u << (bit % 8);
            };
            test::expectStoresOnlyNamedBits(kRelayDialog, {.node = n, .item = r, .form = form}, seed,
                                            limitation);
        }
    }
}

}  // namespace
}  // namespace vessari
