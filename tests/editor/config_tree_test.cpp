// Topology addresses and the Configuration tab's tree built from the model.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/config_tree.h"
#include "editor/topology_address.h"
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
using test::staticAddr;

// One line per item in display order: indent, text in brackets, data, image, look, node.
void flatten(const ConfigTree& tree, int index, int depth, std::vector<std::string>& lines) {
    // Items live in one flat vector, and parents and children refer to each other by their indexes
    // in it.
    const auto& item = tree.items[index];
    // Indexed by the look's integer value, so the three names must keep the order of the ItemLook
    // values.
    const char* looks[] = {"normal", "bold", "cut"};
    char line[160];
    // The %*s with an empty string pads two spaces per depth level. %#x prints zero as a plain 0
    // with no 0x prefix, which is why the static CN's line reads "0 img1".
    std::snprintf(line, sizeof line, "%*s[%s] %#x img%d %s node%d", depth * 2, "", item.text.c_str(),
                  item.data, item.image, looks[static_cast<int>(item.look)], item.node);
    lines.push_back(line);
    // Depth-first and pre-order: an item's line comes before all of its descendants, so the
    // expected vectors read as an indented outline.
    for (int child : item.children) {
        // Each child must name this item as its parent, so children lists and parent links are
        // checked to agree on every level.
        EXPECT_EQ(tree.items[child].parent, index);
        flatten(tree, child, depth + 1, lines);
    }
}

// Builds a fresh tree from the model and flattens it from index 0, the root.
std::vector<std::string> lines(const SystemModel& m) {
    std::vector<std::string> out;
    flatten(BuildConfigTree(m), 0, 0, out);
    return out;
}

// AddressDepth counts the leading nonzero digits of a static address. A dynamic address has depth
// 0 for node 0 and depth 1 for nodes 1 and 31. 0x3FF reaches the full depth of 5.
TEST(TopologyAddress, DepthOfBothForms) {
    const std::pair<std::uint32_t, int> cases[] = {
        {0, 0},
        {dynamicAddress(0), 0},
        {dynamicAddress(1), 1},
        {dynamicAddress(31), 1},
        {staticAddr(1), 1},
        {staticAddr(2, 1), 2},
        {staticAddr(3, 3, 3), 3},
        {staticAddr(1, 1, 1, 1, 1), 5},
        {0x3FF, 5},
        {staticAddr(2, 0, 0, 0, 1), 1},  // counting ends at the first zero digit
        {staticAddr(0, 0, 0, 0, 3), 0},
    };
    // std::hex makes the failure message show the address in hex.
    for (const auto& [address, depth] : cases) EXPECT_EQ(AddressDepth(address), depth) << std::hex << address;
}

TEST(TopologyAddress, FindExpanderByAddress) {
    auto m = emptyModel();
    EXPECT_EQ(FindExpanderByAddress(*m, 0), -1);                   // no CN
    EXPECT_EQ(FindExpanderByAddress(*m, dynamicAddress(20)), 20);  // the dynamic form names its node
    // From here node 0 is a static CN at address 0.
    addExpander(*m, 0, 0);
    addExpander(*m, 3, staticAddr(2, 1));
    addExpander(*m, 5, staticAddr(1));
    addExpander(*m, 9, staticAddr(1));  // a duplicate: the lower number wins
    addExpander(*m, 7, staticAddr(3));
    // Clearing the Present bit hides expander 7 from the lookup even though its address is still
    // set.
    m->Expanders[7].ExpanderHeader &= ~ExpanderHeaderBits::Present::kMask;
    EXPECT_EQ(FindExpanderByAddress(*m, 0), 0);
    // 0x80, the value dynamicAddress(0) gives as the CN's data in the dynamic tree test, still
    // resolves to node 0 in this static model.
    EXPECT_EQ(FindExpanderByAddress(*m, 0x80), 0);
    EXPECT_EQ(FindExpanderByAddress(*m, staticAddr(2, 1)), 3);
    EXPECT_EQ(FindExpanderByAddress(*m, staticAddr(1)), 5);
    EXPECT_EQ(FindExpanderByAddress(*m, staticAddr(3)), -1);  // not present
    // Expander 3 sits at 2.1, not at 2.0.0.0.0, so an address that is only a prefix of another
    // finds nothing.
    EXPECT_EQ(FindExpanderByAddress(*m, staticAddr(2)), -1);
}

// With no expander present only the root is built: text System, data 0x400, image 0, and node -1
// like the other items that name no node.
TEST(ConfigTree, EmptyModelHoldsOnlyTheRoot) {
    auto m = emptyModel();
    EXPECT_EQ(lines(*m), std::vector<std::string>{"[System] 0x400 img0 normal node-1"});
    setDynamic(*m, true);
    setSystemDevice(*m, 1, 0x08);  // without a CN the system devices are not shown
    // A dynamic expander is also left out without a CN; only the root's text follows the dynamic
    // flag.
    addExpander(*m, 2, dynamicAddress(2));
    EXPECT_EQ(lines(*m),
              std::vector<std::string>{"[System (with dynamic routing)] 0x400 img0 normal node-1"});
}

// Under the root the System devices group comes first, then the CN with its expanders followed by
// its routers.
TEST(ConfigTree, DynamicSystemWithSystemDevicesExpandersAndRouters) {
    auto m = emptyModel();
    setDynamic(*m, true);
    addExpander(*m, 0, dynamicAddress(0));
    m->ExpanderSubtype[0] = 0x10;  // the -I variant: its text ends in a blank
    // Passing false gives the item the cut look, as "TMEK-M 4" shows in the expected lines.
    addExpander(*m, 4, dynamicAddress(4), 0, false);
    m->ExpanderSubtype[4] = 0x23;
    addExpander(*m, 2, dynamicAddress(2), 2);
    setComment(*m, 2, 0, "Hall");
    // The Changed flag makes the text end in " -", placed after the comment in brackets.
    ExpanderStateBits::Changed::assign(m->Expanders[2].ExpanderState, 1);
    // Routers are numbered after the expanders: router 0 is node 16 and router 5 is node 21 in the
    // expected lines.
    addRouter(*m, 5);
    addRouter(*m, 0, false);
    RouterFlagsBits::Changed::assign(m->Routers[0].RouterFlags, 1);
    setSystemDevice(*m, 3, 0x08);           // keypad KM-R
    setSystemDevice(*m, 1, 0x4C);           // GSM communicator
    setSystemDevice(*m, 2, 0x1F);           // type 31: empty
    setSystemDevice(*m, 8, 0x05 | 1 << 5);  // another type
    setSystemDevice(*m, 6, 0xAC);           // monitoring station
    // System devices are listed by number, with the number first and type 31 left out. Their data
    // is 0x800 plus the number, so device 6 gives 0x806. Expander and router data is the node
    // times 0x1000 plus the address, so node 4 at dynamicAddress(4) gives 0x4090.
    const std::vector<std::string> expected = {
        "[System (with dynamic routing)] 0x400 img0 normal node-1",
        "  [System devices] 0x800 img15 normal node-1",
        "    [1 Velcor-GSM-T4 (GSM modem)] 0x801 img20 normal node-1",
        "    [3 Keypad KM-R] 0x803 img16 normal node-1",
        "    [6 RF station SPI ''Vessari-Monitoring''] 0x806 img22 normal node-1",
        "    [8 Type 5] 0x808 img15 normal node-1",
        "  [CN TMEK-I 0 ] 0x80 img1 bold node0",
        "    [TMEF 2 (Hall) -] 0x2088 img3 normal node2",
        "    [TMEK-M 4] 0x4090 img2 cut node4",
        "    [Ostra-M 0 -] 0x100c0 img29 cut node16",
        "    [Ostra-M 5] 0x150d4 img29 normal node21",
    };
    EXPECT_EQ(lines(*m), expected);
}

// Each row pairs a type and subtype with the expected CN and expander texts. Type 1 is named
// NKV-TL on the CN but TMEF below it, and type 3 shows plain TMEK even for subtype 0x20.
TEST(ConfigTree, CnAndExpanderTextsByTypeAndVariant) {
    struct Case {
        int type;
        std::uint32_t subtype;
        const char* cn;
        const char* expander;
        int image;
    };
    const Case cases[] = {
        {0, 0x00, "CN TMEK 0", "TMEK 7", 2},     {0, 0x10, "CN TMEK-I 0 ", "TMEK-I 7", 2},
        {0, 0x21, "CN TMEK-M 0", "TMEK-M 7", 2}, {0, 0x30, "CN TMEK 0", "TMEK 7", 2},
        {1, 0x10, "CN NKV-TL 0", "TMEF 7", 3},   {2, 0x00, "CN TMEF-240 0", "TMEF 7", 3},
        {3, 0x20, "CN TMEK 0", "TMEK 7", 2},
    };
    for (const auto& c : cases) {
        auto m = emptyModel();
        setDynamic(*m, true);
        // The CN is added with false, so every case also checks that it takes the cut look.
        addExpander(*m, 0, dynamicAddress(0), c.type, false);
        addExpander(*m, 7, dynamicAddress(7), c.type);
        // Both get the same subtype, so the trailing blank of the -I variant shows only on the
        // CN's text.
        m->ExpanderSubtype[0] = m->ExpanderSubtype[7] = c.subtype;
        const ConfigTree tree = BuildConfigTree(*m);
        // at(0) throws, failing the case, when the root has no child.
        const auto& cn = tree.items[tree.root().children.at(0)];
        EXPECT_EQ(cn.text, c.cn);
        EXPECT_EQ(cn.look, ItemLook::Cut);
        const auto& expander = tree.items[cn.children.at(0)];
        EXPECT_EQ(expander.text, c.expander);
        EXPECT_EQ(expander.image, c.image);
    }
}

TEST(ConfigTree, CommentsStayWindows1251Bytes) {
    auto m = emptyModel();
    addExpander(*m, 0, 0);
    setComment(*m, 0, 0, "\xCF\xF3\xEB\xFC\xF2");  // a Cyrillic word
    // Marking the CN changed makes the expected text end in " -".
    ExpanderStateBits::Changed::assign(m->Expanders[0].ExpanderState, 1);
    const ConfigTree tree = BuildConfigTree(*m);
    // The comment's bytes are copied into the text unchanged, with no conversion to another
    // encoding.
    EXPECT_EQ(tree.items[tree.root().children.at(0)].text, "CN TMEK 0 (\xCF\xF3\xEB\xFC\xF2) -");
    // A comment without its terminating zero is cut at the field's end.
    std::memset(m->Comments[0][0], 'x', sizeof m->Comments[0][0]);
    // The 32 expected characters equal the field's size, so no byte past the field is read.
    EXPECT_EQ(CommentText(*m, 0, 0), std::string(32, 'x'));
}

// Siblings sort by node number. A missing parent gets a "TMEK XX" item with node -1, which
// therefore sorts before TMEF 2 and TMEK 6. Its data, 0x200, is the missing parent's address.
TEST(ConfigTree, StaticSystemOrdersSiblingsByNodeNumberAndFillsMissingParents) {
    auto m = emptyModel();
    addExpander(*m, 0, 0);
    addExpander(*m, 6, staticAddr(1));
    // Type 1 shows as TMEF with image 3.
    addExpander(*m, 2, staticAddr(3), 1);
    addExpander(*m, 4, staticAddr(2, 1));     // parent 2.0.0.0.0 absent
    addExpander(*m, 1, staticAddr(1, 2, 3));  // placed before its parent 1.2.0.0.0 (expander 8)
    // Expander 8 is cut and still holds expander 1 below it.
    addExpander(*m, 8, staticAddr(1, 2), 0, false);
    addExpander(*m, 9, staticAddr(1, 1));
    addExpander(*m, 11, staticAddr(0, 0, 1));  // top digit 0: not shown
    const std::vector<std::string> expected = {
        "[System] 0x400 img0 normal node-1",       "  [CN TMEK 0] 0 img1 bold node0",
        "    [TMEK XX] 0x200 img2 normal node-1",  "      [TMEK 4] 0x4240 img2 normal node4",
        "    [TMEF 2] 0x2300 img3 normal node2",   "    [TMEK 6] 0x6100 img2 normal node6",
        "      [TMEK 8] 0x8180 img2 cut node8",    "        [TMEK 1] 0x11b0 img2 normal node1",
        "      [TMEK 9] 0x9140 img2 normal node9",
    };
    EXPECT_EQ(lines(*m), expected);
}

// Counting for staticAddr(2, 0, 1) stops at the zero digit, so expander 5 sits directly under the
// CN. Its data, 0x5200, keeps node 5 but only the counted top digit of the address.
TEST(ConfigTree, AddressWithAGapLandsOnItsTopLevelAndCarriesItsNumber) {
    auto m = emptyModel();
    addExpander(*m, 0, 0);
    addExpander(*m, 5, staticAddr(2, 0, 1));  // counted to depth 1
    const std::vector<std::string> expected = {
        "[System] 0x400 img0 normal node-1",
        "  [CN TMEK 0] 0 img1 bold node0",
        "    [TMEK 5] 0x5200 img2 normal node5",
    };
    EXPECT_EQ(lines(*m), expected);
}

TEST(ConfigTree, HasSystemDevicesIgnoresTypes0And31) {
    auto m = emptyModel();
    EXPECT_FALSE(HasSystemDevices(*m));
    // 0x1F is type 31, one of the two ignored types.
    setSystemDevice(*m, 2, 0x1F);
    setSystemDevice(*m, 3, 0xE0);  // subtype bits alone
    EXPECT_FALSE(HasSystemDevices(*m));
    // 0x0C, type 12 with subtype 0, is the first byte that counts.
    setSystemDevice(*m, 8, 0x0C);
    EXPECT_TRUE(HasSystemDevices(*m));
}

// Type 12 images indexed by subtype. Subtypes 6 and 7 get image 15, the plain image the tree test
// shows for "Type 5".
TEST(ConfigTree, SystemDeviceImagesByCommunicationSubtype) {
    const int images[8] = {17, 22, 20, 21, 23, 22, 15, 15};
    auto m = emptyModel();
    for (int subtype = 0; subtype < 8; ++subtype) {
        // The byte holds the type in its low five bits and the subtype from bit 5 up, so 12 | 2 <<
        // 5 is 0x4C, the GSM modem of the tree test.
        setSystemDevice(*m, 1, static_cast<std::uint8_t>(12 | subtype << 5));
        EXPECT_EQ(SystemDeviceImage(*m, 1), images[subtype]) << subtype;
    }
    // Type 8 with subtype 2 is the fire keypad; its image stays 16, the same as the KM-R keypad's.
    setSystemDevice(*m, 1, 8 | 2 << 5);
    EXPECT_EQ(SystemDeviceItemText(*m, 1), "1 Keypad KM-RF (fire)");
    EXPECT_EQ(SystemDeviceImage(*m, 1), 16);
}

}  // namespace
}  // namespace vessari
