// The topology window's tree, layouts, stored positions, link marks and lines.
#include <gtest/gtest.h>

#include <cmath>

#include "monitor/network_topology.h"
#include "tests/editor/test_models.h"

namespace vessari {
namespace {

// A parent table for BuildNodeTree: every node starts as kNoParent and each pair then sets node →
// parent.
struct Parents {
    std::uint8_t p[kTopologyNodes];
    Parents(std::initializer_list<std::pair<int, int>> links) {
        std::fill(std::begin(p), std::end(p), kNoParent);
        for (auto [node, parent] : links) p[node] = static_cast<std::uint8_t>(parent);
    }
};

NodeTree tree(std::initializer_list<std::pair<int, int>> links) {
    return BuildNodeTree(Parents(links).p);
}

const TopologyNode& node(const NodeTree& t, int n) {
    return t.nodes[static_cast<std::size_t>(n)];
}

// Each node's row packs four 2-bit codes per byte. Code for node `to` goes into byte to / 4 at bit
// (to % 4) * 2, so node 31 lands in byte 7 at bit 6. Bits are ORed in, so each pair is set only
// once.
void setCode(TopologyTables& t, int from, int to, int code) {
    t.blocks[from][to / 4] = static_cast<std::uint8_t>(t.blocks[from][to / 4] | code << (to % 4) * 2);
}

TEST(NetworkTopology, LevelConstantsConvertTheLinearRange) {
    EXPECT_EQ(g_LevelScale, 1);
    EXPECT_EQ(g_LevelOffset, -95);
}

TEST(NetworkTopology, ChildrenOfTheRootOnlyMakeTwoLayersSpreadByWidth) {
    NodeTree t = tree({{3, 0}, {5, 0}, {17, 0}});
    EXPECT_EQ(t.layerCount, 2);
    EXPECT_EQ(t.largestLayer, 3);
    EXPECT_EQ(t.layers[1], (std::vector<int>{3, 5, 17}));
    EXPECT_EQ(node(t, 5).path[0], 1);
    EXPECT_EQ(node(t, 5).path[1], 2);
    EXPECT_EQ(node(t, 5).path[2], 0);
    EXPECT_EQ(node(t, 0).width, 3);
    auto m = test::emptyModel();
    ComputeLayout(t, kLayoutLinear, *m);
    // The three children share the root's 200-unit span equally, each centred in its third: 100 −
    // 200/6, 0 and −100 + 200/6. All sit at x 100 for layer 1 of 2.
    const double y[] = {100 - 200.0 / 6, 0, -100 + 200.0 / 6};
    int k = 0;
    for (const int n : {3, 5, 17}) {
        EXPECT_DOUBLE_EQ(node(t, n).x, 100) << n;
        EXPECT_NEAR(node(t, n).y, y[k++], 1e-9) << n;
    }
}

TEST(NetworkTopology, DeeperSubtreesTakeWiderSectors) {
    // 1 has two children, 2 none: 1 gets two thirds of the root's range.
    NodeTree t = tree({{1, 0}, {2, 0}, {3, 1}, {4, 1}});
    EXPECT_EQ(t.layerCount, 3);
    EXPECT_EQ(node(t, 1).width, 2);
    EXPECT_EQ(node(t, 2).width, 1);
    EXPECT_EQ(node(t, 0).width, 2);
    EXPECT_EQ(node(t, 4).layer, 2);
    EXPECT_EQ(node(t, 4).path[1], 1);
    EXPECT_EQ(node(t, 4).path[2], 2);
    EXPECT_EQ(node(t, 2).path[2], 0);
    auto m = test::emptyModel();
    ComputeLayout(t, kLayoutLinear, *m);
    EXPECT_NEAR(node(t, 1).y, 100.0 / 3, 1e-9);
    EXPECT_NEAR(node(t, 2).y, -200.0 / 3, 1e-9);
    EXPECT_NEAR(node(t, 3).y, 200.0 / 3, 1e-9);
    EXPECT_NEAR(node(t, 4).y, 0, 1e-9);
    EXPECT_NEAR(node(t, 4).x, 400.0 / 3, 1e-9);
}

TEST(NetworkTopology, NodesOutsideTheTreeAreNeitherDrawnNorOffered) {
    // 2 and 3 point at each other, 4 is absent, 6's parent is absent; router 17 hangs under 1.
    NodeTree t = tree({{1, 0}, {2, 3}, {3, 2}, {6, 4}, {17, 1}});
    for (const int n : {2, 3, 4, 6}) {
        EXPECT_FALSE(node(t, n).inTree) << n;
        EXPECT_EQ(node(t, n).path[0], 0xFF) << n;
    }
    const std::vector<std::pair<std::string, int>> items{{"All", -1}, {"0", 0}, {"1", 1}, {"m1", 17}};
    EXPECT_EQ(NodeFilterItems(t), items);
    auto m = test::emptyModel();
    ComputeLayout(t, kLayoutLinear, *m);
    const auto points = DrawnPoints(t, kLayoutLinear, DecodeTopologyOptions(kDefaultTopologyOptions));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[2].label, "m1");
    EXPECT_EQ(node(t, 2).point, -1);
}

TEST(NetworkTopology, HiddenKindsKeepTheCentralNodeOutsideTheArbitraryLayout) {
    NodeTree t = tree({{1, 0}, {16, 0}});
    TopologyOptions o;
    o.expanders = false;
    // The linear layout keeps the central node 0 even with expanders hidden. The arbitrary layout
    // drops it, and hiding routers as well in the radial layout leaves only node 0.
    EXPECT_EQ(DrawnPoints(t, kLayoutLinear, o).size(), 2u);     // 0 and m0
    EXPECT_EQ(DrawnPoints(t, kLayoutArbitrary, o).size(), 1u);  // m0 only
    o.routers = false;
    EXPECT_EQ(DrawnPoints(t, kLayoutRadial, o).size(), 1u);
}

TEST(NetworkTopology, StoringALayoutWritesEveryNodeAndClearsSaved) {
    struct Case {
        int layout;
        double root[2], first[2], second[2];
    } cases[] = {
        {kLayoutLinear, {-95, 0}, {5, 50}, {5, -50}},
        {kLayoutRadial, {0, 0}, {0, 90}, {0, -90}},
    };
    for (const Case& c : cases) {
        auto m = test::emptyModel();
        // The stored layout overwrites the earlier 33 and clears the saved flag. The arbitrary
        // layout then reads the positions back from the model.
        setSaved(*m, true);
        m->ExpanderPosX[0] = 33;
        NodeTree t = tree({{1, 0}, {16, 0}});
        StoreLayout(t, c.layout, *m);
        EXPECT_FALSE(isSaved(*m));
        EXPECT_EQ(std::round(m->ExpanderPosX[0]), c.root[0]) << c.layout;
        EXPECT_EQ(std::round(m->ExpanderPosY[0]), c.root[1]) << c.layout;
        EXPECT_EQ(std::round(m->ExpanderPosX[1]), c.first[0]) << c.layout;
        EXPECT_EQ(std::round(m->ExpanderPosY[1]), c.first[1]) << c.layout;
        EXPECT_EQ(std::round(m->RouterPosX[0]), c.second[0]) << c.layout;
        EXPECT_EQ(std::round(m->RouterPosY[0]), c.second[1]) << c.layout;
        // Drawn back in the arbitrary layout from the model.
        ComputeLayout(t, kLayoutArbitrary, *m);
        EXPECT_EQ(node(t, 16).x, m->RouterPosX[0]);
    }
}

TEST(NetworkTopology, LinearStoreOfThreeLayersPutsTheLastAtItsShare) {
    auto m = test::emptyModel();
    NodeTree t = tree({{1, 0}, {2, 1}});
    StoreLayout(t, kLayoutLinear, *m);
    // The second of three layers is stored at two thirds of 200, shifted by −95 like the root.
    EXPECT_NEAR(m->ExpanderPosX[2], 200.0 * 2 / 3 - 95, 1e-9);
}

TEST(NetworkTopology, SingleRadialChildSitsAtAngleZeroInALimitedSector) {
    NodeTree t = tree({{7, 0}});
    auto m = test::emptyModel();
    ComputeLayout(t, kLayoutRadial, *m);
    const TopologyNode& n = node(t, 7);
    // A single child sits at radius 90 on angle 0, and its sector is bounded by the constant the
    // test checks.
    EXPECT_NEAR(n.x, 90, 1e-9);
    EXPECT_NEAR(n.y, 0, 1e-9);
    EXPECT_LE(n.sectorEnd - n.sectorStart, 2.0943946666666666);
    EXPECT_NEAR(n.sectorEnd - n.sectorStart, 2.0943946666666666, 1e-12);
}

TEST(NetworkTopology, MarksTakeBothDirections) {
    TopologyTables t;
    setCode(t, 1, 2, 1);  // 2 reports nothing back
    setCode(t, 3, 5, 1);
    setCode(t, 5, 3, 3);
    setCode(t, 0, 31, 2);
    setCode(t, 31, 0, 2);
    EXPECT_EQ(LinkCode(t, 1, 2), 1);
    // LinkCode reads one direction. LinkMarkCode needs codes from both ends, so 1→2 with nothing
    // back gives 0, and the 3–5 pair gives 3 from either end.
    EXPECT_EQ(LinkMarkCode(t, 1, 2), 0);
    EXPECT_EQ(LinkMarkCode(t, 3, 5), 3);
    EXPECT_EQ(LinkMarkCode(t, 5, 3), 3);
    EXPECT_EQ(LinkMarkCode(t, 31, 0), 2);
    const std::array<int, 3> colours[] = {{176, 176, 176}, {0, 128, 0}, {224, 208, 16}, {255, 128, 0}};
    for (int code = 0; code < 4; ++code) {
        const Rgb c = LinkColour(code);
        EXPECT_EQ((std::array<int, 3>{c.r, c.g, c.b}), colours[code]) << code;
    }
}

class TopologyLinesTest : public ::testing::Test {
protected:
    TopologyLinesTest() {
        // 0 -> 1 -> 2, 0 -> m0; codes 1 both ways 0-1, 1 one way 1-2, 3/2 between 2 and m0.
        setCode(tables, 0, 1, 1);
        setCode(tables, 1, 0, 1);
        setCode(tables, 1, 2, 1);
        setCode(tables, 2, 16, 3);
        setCode(tables, 16, 2, 2);
        setCode(tables, 0, 16, 2);
        setCode(tables, 16, 0, 2);
        tables.expanderStatus[1] = kPartitionStatusLinkPresent;
        tables.expanderStatus[2] = kPartitionStatusLinkPresent;
        tables.routerLinkWord = 1;
        o.completeGraph = true;
        o.good = true;
        o.satisfactory = true;
    }
    // Layout and DrawnPoints must run before TopologyLines, because DrawnPoints assigns the node
    // points that the lines are drawn between.
    std::vector<TopologyLine> lines(int filter = -1) {
        auto m = test::emptyModel();
        ComputeLayout(t, o.layout, *m);
        DrawnPoints(t, o.layout, o);
        return TopologyLines(t, tables, o, filter);
    }
    NodeTree t = tree({{1, 0}, {2, 1}, {16, 0}});
    TopologyTables tables;
    TopologyOptions o;
};

TEST_F(TopologyLinesTest, OneWayLinkIsGreyInTheTreeAndAbsentFromTheGraph) {
    // The entries marked true are the tree edges 0–1, 0–16 and 1–2; the others are the graph's
    // two-way links. The one-way 1–2 link appears only as a tree edge, with code 0.
    const std::vector<TopologyLine> expected{
        {1, 0, 1, false}, {16, 0, 2, false}, {16, 2, 3, false},
        {0, 1, 1, true},  {0, 16, 2, true},  {1, 2, 0, true},
    };
    EXPECT_EQ(lines(), expected);
}

TEST_F(TopologyLinesTest, FiltersChecksLinkFlagsAndHiddenKinds) {
    o.satisfactory = false;
    o.mainTree = false;
    EXPECT_EQ(lines(), (std::vector<TopologyLine>{{1, 0, 1, false}, {16, 0, 2, false}}));
    // Filter 1 keeps only the lines that touch node 1.
    EXPECT_EQ(lines(1), (std::vector<TopologyLine>{{1, 0, 1, false}}));
    o.mainTree = true;
    o.completeGraph = false;
    tables.expanderStatus[2] = 0;  // 2 has no link now
    o.routers = false;
    // With node 2's link status cleared and routers hidden, only the 0–1 tree edge remains.
    EXPECT_EQ(lines(), (std::vector<TopologyLine>{{0, 1, 1, true}}));
    // Hidden expanders in the arbitrary layout: the central node has no point and draws nothing.
    o.routers = true;
    o.expanders = false;
    o.completeGraph = true;
    o.layout = kLayoutArbitrary;
    EXPECT_EQ(lines(), std::vector<TopologyLine>{});
}

TEST(NetworkTopology, LinesLoseTenPixelsAtEachEnd) {
    struct Case {
        double x1, y1, x2, y2;
        std::array<int, 4> out;
    } cases[] = {
        {0, 0, 100, 0, {10, 0, 90, 0}},
        {100, 0, 0, 0, {90, 0, 10, 0}},
        {0, 0, 100, 100, {7, 7, 92, 92}},
        {100, 100, 0, 0, {92, 92, 7, 7}},
        {0, 100, 100, 0, {7, 92, 92, 7}},
        {50, 0, 50, 100, {50, 9, 50, 90}},  // the vertical angle 1.570796 leaves sin just below 1
        {50, 100, 50, 0, {50, 90, 50, 9}},
    };
    // Offsets are truncated towards zero. On the diagonal, 10 × cos 45° ≈ 7.07 gives 7 and 92. On
    // the vertical, a sine just below 1 gives 9 at the start and 90 at the end.
    for (const Case& c : cases) {
        EXPECT_EQ(ShortenLine(c.x1, c.y1, c.x2, c.y2), c.out)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST(NetworkTopology, TreeLineTextShowsEachDirectionsMark) {
    struct Case {
        int ij, ji;
        const char* text;
    } cases[] = {
        {0, 0, "? (7'')"},
        {2, 0, "4/? (7'')"},
        {0, 1, "?/5 (7'')"},
        {3, 1, "3/5 (7'')"},
    };
    // Each direction's code shows as its mark (2 → "4", 1 → "5", 3 → "3") or as "?" when it is 0.
    // Two zero codes collapse to a single "?".
    for (const Case& c : cases) {
        TopologyTables t;
        setCode(t, 4, 9, c.ij);
        setCode(t, 9, 4, c.ji);
        EXPECT_EQ(TreeLineText(t, 4, 9, "7''"), c.text);
    }
}

TEST(NetworkTopology, OptionWordBits) {
    const TopologyOptions d = DecodeTopologyOptions(kDefaultTopologyOptions);
    EXPECT_TRUE(d.mainTree && d.perfect && d.expanders && d.routers && d.numbers);
    EXPECT_FALSE(d.completeGraph || d.good || d.satisfactory || d.textInformation || d.background);
    EXPECT_EQ(d.layout, kLayoutLinear);
    // Each word must survive decoding and encoding back unchanged.
    for (const std::uint32_t w : {229u, 0xFFFu & ~0x200u, 0x400u | 0x800u, 0x200u | 0x102u}) {
        EXPECT_EQ(EncodeTopologyOptions(DecodeTopologyOptions(w)), w) << w;
    }
}

TEST(NetworkTopology, ClickHitsTheLastNodeWithinFifteenPixels) {
    const std::vector<PixelPoint> points{{3, 100, 100}, {17, 110, 100}, {5, 130, 100}};
    // At x 104, nodes 3 and 17 are both within reach; 17 comes later in the list, so it wins. The
    // test at 145, exactly 15 away, shows the distance must be strictly below 15.
    EXPECT_EQ(HitNode(points, 104, 100), 17);
    EXPECT_EQ(HitNode(points, 90, 100), 3);
    EXPECT_EQ(HitNode(points, 145, 100), -1);  // exactly 15 away
    EXPECT_EQ(HitNode(points, 144, 100), 5);
}

TEST(NetworkTopology, DraggedPositionGoesIntoTheModel) {
    auto m = test::emptyModel();
    setSaved(*m, true);
    // Node 20 is router 4, node number minus 16. Writing its position also clears the saved flag.
    SetNodePosition(*m, 20, 12.5, -40);
    EXPECT_EQ(m->RouterPosX[4], 12.5);
    EXPECT_EQ(m->RouterPosY[4], -40);
    EXPECT_FALSE(isSaved(*m));
}

}  // namespace
}  // namespace vessari
