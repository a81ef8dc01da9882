// The system sheet's General page and the marks the sheet sets after OK.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include "core/model/model_defaults.h"
#include "editor/compare_model_part.h"
#include "editor/pages/system_general_page.h"
#include "tests/editor/binder_checks.h"
#include "tests/editor/test_models.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

using test::byteAt;

// SetUp gives every test channel code 2, system code 0x3A with low part 0x5C, jamming level 30 and
// duration 5. These are the values the General page shows in ShowsTheModel.
class SystemGeneral : public ::testing::Test {
protected:
    void SetUp() override {
        model = test::emptyModel();
        SystemFlagsBits::ChannelCode::assign(model->SystemFlags, 2);
        model->SystemCode = 0x3A;
        model->SystemCodeLow = 0x5C;
        model->JammingLevel = 30;
        model->JammingDuration = 5;
    }
    // The page over the model, the person's changes, then its store into the model.
    PageBinder page() {
        // A new binder is built on each call, so a test can load the page more than once and see
        // the model as the last store left it.
        PageBinder b(kSystemGeneralPage, {.model = model.get(), .messages = &messages});
        b.load();
        return b;
    }
    // Reads the raw channel code, which encodes band and channel together. As the band-switch
    // cases show, on the 868 MHz band channel n is code 7+n, so channel 2 is code 9 and channel 7
    // is code 14.
    int channelCode() const {
        return static_cast<int>(SystemFlagsBits::ChannelCode::get(model->SystemFlags));
    }

    std::unique_ptr<SystemModel> model;
    test::ScriptedMessages messages;
};

TEST_F(SystemGeneral, ShowsTheModel) {
    SystemOptionsBits::LongRange::assign(model->SystemOptions, 1);
    PageBinder b = page();
    // The system code shows as lower-case hex, so 0x3A reads "3a".
    EXPECT_EQ(b.text(kSystemCodeId), "3a");
    EXPECT_EQ(b.text(kSystemCodeLowId), "5c");
    EXPECT_EQ(b.value(kBandId), 0);
    // Channel code 2 appears as item 1 of the channel list, and level 30 as item 0 of the level
    // list.
    EXPECT_EQ(b.value(kChannelId), 1);
    EXPECT_EQ(b.value(kIdentificationId), 1);
    EXPECT_EQ(b.value(kLevelId), 0);
    EXPECT_EQ(b.value(kDurationId), 5);
    EXPECT_EQ(b.value(kLongRangeId), 1);
    EXPECT_TRUE(b.isVisible(kLongRangeId));
    // Dynamic routing clears and hides the long-range mode.
    test::setDynamic(*model, true);
    PageBinder dynamic = page();
    // Under dynamic routing the page loads long range as 0 and hides it and its frame, and the
    // store then writes the cleared bit back.
    EXPECT_EQ(dynamic.value(kLongRangeId), 0);
    EXPECT_FALSE(dynamic.isVisible(kLongRangeId));
    EXPECT_FALSE(dynamic.isVisible(kLongRangeFrameId));
    dynamic.store();
    EXPECT_FALSE(SystemOptionsBits::LongRange::test(model->SystemOptions));
}

// Each case starts from a channel code, switches the band, and checks the stored code. The mapping
// is no plain offset: code 2 on 434 MHz becomes 9, but code 5 becomes 10, channel 3 on 868 MHz,
// the same as code 3.
TEST_F(SystemGeneral, BandSwitchKeepsTheChannelWhereItCan) {
    struct Case {
        int code;
        int band;
        int storedCode;
    };
    const Case cases[] = {
        {2, 1, 9},   // 434 MHz channel 2 -> 868 MHz channel 2
        {5, 1, 10},  // 434 MHz channel 5 -> 868 MHz channel 3
        {3, 1, 10},  // 434 MHz channel 3 -> 868 MHz channel 3
        {14, 0, 6},  // 868 MHz channel 7 -> 434 MHz channel 6
        {11, 0, 4},  // 868 MHz channel 4 -> 434 MHz channel 4
        {8, 0, 1},
    };
    for (const Case& c : cases) {
        SystemFlagsBits::ChannelCode::assign(model->SystemFlags, static_cast<std::uint32_t>(c.code));
        PageBinder b = page();
        // Band 0 is set through kBandId and band 1 through kBand868Id, and userSet must report the
        // change as taken.
        EXPECT_TRUE(b.userSet(c.band == 0 ? kBandId : kBand868Id, c.band));
        b.store();
        EXPECT_EQ(channelCode(), c.storedCode) << c.code;
    }
    // A person's pick under the new band.
    SystemFlagsBits::ChannelCode::assign(model->SystemFlags, 1);
    PageBinder b = page();
    b.userSet(kBandId, 1);
    // After the switch to band 1, channel item 6 stores code 14, that band's seventh channel.
    b.userSet(kChannelId, 6);
    b.store();
    EXPECT_EQ(channelCode(), 14);
}

// Four blocks run in turn, each loading a fresh page over what the previous store left.
TEST_F(SystemGeneral, JammingAndCode) {
    {
        PageBinder b = page();
        b.userSet(kIdentificationId, 0);
        b.userSet(kDurationId, 60);  // not stored while identification is off
        b.store();
        // With identification off, the level is stored as 255 and the duration keeps 5. Both are
        // read as raw bytes at their offsets in the model.
        EXPECT_EQ(byteAt(*model, 40676), 255);
        EXPECT_EQ(byteAt(*model, 40677), 5);
    }
    {
        // Switched back on, the level list shows none of its items for 255: 55 is stored.
        PageBinder b = page();
        // A level of 255 matches no item, so the list reports kNoValue. Turning identification
        // back on then stores 55.
        EXPECT_EQ(b.value(kLevelId), PageBinder::kNoValue);
        b.userSet(kIdentificationId, 1);
        b.store();
        EXPECT_EQ(model->JammingLevel, 55);
    }
    {
        PageBinder b = page();
        b.userSet(kLevelId, 5);  // "55"
        b.userSet(kDurationId, 255);
        // Typing "f" stores 0x0F in the high code byte while the low byte 0x5C stays, and a
        // duration of 255 is taken whole.
        b.userSetText(kSystemCodeId, "f");
        b.store();
        EXPECT_EQ(model->JammingLevel, 55);
        EXPECT_EQ(model->JammingDuration, 255);
        EXPECT_EQ(model->SystemCode, 0x0F);
        EXPECT_EQ(model->SystemCodeLow, 0x5C);
    }
    {
        // A level no item shows is kept when it is one the criteria take; a text that is no hex number is 0.
        model->JammingLevel = 42;
        PageBinder b = page();
        b.userSetText(kSystemCodeId, "zz");
        b.store();
        // Level 42 matches no list item but passes the page's criteria, so the store keeps it.
        // "zz" is no hex number, so 0 is stored.
        EXPECT_EQ(model->JammingLevel, 42);
        EXPECT_EQ(model->SystemCode, 0);
    }
}

// The first tick is answered No and refused, which leaves the box at 0; the second tick is
// answered Yes and goes through.
TEST_F(SystemGeneral, LongRangeOnlyWithYes) {
    PageBinder b = page();
    messages.answer(MsgAnswer::No);
    EXPECT_FALSE(b.userSet(kLongRangeId, 1));
    EXPECT_EQ(b.value(kLongRangeId), 0);
    messages.answer(MsgAnswer::Yes);
    EXPECT_TRUE(b.userSet(kLongRangeId, 1));
    EXPECT_TRUE(b.userSet(kLongRangeId, 0));  // unticking asks nothing
    // Only the two ticks show a message, so two are recorded. The first is checked for its caption
    // and the start of its warning text.
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].caption, "Confirmation request.");
    EXPECT_EQ(messages.shown()[0].text.substr(0, 24), "ATTENTION! \n \nBefore swi");
}

// Runs the store check with three seeds. The callback names, in a byte mask over the model, the
// bits this page is allowed to store.
TEST_F(SystemGeneral, StoresOnlyItsFields) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        test::expectStoresOnlyNamedBits(kSystemGeneralPage, {}, seed, [](std::vector<std::uint8_t>& mask) {
            const auto field = [&mask](std::size_t offset, std::size_t size, std::uint8_t bits = 0xFF) {
                for (std::size_t i = 0; i < size; ++i) mask[offset + i] |= bits;
            };
            field(offsetof(SystemModel, SystemFlags), 1, 0x7C);  // bits 2-6
            field(offsetof(SystemModel, SystemOptions), 1, 0x02);
            field(offsetof(SystemModel, SystemCode), 1);
            // Size 2 covers the jamming level and the byte after it. SystemCodeLow is not in the
            // mask, which matches the General tests, where the store leaves it as it was.
            field(offsetof(SystemModel, JammingLevel), 2);
        });
    }
}

// The base model holds the CN expander with one device and is marked saved; each edit runs on a
// copy. A channel change marks every expander and router and sets both device marks in every slot.
// A duration change marks every expander and router but leaves the device words alone. Sorvel
// support marks only expander 0, and no edit changes nothing.
TEST(SystemMarks, ThreeReaches) {
    auto before = test::emptyModel();
    test::addExpander(*before, 0, 0);
    test::addDevice(*before, 0, 5, 1);
    setSaved(*before, true);

    // Copies the saved base, applies the edit, then marks by comparison with the base, so every
    // run starts from the same model.
    const auto marked = [&](void (*edit)(SystemModel&)) {
        auto after = std::make_unique<SystemModel>(*before);
        edit(*after);
        ApplySystemMarks(*after, CompareSystemProperties(*before, *after));
        return after;
    };
    auto channel = marked([](SystemModel& m) { SystemFlagsBits::ChannelCode::assign(m.SystemFlags, 9); });
    auto duration = marked([](SystemModel& m) { m.JammingDuration = 7; });
    auto sorvel = marked([](SystemModel& m) { SystemFlagsBits::SorvelSupport::assign(m.SystemFlags, 1); });
    auto none = marked([](SystemModel&) {});

    constexpr std::uint32_t kDeviceMarks =
        DeviceWordBits::NotProgrammed::kMask | DeviceWordBits::RadioPending::kMask;
    // The loops cover every expander and device index, not only the ones added, so the marks reach
    // empty entries too.
    for (int i = 0; i < kExpanderCount; ++i) {
        EXPECT_TRUE(ExpanderStateBits::Changed::test(channel->Expanders[i].ExpanderState)) << i;
        EXPECT_TRUE(ExpanderStateBits::Changed::test(duration->Expanders[i].ExpanderState)) << i;
        EXPECT_EQ(ExpanderStateBits::Changed::test(sorvel->Expanders[i].ExpanderState), i == 0) << i;
        for (int s = 0; s < kDeviceSlots; ++s) {
            EXPECT_EQ(channel->Expanders[i].Devices[s].DeviceWord & kDeviceMarks, kDeviceMarks);
            EXPECT_EQ(duration->Expanders[i].Devices[s].DeviceWord,
                      before->Expanders[i].Devices[s].DeviceWord);
        }
    }
    for (int r = 0; r < kRouterCount; ++r) {
        EXPECT_TRUE(RouterFlagsBits::Changed::test(channel->Routers[r].RouterFlags));
        EXPECT_TRUE(RouterFlagsBits::Changed::test(duration->Routers[r].RouterFlags));
        EXPECT_FALSE(RouterFlagsBits::Changed::test(sorvel->Routers[r].RouterFlags));
    }
    EXPECT_FALSE(isSaved(*channel));
    EXPECT_FALSE(isSaved(*duration));
    EXPECT_FALSE(isSaved(*sorvel));
    EXPECT_TRUE(isSaved(*none));
    // With no change, the whole model stays byte for byte equal to the base, saved flag included.
    EXPECT_EQ(std::memcmp(none.get(), before.get(), sizeof(SystemModel)), 0);
    // Two further edits are checked only by how the comparison classes them: a system code change
    // and turning long range on both count as SystemChange::Radio.
    EXPECT_EQ(CompareSystemProperties(*before, *marked([](SystemModel& m) { m.SystemCode ^= 1; })),
              SystemChange::Radio);
    EXPECT_EQ(CompareSystemProperties(*before, *marked([](SystemModel& m) {
                  SystemOptionsBits::LongRange::assign(m.SystemOptions, 1);
              })),
              SystemChange::Radio);
}

}  // namespace
}  // namespace vessari
