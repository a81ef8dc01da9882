// The partition pages' tables and rules: relay rows, lobby mode, fire warning, reset and rearming.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "core/files/program_settings.h"
#include "core/model/model_defaults.h"
#include "editor/pages/partition_pages.h"
#include "tests/editor/binder_checks.h"
#include "tests/editor/test_models.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

// The whole warning text is compared, line break included.
constexpr const char* kFewDetectors =
    "The partition contains less than two fire detectors.\nWhen selecting this option, fire alarm can't "
    "occur "
    "in this partition !";

class PartitionPages : public ::testing::Test {
protected:
    // A fixed random seed makes the default model the same on every run; expanders 0 to 2 are
    // marked present. The case loops call this again to rebuild the model in place before each
    // case.
    void SetUp() override {
        CRandomSequence random(11);
        MonitorState monitor;
        NewSystemModel(*model, random, kDefaultSettingsFlags, monitor);
        for (int i = 0; i < 3; ++i)
            ExpanderHeaderBits::Present::assign(model->Expanders[i].ExpanderHeader, 1);
    }
    // LoadPartition picks the partition and loads the rows; the same call later moves an open page
    // to another partition.
    PageBinder open(const PageSpec& pageSpec, int node, int p = 0) {
        PageBinder binder(pageSpec, {.model = model.get(), .node = node, .messages = &messages});
        LoadPartition(binder, p);
        return binder;
    }
    // A device of `type` in local partition p of expander n.
    ChildDeviceRecord& device(int n, int slot, int type, int p, int subtype = 0) {
        // After the device is added, its partition field is set to p, which decides where it
        // counts.
        auto& d = test::addDevice(*model, n, slot, type, subtype);
        DeviceWordBits::Partition::assign(d.DeviceWord, static_cast<std::uint32_t>(p));
        return d;
    }

    std::unique_ptr<SystemModel> model = test::emptyModel();
    test::ScriptedMessages messages;
};

TEST_F(PartitionPages, FireWarningNeedsTwoFireDetectors) {
    constexpr int p = 3;
    // Slot 5 holds a ZEF-R with block 7; its SL2 loop is a fire loop in partition p.
    auto zef = [this](int loopsOff0, int loopsOff1) {
        auto& d = device(1, 5, kDeviceTypeActuatingBlock, 9);
        d.DeviceBlockByte = 7;
        d.RadioSettings[0] = static_cast<std::uint8_t>(loopsOff0);
        d.RadioSettings[1] = static_cast<std::uint8_t>(loopsOff1);
        auto& b = model->Expanders[1].ExtBlocks[7].Bytes;
        b[3] = p << 4;
        b[4] = p | p << 4;
        b[5] = 0x04;
        // std::ref is returned because a lambda returning d by plain deduction would hand back a
        // copy, and the cases need to change the stored device.
        return std::ref(d);
    };
    struct Case {
        const char* name;
        std::function<void()> build;
        int detectors;
    };
    // Each case builds devices in expander 1 and gives the detector count expected in partition p;
    // the page must allow the fire warning only from two detectors on.
    const Case cases[] = {
        {"smoke detector and the ZEF-R's SL2",
         [&] {
             device(1, 2, 2, p);
             zef(0, 0);
         },
         2},
        {"SL2 switched off",
         [&] {
             device(1, 2, 2, p);
             zef(0x80, 0);
         },
         1},
        {"a call point in place of the smoke detector",
         [&] {
             device(1, 2, 5, p);
             zef(0, 0);
         },
         1},
        {"SL1 a fire loop here but switched off",
         [&] {
             device(1, 2, 2, p);
             auto& d = zef(0x40, 0).get();
             DeviceWordBits::Partition::assign(d.DeviceWord, p);
             model->Expanders[1].ExtBlocks[7].Bytes[5] = 0x01;
         },
         1},
        {"SL1 a fire loop here",
         [&] {
             device(1, 2, 2, p);
             auto& d = zef(0, 0).get();
             DeviceWordBits::Partition::assign(d.DeviceWord, p);
             model->Expanders[1].ExtBlocks[7].Bytes[5] = 0x01;
         },
         2},
        {"SL3 and SL4 fire loops here, SL4 off",
         [&] {
             zef(0, 0x02);
             model->Expanders[1].ExtBlocks[7].Bytes[5] = 0x50;
         },
         1},
        {"SL3 and SL4 fire loops here",
         [&] {
             zef(0, 0);
             model->Expanders[1].ExtBlocks[7].Bytes[5] = 0x50;
         },
         2},
        {"thermal detector and an announcing smoke detector",
         [&] {
             device(1, 2, 3, p);
             device(1, 3, 11, p, 4);
         },
         2},
        {"an announcing detector of another subtype",
         [&] {
             device(1, 2, 3, p);
             device(1, 3, 11, p, 3);
         },
         1},
        {"two smoke detectors in another partition",
         [&] {
             device(1, 2, 2, p + 1);
             device(1, 3, 2, 0);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp rebuilds the model, the device list of expander 1 is emptied so only this case's
        // devices count, and earlier messages are dropped.
        SetUp();
        for (auto& d : model->Expanders[1].Devices) d = {};
        messages.clear();
        c.build();
        // The count is checked on its own before the page uses it.
        EXPECT_EQ(CountFireDetectors(*model, 1, p), c.detectors);
        PageBinder page = open(kTmekPartsPage, 1, p);
        const bool allowed = c.detectors >= 2;
        // The return value, the stored bit and the shown value must all agree on whether the
        // switch was allowed.
        EXPECT_EQ(page.userSet(kFireWarningId, 1), allowed);
        EXPECT_EQ(PartitionBits1::FireWarningOnOne::test(model->Expanders[1].Partitions[p].Word1), allowed);
        EXPECT_EQ(page.value(kFireWarningId), allowed ? 1 : 0);
        if (allowed) {
            EXPECT_TRUE(messages.shown().empty());
        } else {
            // A refusal shows exactly one warning, with only an Ok button.
            ASSERT_EQ(messages.shown().size(), 1u);
            EXPECT_EQ(messages.shown()[0].text, kFewDetectors);
            EXPECT_EQ(messages.shown()[0].caption, "Warning");
            EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::Ok);
        }
    }
    // Switching off never counts; the TMEF page stores without the count.
    PageBinder tmek = open(kTmekPartsPage, 2, 1);
    // The bit is set in the model and the page reloaded, so switching off starts from on with no
    // detectors in that partition.
    PartitionBits1::FireWarningOnOne::assign(model->Expanders[2].Partitions[1].Word1, 1);
    tmek.load();
    EXPECT_TRUE(tmek.userSet(kFireWarningId, 0));
    // The expander type is changed before the TMEF page is opened on the same node.
    ExpanderHeaderBits::ExpanderType::assign(model->Expanders[2].ExpanderHeader, 1);
    PageBinder tmef = open(kTmefPartsPage, 2, 1);
    EXPECT_TRUE(tmef.userSet(kFireWarningId, 1));
    // Both stores are then checked in the raw words: bit 8 of Word1 and 16 in the global partition
    // field of Word0.
    EXPECT_TRUE(tmef.userSet(1015, 16));
    EXPECT_EQ(model->Expanders[2].Partitions[1].Word1 & 0x100u, 0x100u);
    EXPECT_EQ(PartitionBits::GlobalPartition::get(model->Expanders[2].Partitions[1].Word0), 16u);
}

TEST_F(PartitionPages, LobbyMode) {
    PageBinder page = open(kTmekPartsPage, 1, 2);
    // A new expander's lobby masks hold only each partition's own bit, and the mode then shows off
    // and its rows are disabled.
    EXPECT_EQ(page.value(kLobbyModeId), 0);  // a new expander: own bits only
    EXPECT_FALSE(page.isEnabled(kLobbyIds[0]));

    // The scripted answer No makes the page refuse the switch after asking.
    messages.answer(MsgAnswer::No);
    EXPECT_FALSE(page.userSet(kLobbyModeId, 1));
    EXPECT_EQ(page.value(kLobbyModeId), 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Confirmation");
    EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Question);
    // Only the first 46 characters, the opening line, are compared.
    EXPECT_EQ(messages.shown()[0].text.substr(0, 46), "'Lobby' mode is intended for automatic arming\n");

    messages.answer(MsgAnswer::Yes);
    EXPECT_TRUE(page.userSet(kLobbyModeId, 1));
    EXPECT_TRUE(page.isEnabled(kLobbyIds[0]));
    EXPECT_TRUE(page.userSet(kLobbyIds[0], 1));  // partition 1 influences partition 3
    auto& parts = model->Expanders[1].Partitions;
    // The mask of partition 2 holds its own bit (0x4) plus bit 0 (0x1).
    EXPECT_EQ(PartitionBits::LobbyMask::get(parts[2].Word0), 0x0005u);
    LoadPartition(page, 9);
    // On partition 9, bit 15 is set and the partition's own bit 9 is cleared, leaving 0x8000.
    EXPECT_TRUE(page.userSet(kLobbyIds[15], 1));
    EXPECT_TRUE(page.userSet(kLobbyIds[9], 0));
    EXPECT_EQ(PartitionBits::LobbyMask::get(parts[9].Word0), 0x8000u);

    // Reopened: the mode shows on by the masks. Switched off: every mask back to its own bit.
    PageBinder reopened = open(kTmekPartsPage, 1, 0);
    // Opened on partition 0, the mode shows on because some masks in the expander differ from
    // their own bit.
    EXPECT_EQ(reopened.value(kLobbyModeId), 1);
    const std::uint32_t word1Before = parts[4].Word1;
    // Switching off rewrites every partition's mask to its own bit and leaves Word1 as it was.
    EXPECT_TRUE(reopened.userSet(kLobbyModeId, 0));
    for (int q = 0; q < kPartitionCount; ++q)
        EXPECT_EQ(PartitionBits::LobbyMask::get(parts[q].Word0), 1u << q);
    EXPECT_EQ(parts[4].Word1, word1Before);
    EXPECT_FALSE(reopened.isEnabled(kLobbyIds[3]));
    EXPECT_EQ(messages.shown().size(), 2u);  // switching off asks nothing
}

TEST_F(PartitionPages, RelayRowsByNodeKind) {
    struct Case {
        const char* name;
        int node;
        std::uint32_t cnSubtype;
        int cnType;
        std::uint32_t subtype;
        bool own;
        bool cn;
    };
    // The flags say which relay rows the page must show for each combination of node, CN type, CN
    // subtype and expander subtype.
    const Case cases[] = {
        {"CN", 0, 0, 0, 0, true, false},
        {"expander under a TMEK CN", 1, 0, 0, 0, true, true},
        {"TMEK-I expander", 1, 0, 0, 0x10, false, true},
        {"TMEK-M expander under a TMEK-I CN", 1, 0x10, 0, 0x20, false, false},
        {"expander under a TMEF CN", 1, 0, 1, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        model->ExpanderSubtype[0] = c.cnSubtype;
        ExpanderHeaderBits::ExpanderType::assign(model->Expanders[0].ExpanderHeader,
                                                 static_cast<std::uint32_t>(c.cnType));
        if (c.node) model->ExpanderSubtype[c.node] = c.subtype;
        auto& word0 = model->Expanders[c.node].Partitions[0].Word0;
        // Both relay fields are filled, so what the rows show comes from these bits: bit 0 of 0x15
        // is set, and so is bit 1 of 0x0A.
        PartitionBits::CnRelays::assign(word0, 0x15);
        PartitionBits::OwnRelays::assign(word0, 0x0A);
        PageBinder page = open(kTmekPartsPage, c.node);
        EXPECT_EQ(page.isVisible(kPartitionOwnRelayIds[0]), c.own);
        EXPECT_EQ(page.isVisible(kPartitionCnRelayIds[4]), c.cn);
        EXPECT_EQ(page.value(kPartitionCnRelayIds[0]), c.cn ? 1 : 0);  // a hidden row shows no link
        // The own relay row reads 1 from bit 1 of 0x0A in every case.
        EXPECT_EQ(page.value(kPartitionOwnRelayIds[1]), 1);
        page.userSet(kGlobalPartitionId, 3);
        // A user change reruns the page's rules; the CN relay bits must come through that
        // unchanged even where their rows are hidden.
        EXPECT_EQ(PartitionBits::CnRelays::get(word0), 0x15u);  // hiding clears the checks, not the bits
    }
}

TEST_F(PartitionPages, RearmingResetAndComment) {
    PageBinder page = open(kTmekPartsPage, 1, 3);
    // The default model holds 120 as the rearm time, and the time stays disabled until rearming is
    // switched on.
    EXPECT_EQ(page.value(kRearmTimeId), 120);
    EXPECT_FALSE(page.isEnabled(kRearmTimeId));
    EXPECT_TRUE(page.userSet(kRearmOnId, 1));
    EXPECT_TRUE(page.isEnabled(kRearmTimeId));
    EXPECT_TRUE(page.userSet(kRearmTimeId, 200));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(model.get());
    // These checks use fixed byte offsets into the model, tying the rows to the model's binary
    // layout.
    EXPECT_EQ(bytes[74024] & 0x08, 0x08);
    EXPECT_EQ(bytes[74073], 200);

    EXPECT_EQ(page.value(kResetOnId), 0);
    EXPECT_FALSE(page.isEnabled(kResetTimeId));
    EXPECT_TRUE(page.userSet(kResetOnId, 1));
    // Switching reset on writes 120 into its time at once.
    EXPECT_EQ(bytes[360171], 120);
    EXPECT_EQ(page.value(kResetTimeId), 120);
    EXPECT_TRUE(page.userSet(kResetTimeId, 7));
    EXPECT_EQ(bytes[360171], 7);
    // Moving to partition 0 and back reloads the rows, so each partition shows its own reset
    // state.
    LoadPartition(page, 0);
    EXPECT_EQ(page.value(kResetOnId), 0);
    LoadPartition(page, 3);
    EXPECT_EQ(page.value(kResetOnId), 1);
    // Switching reset off writes 0 into the time, and the time then shows 0.
    EXPECT_TRUE(page.userSet(kResetOnId, 0));
    EXPECT_EQ(bytes[360171], 0);
    EXPECT_EQ(page.value(kResetTimeId), 0);

    std::memcpy(model->PartitionComments[1][3], "old\0tail", 9);
    LoadPartition(page, 3);
    EXPECT_EQ(page.text(kPartitionCommentId), "old");
    // Nineteen characters against a limit of fifteen, so the stored comment is cut to "Warehouse
    // numbe".
    EXPECT_TRUE(page.userSetText(kPartitionCommentId, "Warehouse number 12"));
    EXPECT_STREQ(model->PartitionComments[1][3], "Warehouse numbe");
}

TEST_F(PartitionPages, TablesWriteOnlyTheirFields) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        // Each seed uses another node and item on both tables: TMEK on node 5 with items 3, 6, 9
        // and 12, and TMEF on node 15 with items 1 to 4.
        test::expectStoresOnlyNamedBits(kTmekPartsPage, {.node = 5, .item = static_cast<int>(seed * 3)},
                                        seed);
        test::expectStoresOnlyNamedBits(kTmefPartsPage, {.node = 15, .item = static_cast<int>(seed)}, seed);
    }
}

}  // namespace
}  // namespace vessari
