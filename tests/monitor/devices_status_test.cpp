// The devices status window's rules: its tree in both forms, images and ghosting, and the status texts.
#include <gtest/gtest.h>

#include "core/model/device_names.h"
#include "monitor/devices_status.h"
#include "tests/editor/test_models.h"

namespace vessari {
namespace {

// The tree as indented lines "text [image] (g)host (b)old".
void lines(const StatusTreeItem& item, int depth, std::vector<std::string>& out) {
    // Each line is two spaces per depth level, then the text and the image number in brackets,
    // then " g" if ghosted and " b" if bold, in that order. A ghosted item "5.10 X" with image 7
    // at depth 3 gives "      5.10 X [7] g".
    std::string line = std::string(2 * depth, ' ') + item.text + " [" + std::to_string(item.image) + "]";
    if (item.ghosted) line += " g";
    if (item.bold) line += " b";
    out.push_back(line);
    // Children are visited depth first in their stored order, so the vector lists the tree top to
    // bottom as it is shown.
    for (const auto& child : item.children) lines(child, depth + 1, out);
}
std::vector<std::string> lines(const StatusTreeItem& root) {
    std::vector<std::string> out;
    lines(root, 0, out);
    return out;
}

// This is the same " [n]" suffix that lines() appends, so an expected line can be written as text
// + img(image).
std::string img(int image) {
    return " [" + std::to_string(image) + "]";
}

class DevicesStatus : public ::testing::Test {
protected:
    // Every test starts with static routing and expanders 0 and 5 in the model.
    DevicesStatus() {
        test::setDynamic(*m, false);
        test::addExpander(*m, 0, 0);
        test::addExpander(*m, 5, 0x140);
    }
    // Adds the device to the model and writes its partition into DeviceWord. It also sets that
    // partition's bit in the status copy's withDevices mask for expander e, so the tree lists the
    // partition. The default extra value carries the Stored bits; passing 0 leaves the device
    // unstored, and the tree then shows it ghosted.
    ChildDeviceRecord& device(int e, int a, int type, int partition, int subtype = 0,
                              std::uint32_t extra = DeviceWordBits::Stored::kMask) {
        auto& d = test::addDevice(*m, e, a, type, subtype, extra);
        d.DeviceWord |= DeviceWordBits::Partition::set(0, static_cast<std::uint32_t>(partition));
        // withDevices holds 16 bits, bit p for partition index p, so partition must stay below 16.
        c.ExpanderPartitions[e].withDevices |= static_cast<std::uint16_t>(1u << partition);
        return d;
    }
    // Expected device texts come from DeviceShortName itself, so they follow the model's own name
    // table.
    std::string name(int type, int subtype = 0) { return DeviceShortName(type, subtype); }

    // Each test gets a fresh empty model and a fresh status copy, and both are passed to every
    // builder call.
    std::unique_ptr<SystemModel> m = test::emptyModel();
    MonitorStatusCopy c;
};

TEST_F(DevicesStatus, ActuatingBlockLoopIsListedUnderTheLoopsPartition) {
    // A block in partition 2 whose SL3 belongs to partition 5; SL2 (also partition 5) is switched off.
    auto& block = device(5, 9, 14, 1);
    block.DeviceBlockByte = 1;
    m->Expanders[5].ExtBlocks[1].Bytes[3] = 0x40;
    m->Expanders[5].ExtBlocks[1].Bytes[4] = 0x04;
    m->Expanders[5].ExtBlocks[1].Bytes[5] = 0x20;  // SL3 "alarm"
    block.RadioSettings[0] = 0x80;
    device(5, 10, 1, 4, 0, 0);  // not stored in the expander: ghosted
    c.ExpanderPartitions[5].withDevices |= 1u << 4;
    // Partition index 1, shown as "Partition 2", is put in global partition 2, which the global
    // form below selects.
    m->Expanders[5].Partitions[1].Word0 = PartitionBits::GlobalPartition::set(0, 2);

    // Shown partition numbers are the index plus one: index 1 is "Partition 2" and index 4 is
    // "Partition 5". Index 4 is the one shown bold here, just as "Glob. 2" is bold in the global
    // form that passes 2 as its last value.
    const StatusWindowState local{false, 4, 5, 0};
    const int blockImage = DeviceKindImage(14, 0, false);
    EXPECT_EQ(
        lines(BuildStatusTree(*m, c, local)),
        (std::vector<std::string>{
            "-" + img(0), "  Ostra 5" + img(kImageExpanderTmek), "    Partition 2" + img(kImageDisarmed),
            "      5.9 " + name(14) + img(blockImage), "    Partition 5" + img(kImageDisarmed) + " b",
            "      5.9 ZEF-R (SL3, alarm)" + img(blockImage),
            "      5.10 " + name(1) + img(DeviceKindImage(1, 0, false)) + " g"}));

    // The global form shows only the partitions of its global partition, and only expanders with one.
    test::addExpander(*m, 3, 0x180, 0, false);
    // Expander 3's only device is in partition 0, which has no global partition, so the global
    // form leaves expander 3 out.
    device(3, 1, 1, 0);
    const StatusWindowState global{true, -1, -1, 2};
    // Bit 1 of the global armed mask is what gives "Glob. 2" the armed image.
    c.GlobalPartitions.armed = 0x0002;
    EXPECT_EQ(lines(BuildStatusTree(*m, c, global)),
              (std::vector<std::string>{
                  "Glob. 2" + img(kImageArmed) + " b", "  Ostra 5" + img(kImageExpanderTmek),
                  "    Partition 2" + img(kImageDisarmed), "      5.9 " + name(14) + img(blockImage)}));
    // For the device and local partition values, the hex digits show their arguments: expander 5,
    // partition 4 and address 10 give 0x1540A, and the leading digit differs by kind.
    EXPECT_EQ(ItemKindOf(GlobalPartitionItemData(2)), StatusItemKind::GlobalPartition);
    EXPECT_EQ(GlobalPartitionItemData(2), 0x80100u);
    EXPECT_EQ(LocalPartitionItemData(5, 4), 0x45400u);
    EXPECT_EQ(DeviceItemData(5, 4, 10), 0x1540Au);
    EXPECT_EQ(ExpanderItemData(5), 0x25000u);
}

TEST_F(DevicesStatus, StatusTextsAndImagesOfActiveDevices) {
    device(5, 3, 2, 0);  // smoke detector
    device(5, 4, 1, 0);  // security detector
    device(5, 6, 4, 0);  // keyfob
    // All three devices get the same status word, so any difference in their text or image comes
    // from the device type alone.
    for (int a : {3, 4, 6}) c.DeviceStatusWords[5][a] = 0x08;
    const std::string smokeHead = "5.3 " + name(2) + " ";
    // The underline is as long as the heading, including the heading's trailing space.
    const std::string dashes(smokeHead.size(), '-');

    // The same word is checked disarmed and armed. The smoke detector shows FIRE! both times,
    // while the security detector shows ALARM! only when its partition is armed and Active
    // otherwise.
    for (const bool armed : {false, true}) {
        c.ExpanderPartitions[5].armed = armed ? 1 : 0;
        EXPECT_EQ(DeviceStatusText(*m, c, 5, 3), smokeHead + "\r\n" + dashes + "\r\nFIRE!");
        // Only the last line of the text is compared, from its final "\r\n" onward.
        EXPECT_EQ(DeviceStatusText(*m, c, 5, 4).substr(DeviceStatusText(*m, c, 5, 4).rfind("\r\n")),
                  armed ? "\r\nALARM!" : "\r\nActive");
        const auto tree = BuildStatusTree(*m, c, {false, 0, 5, 0});
        // The path is root, then expander 5, then partition index 0, then its devices in the order
        // they were added.
        const auto& devices = tree.children[0].children[0].children;
        ASSERT_EQ(devices.size(), 3u);
        EXPECT_EQ(devices[0].image, kImageAlarm);
        EXPECT_EQ(devices[1].image, armed ? kImageAlarm : kImageActive);
        // A keyfob's own activity never shows the alarm or active image.
        EXPECT_EQ(devices[2].image, DeviceKindImage(4, 0, false));
    }
    const std::string fobHead = "5.6 " + name(4) + " ";
    EXPECT_EQ(DeviceStatusText(*m, c, 5, 6),
              fobHead + "\r\n" + std::string(fobHead.size(), '-') + "\r\nNorm");
    // Adding bit 0 to 0x08 removes the "Norm" line and adds no other line, so the text ends at the
    // underline.
    c.DeviceStatusWords[5][6] = 0x09;  // and tamper: no "Norm", and nothing else
    EXPECT_EQ(DeviceStatusText(*m, c, 5, 6), fobHead + "\r\n" + std::string(fobHead.size(), '-'));

    // 0xD7 produces six lines, always in this order; 0x20 alone produces none of them, so the text
    // ends with "Norm".
    c.DeviceStatusWords[5][4] = 0xD7;
    EXPECT_EQ(
        DeviceStatusText(*m, c, 5, 4),
        "5.4 " + name(1) + " \r\n" + std::string(4 + name(1).size() + 1, '-') +
            "\r\nTamper alarm!\r\nSubstitution attempt!\r\nGeneralized fault!\r\nNo link!\r\nPrimary supply "
            "fault!\r\nSecondary battery discharge!");
    c.DeviceStatusWords[5][4] = 0x20;
    EXPECT_EQ(DeviceStatusText(*m, c, 5, 4).substr(DeviceStatusText(*m, c, 5, 4).rfind("\r\n")), "\r\nNorm");
}

TEST_F(DevicesStatus, PartitionTextAndImages) {
    setFieldText(m->PartitionComments[5][2], sizeof m->PartitionComments[5][2], "Hall");
    auto& s = c.ExpanderPartitions[5];
    // Bit 2 is set in all four masks, so partition index 2 ("Partition 3") is armed, active, on
    // fire and faulty at once.
    s.armed = s.active = s.fire = s.fault = 0x0004;
    EXPECT_EQ(PartitionStatusText(*m, c, 5, 2),
              "Ostra5, Partition 3 (Hall)\r\n--------------------------\r\nArmed, active\r\nFIRE!\r\nFault!");
    // The image priority is fire over fault over armed: alarm first, then trouble once fire is
    // cleared, then armed once fault is cleared.
    EXPECT_EQ(PartitionStateImage(s, 2), kImageAlarm);
    s.fire = 0;
    EXPECT_EQ(PartitionStateImage(s, 2), kImageTrouble);
    s.fault = 0;
    EXPECT_EQ(PartitionStateImage(s, 2), kImageArmed);
    // Partition index 0 has no bit set in any mask, so it reads "Disarmed"; its heading is 19
    // characters, so the underline is 19 dashes.
    EXPECT_EQ(PartitionStatusText(*m, c, 5, 0), "Ostra5, Partition 1\r\n-------------------\r\nDisarmed");
    // DeviceKindImage's third argument changes the image only for some type and subtype pairs;
    // type 13 subtype 2 ignores it, while subtype 3 uses it.
    EXPECT_EQ(DeviceKindImage(11, 2, false), kNoImage);
    EXPECT_EQ(DeviceKindImage(13, 2, true), DeviceKindImage(13, 2, false));
    EXPECT_NE(DeviceKindImage(13, 3, true), DeviceKindImage(13, 3, false));
    EXPECT_EQ(DeviceKindImage(11, 1, true), DeviceKindImage(11, 3, true));
    EXPECT_EQ(DeviceKindImage(8, 0, false), kNoImage);
}

}  // namespace
}  // namespace vessari
