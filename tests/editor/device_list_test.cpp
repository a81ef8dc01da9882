// Rows of the Configuration tab's device list, their data words and column sorting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/device_list.h"
#include "editor/list_sort_marks.h"
#include "tests/editor/test_models.h"

namespace vessari {
namespace {

using test::addDevice;
using test::addExpander;
using test::addRouter;
using test::emptyModel;
using test::setComment;
using test::setDynamic;
using test::setSystemDevice;

// Word bits used to build the programming states below.
constexpr std::uint32_t kStored = DeviceWordBits::Stored::kMask;
constexpr std::uint32_t kNotProgrammed = DeviceWordBits::NotProgrammed::kMask;
constexpr std::uint32_t kRadioPending = DeviceWordBits::RadioPending::kMask;

// Joins a row's column texts with '|'; empty columns stay as empty fields.
std::string joined(const ListTexts& texts) {
    std::string out;
    for (const auto& t : texts) out += (out.empty() ? "" : "|") + t;
    return out;
}

// The tree index of the item whose data word is `data`.
int itemWithData(const ConfigTree& tree, std::uint32_t data) {
    // Linear search for the first item with this data. A miss records a non-fatal failure and
    // returns -1, for which BuildDeviceList gives an empty list.
    for (int i = 0; i < static_cast<int>(tree.items.size()); ++i) {
        if (tree.items[i].data == data) return i;
    }
    ADD_FAILURE() << "no item with data " << data;
    return -1;
}

// Texts of column c taken in the given row order, for comparing a sort result.
std::vector<std::string> column(const std::vector<DeviceListRow>& rows, const std::vector<int>& order,
                                int c) {
    std::vector<std::string> out;
    for (int i : order) out.push_back(rows[i].texts[c]);
    return out;
}

// A static system: CN with two devices, expander 3 at 1.0.0.0.0 with children 5 (1.1) and 2 (1.3), and
// devices.
class StaticList : public ::testing::Test {
protected:
    // Expander 5 is added with false and so is cut, and expander 2 is marked changed. The devices
    // mix the Stored, NotProgrammed and RadioPending bits and the global option.
    void SetUp() override {
        addExpander(*m, 0, 0);
        addExpander(*m, 3, 0x100);
        addExpander(*m, 5, 0x140, 1, false);
        addExpander(*m, 2, 0x1C0, 3);
        ExpanderStateBits::Changed::assign(m->Expanders[2].ExpanderState, 1);
        setComment(*m, 2, 0, "Store");
        // Partition field 11 shows as 12, one more than the stored value; devices that leave the
        // field at 0 show 1.
        addDevice(*m, 3, 9, 1, 1, kStored | DeviceWordBits::Partition::set(0, 11));
        addDevice(*m, 3, 4, 2, 2, kNotProgrammed | kRadioPending);
        addDevice(*m, 3, 12, 11, 2, kStored | kRadioPending);
        addDevice(*m, 3, 50, 4, 0, kStored | kNotProgrammed).DeviceOptions = kDeviceOptionGlobal;
        setComment(*m, 3, 9, "\xC2\xF5\xEE\xE4");  // Cyrillic bytes
        setComment(*m, 3, 4, "zone");
        tree = BuildConfigTree(*m);
    }
    std::unique_ptr<SystemModel> m = emptyModel();
    ConfigTree tree;
};

// A static expander lists its child expanders by node number first, then its devices by slot.
TEST_F(StaticList, ExpanderItemListsChildExpandersThenDevices) {
    const auto rows = BuildDeviceList(*m, tree, itemWithData(tree, 0x3100));
    const std::vector<std::string> texts = {
        "TMEK-M 2|1.3.0.0.0|Expander||-|Store",
        "TMEF 5|1.1.0.0.0|Expander||+|",
        "Pelmis-KR|1.0.0.0.0:4|Fire smoke detector|1|- (radio!)|zone",
        "Tamrel-5R|1.0.0.0.0:9|Infrared pet immune|12|+|\xC2\xF5\xEE\xE4",
        "Unknown.|1.0.0.0.0:12|Type 11, Subtype 2|1|+|",
        "GYT - GLOB|1.0.0.0.0:50|Global keyfob GYT|1|-|",
    };
    ASSERT_EQ(rows.size(), texts.size());
    // The row index is in the top byte and the slot in the low byte, so the sixth row, slot 50,
    // gives 0x05034032.
    const std::uint32_t data[] = {0x00027000, 0x01055000, 0x02034004, 0x03034009, 0x0403400C, 0x05034032};
    const int images[] = {2, 3, 5, 4, 0, 8};
    // A device without Stored is cut, like slot 4. With Stored it is not cut, even when
    // NotProgrammed is also set, as on slot 50.
    const bool cut[] = {false, true, true, false, false, false};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(joined(rows[r].texts), texts[r]) << r;
        EXPECT_EQ(rows[r].data, data[r]) << r;
        EXPECT_EQ(rows[r].image, images[r]) << r;
        EXPECT_EQ(rows[r].cut, cut[r]) << r;
    }
    // Expander rows sort by address ":0" and partition 0, which the list does not show.
    EXPECT_EQ(joined(rows[0].sortTexts), "TMEK-M 2|1.3.0.0.0:0|Expander|0|-|Store");
    // Device rows sort by the same texts they show.
    EXPECT_EQ(rows[2].sortTexts, rows[2].texts);
}

TEST_F(StaticList, RootListsTheCnAndSystemDeviceItemsListNothing) {
    setSystemDevice(*m, 2, 0x08);
    // Type 2 on the CN makes its row read TMEF-240.
    m->Expanders[0].ExpanderHeader |= ExpanderHeaderBits::ExpanderType::set(0, 2);
    setComment(*m, 0, 0, "Main");
    tree = BuildConfigTree(*m);
    // The root lists only the CN row, with address 0 and an empty partition, even though a system
    // device exists.
    const auto root = BuildDeviceList(*m, tree, 0);
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(joined(root[0].texts), "CN (TMEF-240 0)|0|Expander||+|Main");
    EXPECT_EQ(joined(root[0].sortTexts), "CN (TMEF-240 0)|0|Expander|0|+|Main");
    EXPECT_EQ(root[0].data, 0u);
    EXPECT_EQ(root[0].image, 1);
    // The System devices group (0x800), a system device (0x802) and index -1 all give empty lists.
    EXPECT_TRUE(BuildDeviceList(*m, tree, itemWithData(tree, 0x800)).empty());
    EXPECT_TRUE(BuildDeviceList(*m, tree, itemWithData(tree, 0x802)).empty());
    EXPECT_TRUE(BuildDeviceList(*m, tree, -1).empty());

    // Clearing the whole header, Present bit included, removes the CN.
    m->Expanders[0].ExpanderHeader = 0;  // no CN: the root has no child
    tree = BuildConfigTree(*m);
    EXPECT_TRUE(BuildDeviceList(*m, tree, 0).empty());
}

// Types 0 and 3 end the CN row's name in a blank; types 1 and 2 do not.
TEST(DeviceList, CnRowNamesByType) {
    const std::pair<int, const char*> cases[] = {
        {0, "CN (TMEK 0) "}, {1, "CN (NKV-TL 0)"}, {2, "CN (TMEF-240 0)"}, {3, "CN (TMEK 0) "}};
    for (const auto& [type, name] : cases) {
        auto m = emptyModel();
        addExpander(*m, 0, 0, type);
        const auto rows = BuildDeviceList(*m, BuildConfigTree(*m), 0);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].texts[kColDevice], name);
    }
}

TEST(DeviceList, DynamicSystemAddressesAndRouters) {
    auto m = emptyModel();
    setDynamic(*m, true);
    addExpander(*m, 0, dynamicAddress(0));
    addExpander(*m, 6, dynamicAddress(6));
    addDevice(*m, 6, 63, 13, 3, kStored).DeviceOptions = kDeviceOptionGlobal;
    // Device word 0 means not Stored, so the row is cut yet still shown as programmed (+).
    addDevice(*m, 0, 1, 3, 1, 0);
    addRouter(*m, 2);
    const ConfigTree tree = BuildConfigTree(*m);

    // 0x80 is the dynamic CN's tree data. In dynamic routing, addresses read node:slot, e.g. 6:63.
    const auto cn = BuildDeviceList(*m, tree, itemWithData(tree, 0x80));
    ASSERT_EQ(cn.size(), 1u);
    EXPECT_EQ(joined(cn[0].texts), "Husta-R|0:1|Technological water leakage detector|1|+|");
    EXPECT_EQ(cn[0].data, 0x02001u);
    EXPECT_TRUE(cn[0].cut);

    const auto expander = BuildDeviceList(*m, tree, itemWithData(tree, 0x6098));
    ASSERT_EQ(expander.size(), 1u);  // no child-expander rows in dynamic routing
    EXPECT_EQ(joined(expander[0].texts), "Morrit-R - GLOB|6:63|Personal warning device global|1|+|");
    EXPECT_EQ(expander[0].data, 0x0006263Fu);

    // 0x120C8 is router 2's item, node 18; routers list nothing.
    EXPECT_TRUE(BuildDeviceList(*m, tree, itemWithData(tree, 0x120C8)).empty());  // a router
}

TEST(DeviceList, PlaceholderOfAMissingNodeListsNothing) {
    auto m = emptyModel();
    addExpander(*m, 0, 0);
    addExpander(*m, 4, 0x240);  // 2.1.0.0.0 below an absent 2.0.0.0.0
    addDevice(*m, 0, 5, 1);
    const ConfigTree tree = BuildConfigTree(*m);
    // The missing 2.0.0.0.0 gets a placeholder item that holds its address, 0x200, as data.
    const int placeholder = itemWithData(tree, 0x200);
    EXPECT_EQ(tree.items[placeholder].text, "TMEK XX");
    EXPECT_TRUE(BuildDeviceList(*m, tree, placeholder).empty());
    // Its parent, the CN, lists its own devices but no row for the placeholder.
    const auto cn = BuildDeviceList(*m, tree, itemWithData(tree, 0));
    ASSERT_EQ(cn.size(), 1u);
    EXPECT_EQ(cn[0].texts[kColAddress], "0.0.0.0.0:5");
}

// RadioPending shows only as "(radio!)" next to "-"; on its own it leaves the mark at "+".
TEST(DeviceList, ProgrammingColumnMarks) {
    struct Case {
        std::uint32_t bits;
        const char* mark;
    };
    const Case cases[] = {{0, "+"},
                          {kRadioPending, "+"},
                          {kNotProgrammed, "-"},
                          {kNotProgrammed | kRadioPending, "- (radio!)"}};
    for (const auto& c : cases) {
        auto m = emptyModel();
        addExpander(*m, 0, 0);
        addDevice(*m, 0, 7, 5, 0, c.bits);
        // Index 1 is taken as the CN's item: with no system devices, the CN is the root's only
        // child.
        const auto rows = BuildDeviceList(*m, BuildConfigTree(*m), 1);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].texts[kColProg], c.mark);
    }
}

// The sorts go by value and by unsigned, case-sensitive bytes. Uppercase TMEK sorts before Tamrel
// because 'M' is below 'a', and slot 9 comes before 12 and partition 9 before 10. Expander rows
// come before device rows in ascending address order, and descending order is the exact reverse.
TEST(DeviceList, SortingEachColumn) {
    auto m = emptyModel();
    addExpander(*m, 0, 0);
    addExpander(*m, 7, 0x300);
    addExpander(*m, 3, 0x100);
    addDevice(*m, 0, 40, 2, 2, DeviceWordBits::Partition::set(0, 9));  // partition 10
    addDevice(*m, 0, 9, 1, 0, kStored | DeviceWordBits::Partition::set(0, 8) | kNotProgrammed);
    addDevice(*m, 0, 12, 7, 0, kStored | DeviceWordBits::Partition::set(0, 1));
    setComment(*m, 0, 40, "\xE0");  // Cyrillic sorts after Latin bytes
    setComment(*m, 0, 9, "b");
    setComment(*m, 0, 12, "a");
    const auto rows = BuildDeviceList(*m, BuildConfigTree(*m), 1);
    ASSERT_EQ(rows.size(), 5u);  // TMEK 3, TMEK 7, slots 9, 12, 40

    using Names = std::vector<std::string>;
    EXPECT_EQ(column(rows, SortedRowOrder(rows, kColDevice, true), kColDevice),
              (Names{"Lisvar-R", "Pelmis-KR", "TMEK 3", "TMEK 7", "Tamrel-R"}));
    EXPECT_EQ(column(rows, SortedRowOrder(rows, kColAddress, true), kColAddress),
              (Names{"1.0.0.0.0", "3.0.0.0.0", "0.0.0.0.0:9", "0.0.0.0.0:12", "0.0.0.0.0:40"}));
    EXPECT_EQ(column(rows, SortedRowOrder(rows, kColAddress, false), kColAddress),
              (Names{"0.0.0.0.0:40", "0.0.0.0.0:12", "0.0.0.0.0:9", "1.0.0.0.0", "3.0.0.0.0"}));
    EXPECT_EQ(column(rows, SortedRowOrder(rows, kColType, true), kColType),
              (Names{"Acoustic glass break", "Expander", "Expander", "Fire smoke detector", "PIR detector"}));
    EXPECT_EQ(column(rows, SortedRowOrder(rows, kColPartition, true), kColPartition),
              (Names{"", "", "2", "9", "10"}));
    // Descending order puts "-" first, since '-' is a higher byte than '+'.
    EXPECT_EQ(column(rows, SortedRowOrder(rows, kColProg, false), kColProg),
              (Names{"-", "+", "+", "+", "+"}));
    // The Cyrillic byte sorts after "b", so comment bytes compare as unsigned.
    EXPECT_EQ(column(rows, SortedRowOrder(rows, kColComments, true), kColComments),
              (Names{"", "", "a", "b", "\xE0"}));
}

// Column 0 starts with the up mark. Clicking the same column toggles between the down mark with
// ascending order (true) and the up mark with descending order (false). A new column starts at up
// and descending, and the old column loses its mark.
TEST(ListSortMarks, UpMarkGoesWithDescendingOrder) {
    ListSortMarks marks;
    EXPECT_EQ(marks.mark(0), SortMark::Up);
    EXPECT_EQ(marks.lastColumn(), 0);
    EXPECT_TRUE(marks.click(0));  // up -> down, ascending
    EXPECT_EQ(marks.mark(0), SortMark::Down);
    EXPECT_FALSE(marks.click(0));
    EXPECT_EQ(marks.mark(0), SortMark::Up);
    EXPECT_FALSE(marks.click(3));  // a new column: up mark, descending; the old mark goes
    EXPECT_EQ(marks.mark(3), SortMark::Up);
    EXPECT_EQ(marks.mark(0), SortMark::None);
    EXPECT_EQ(marks.lastColumn(), 3);
    // Repeated clicks on the new column toggle just as they did on column 0.
    EXPECT_TRUE(marks.click(3));
    EXPECT_EQ(marks.mark(3), SortMark::Down);
}

}  // namespace
}  // namespace vessari
