// The Status tab's rules: partition colours, what pointing at an item shows, the partition menus, their
// commands and captions.
#include <gtest/gtest.h>

#include "core/model/device_names.h"
#include "core/model/model_defaults.h"
#include "monitor/status_view.h"
#include "platform/code_page.h"
#include "tests/editor/test_models.h"

namespace vessari {
namespace {

// Builds a state in which each listed member, reached through a pointer to member, is set to
// 0x0001, which marks only bit 0, the partition index 0 that PartitionColor is asked about below;
// members not listed keep whatever a default-constructed GlobalPartitionState holds.
GlobalPartitionState state(std::initializer_list<std::uint16_t GlobalPartitionState::*> bits) {
    GlobalPartitionState s;
    for (auto field : bits) s.*field = 0x0001;
    return s;
}

// The rows are arranged so that several rules could apply to one state and the first one wins.
// Armed plus fireWarning gives FireWarning rather than Armed, and armed plus tamper gives Fault
// rather than Armed. A state with no flags set ends at Disarmed.
TEST(StatusView, PartitionColourTakesTheFirstRuleThatApplies) {
    using S = GlobalPartitionState;
    const struct {
        const char* name;
        GlobalPartitionState s;
        StatusColour colour;
    } cases[] = {
        {"armed and fire warning", state({&S::armed, &S::fireWarning}), StatusColour::FireWarning},
        {"armed and active is an alarm", state({&S::armed, &S::active, &S::alarm}), StatusColour::Alarm},
        {"fire", state({&S::fire, &S::fault}), StatusColour::Alarm},
        {"duress", state({&S::duress}), StatusColour::Alarm},
        {"tamper", state({&S::armed, &S::tamper}), StatusColour::Fault},
        {"armed", state({&S::armed}), StatusColour::Armed},
        {"disarmed, active", state({&S::active}), StatusColour::DisarmedActive},
        {"disarmed", state({}), StatusColour::Disarmed},
    };
    // Each row's name is streamed into the failure message, so a broken rule names its own case.
    for (const auto& c : cases) EXPECT_EQ(PartitionColor(c.s, 0), c.colour) << c.name;
    // Armed has an RGB value whose green part is 204; ButtonFace has no RGB value at all, so
    // ColourRgb returns an empty result for it.
    EXPECT_EQ(ColourRgb(StatusColour::Armed)->g, 204);
    EXPECT_FALSE(ColourRgb(StatusColour::ButtonFace));
    // Without devices a square shows its state only with the setting "show partitions without devices".
    EXPECT_FALSE(ShowsPartitionState(state({}), 0, 0));
    // The third argument is the settings word, and 1u << 8 (256) is the bit that turns on showing
    // partitions without devices.
    EXPECT_TRUE(ShowsPartitionState(state({}), 0, 1u << 8));
}

class StatusHover : public ::testing::Test {
protected:
    // The members m and c are initialised before this body runs, so *m already holds the empty
    // model when the expanders at indexes 0 and 5 are added.
    StatusHover() {
        test::setDynamic(*m, false);
        test::addExpander(*m, 0, 0);
        test::addExpander(*m, 5, 0x140);
    }
    std::unique_ptr<SystemModel> m = test::emptyModel();
    // The status snapshot that the hover functions read; each test sets only the words it checks.
    MonitorStatusCopy c;
};

TEST_F(StatusHover, LocalSquareListsTheDevicesAndLoopsOfItsPartition) {
    auto& smoke = test::addDevice(*m, 5, 3, 2);
    smoke.DeviceWord |= DeviceWordBits::Partition::set(0, 1);
    test::setComment(*m, 5, 3, "\xC7\xE0\xEB");
    // Device 5.4 is absent from the expected hover text of partition index 1.
    test::addDevice(*m, 5, 4, 1);  // partition 1
    // An actuating block in partition 1 whose SL3 (fire) belongs to partition 2; its SL4 is switched off.
    auto& block = test::addDevice(*m, 5, 9, 14);
    block.DeviceBlockByte = 2;
    m->Expanders[5].ExtBlocks[2].Bytes[3] = 0x00;
    m->Expanders[5].ExtBlocks[2].Bytes[4] = 0x11;
    m->Expanders[5].ExtBlocks[2].Bytes[5] = 0x10;
    block.RadioSettings[0] = 0x80;
    block.RadioSettings[1] = 0x02;
    setFieldText(m->PartitionComments[5][1], sizeof m->PartitionComments[5][1], "Hall");
    c.ExpanderPartitions[5].armed = 0x0002;
    c.ExpanderPartitions[5].fire = 0x0002;

    // Partition index 1 is captioned "Partition 2", because captions count from 1, and the
    // partition's comment "Hall" follows its name.
    const HoverInfo h = LocalPartitionHover(*m, c, 5, 1);
    EXPECT_EQ(h.labels[0], "Security");
    EXPECT_EQ(h.values[0], "Armed");
    EXPECT_EQ(h.values[1], "Norm");
    EXPECT_EQ(h.values[7], "+");
    EXPECT_EQ(h.values[2], "-");
    EXPECT_EQ(h.name, "Partition 2 - Hall");
    EXPECT_EQ(h.title, "Ostra 5, Partition 2 - Hall");
    EXPECT_EQ(h.text, "5.3 " + std::string(DeviceShortName(2, 0)) + " (Зал)\n5.9 ZEF-R (SL3, fire)");
    // The item is expander * 16 + partition, here 5 * 16 + 1 = 81, so each partition of each
    // expander gets its own item; the next line checks that index 2 gets a different one.
    EXPECT_EQ(h.item, 5 * 16 + 1);
    EXPECT_NE(LocalPartitionHover(*m, c, 5, 2).item, h.item);
}

TEST_F(StatusHover, GlobalSquareNamesItsMemberPartitions) {
    // Three local partitions join global partition index 2 through Word0: partitions 0 and 2 of
    // expander 0, and partition 1 of expander 5.
    m->Expanders[0].Partitions[0].Word0 = PartitionBits::GlobalPartition::set(0, 3);
    m->Expanders[0].Partitions[2].Word0 = PartitionBits::GlobalPartition::set(0, 3);
    m->Expanders[5].Partitions[1].Word0 = PartitionBits::GlobalPartition::set(0, 3);
    const HoverInfo h = GlobalPartitionHover(*m, c, 2);
    EXPECT_EQ(h.name, "Glob partition 3");
    EXPECT_EQ(h.title, "Composition of glob partition 3");
    // Members are grouped by expander and given 1-based numbers, so indexes 0 and 2 of expander 0
    // read "1, 3".
    EXPECT_EQ(h.text, "Ostra 0: 1, 3\nOstra 5: 2");
}

TEST_F(StatusHover, NodeLabelsShowSupplyLinkTamperAndBypass) {
    c.ExpanderPartitions[5].status = 0x09;  // primary supply fault and tamper, no link
    // Bit 5 of the bypass word belongs to expander 5.
    c.AddressBypassWord = 1u << 5;
    const HoverInfo e = ExpanderHover(c, 5);
    EXPECT_EQ(e.labels[4], "Addresses bypass");
    // Label slot 5 is past the rows this node uses, so it is empty and has no value.
    EXPECT_EQ(e.labels[5], "");
    EXPECT_FALSE(e.values[5]);
    EXPECT_EQ(e.text,
              "primary supply: active\nSecondary power supply: Norm\nLink: active\nTamper: yes\nAddresses "
              "bypass: yes");
    EXPECT_EQ(e.name, "Ostra 5");
    EXPECT_EQ(ExpanderLabelColour(c, 5), StatusColour::Alarm);
    c.ExpanderPartitions[5].status = 0x04;
    EXPECT_EQ(ExpanderLabelColour(c, 5), StatusColour::ButtonFace);

    c.RouterStatusWords[2] = 0x0004;
    const HoverInfo r = RouterHover(c, 2);
    EXPECT_EQ(r.name, "Ostra-M 2");
    EXPECT_EQ(r.text, "primary supply: Norm\nSecondary power supply: Norm\nLink: Norm\nTamper: No");
    EXPECT_EQ(RouterLabelColour(c, 2), StatusColour::ButtonFace);
    // Router 3 is left with its default status word, and that gives Fault.
    EXPECT_EQ(RouterLabelColour(c, 3), StatusColour::Fault);
}

TEST(StatusMenus, IdsCommandsAndCaptions) {
    const auto global = GlobalPartitionMenu(9, true);
    ASSERT_EQ(global.size(), 4u);
    // The low byte of a menu id is the global partition index (9), while its caption counts from 1
    // ("N 10"); passing false drops the fourth "Rearm" entry.
    EXPECT_EQ(global[0].id, 0x0B09);
    EXPECT_STREQ(global[3].text, "'Rearm' local partition N 10");
    EXPECT_EQ(GlobalPartitionMenu(9, false).size(), 3u);
    const auto local = LocalPartitionMenu(5, 2, true);
    // The low byte 0x52 is 82, which is 5 * 16 + 2, that is, expander 5 and partition index 2,
    // captioned "N 3".
    EXPECT_EQ(local[2].id, 0x1052);
    EXPECT_STREQ(local[0].text, "Arm local partition N 3, Ostra 5");
    EXPECT_EQ(local[3].id, 0x1252);

    auto m = test::emptyModel();
    for (const std::uint8_t identity : {0x00, 0x11, 0x21}) {
        m->ExpanderIdentity[3] = identity;
        EXPECT_FALSE(OffersLocalMenu(*m, 3)) << int(identity);
    }
    // Identities 0x00, 0x11 and 0x21 get no local menu, while 0x58 does.
    m->ExpanderIdentity[3] = 0x58;
    EXPECT_TRUE(OffersLocalMenu(*m, 3));

    const struct {
        int id;
        int item, expander, action;
        const char* caption;
    } cases[] = {
        {0x0B0A, 10, 0, 3, "Global partitions arming N 11 is in progress"},
        {0x0C00, 0, 0, 4, "Global partition N 1 disarming is in progress"},
        {0x0D01, 1, 0, 5, "Global partition N 2 resetting is in progress"},
        {0x1103, 3, 0, 14, "Global partition N 4 'rearming' is in progress"},
        {0x0E52, 258, 5, 3, "Partition N 3, Ostra 5 arming is in progress"},
        {0x0F52, 258, 5, 4, "Partitions N 3, Ostra 5 disarming is in progress"},
        {0x1052, 258, 5, 5, "Partition N 3, Ostra 5 resetting is in progress"},
        {0x1252, 258, 5, 14, "Partition N 3 'rearming' is in progress"},
    };
    for (const auto& c : cases) {
        const auto command = PartitionCommandOf(c.id);
        ASSERT_TRUE(command) << c.id;
        EXPECT_EQ(command->item, c.item) << c.id;
        EXPECT_EQ(command->expander, c.expander) << c.id;
        EXPECT_EQ(command->action, c.action) << c.id;
        EXPECT_EQ(PartitionCommandCaption(c.item, c.expander, c.action), c.caption);
    }
    // 0x1300 is outside every partition command, so no command is decoded from it.
    EXPECT_FALSE(PartitionCommandOf(0x1300));
    EXPECT_EQ(GroupsCommandCaption(false), "Groups disactivation is in progress");
}

}  // namespace
}  // namespace vessari
