// The network topology window's tree, layouts, link marks and lines.
#include "monitor/network_topology.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace vessari {

// Integer division makes the scale 1 and the offset 100 - 195 = -95, so a linear x of 195 becomes
// 100 and one of -5 becomes -100.
const int g_LevelScale = (100 - (-100)) / (195 - (-5));
const int g_LevelOffset = 100 - 195 * g_LevelScale;

namespace {

constexpr double kPi = 3.141592;
// kLargestSector equals 2 * kPi / 3; the radial layout narrows any node's sector to at most this
// angle.
constexpr double kLargestSector = 2.0943946666666666;
constexpr int kShorten = 10;

// Numbers from kExpanderCount up are routers; the rest are expanders, with 0 the root of the tree.
bool isRouter(int node) {
    return node >= kExpanderCount;
}

bool kindShown(int node, const TopologyOptions& o) {
    return isRouter(node) ? o.routers : o.expanders;
}

// Nodes whose path agrees with a's in bytes 0..layer(a), counted per layer; the largest count.
int subtreeWidth(const NodeTree& tree, const TopologyNode& a) {
    // A node n lies in a's subtree when its path repeats a's through a's layer; every path has
    // path[0] of 1 like the root's, so the root's width is the widest layer. Example: root
    // children 1 and 2, node 1 with children 3, 4 and 5, gives the root width max(2, 3) = 3; a
    // leaf gets 1.
    std::array<int, kTopologyNodes> perLayer{};
    for (const TopologyNode& n : tree.nodes) {
        if (!n.inTree || n.number == a.number) continue;
        if (!std::equal(a.path.begin(), a.path.begin() + a.layer + 1, n.path.begin())) continue;
        ++perLayer[static_cast<std::size_t>(n.layer)];
    }
    return std::max(1, *std::max_element(perLayer.begin(), perLayer.end()));
}

int childrenWidth(const NodeTree& tree, const TopologyNode& parent) {
    // The sum of the children's widths is the denominator of each child's share in spreadLayers.
    int total = 0;
    for (const int c : parent.children) total += tree.nodes[static_cast<std::size_t>(c)].width;
    return total;
}

// Splits each parent's sector among its children by subtree width, layer by layer; `place` sets a
// child's sector and position from its share and the cursor after it.
template <class Place>
void spreadLayers(NodeTree& tree, Place place) {
    // Layer l-1 is placed before layer l, so every parent's sector is final when its children are
    // split. A layer's nodes lie grouped by parent in building order, so a change of parent
    // restarts the cursor at the new parent's sectorStart.
    for (int l = 1; l < tree.layerCount; ++l) {
        int previousParent = -1;
        double width = 0;
        double cursor = 0;
        int total = 1;
        for (const int k : tree.layers[static_cast<std::size_t>(l)]) {
            TopologyNode& node = tree.nodes[static_cast<std::size_t>(k)];
            if (node.parent != previousParent) {
                const TopologyNode& parent = tree.nodes[static_cast<std::size_t>(node.parent)];
                total = childrenWidth(tree, parent);
                width = parent.sectorEnd - parent.sectorStart;
                cursor = parent.sectorStart;
                previousParent = node.parent;
            }
            // Example: a parent span of -200 (the linear root) with children of widths 3 and 1
            // gives a total of 4 and shares of -150 and -50.
            const double share = width / total * node.width;
            place(node, l, share, cursor);
        }
    }
}

void linearLayout(NodeTree& tree) {
    TopologyNode& root = tree.nodes[0];
    root.x = root.y = 0;
    // The root's sector runs from 100 down to -100, so shares are negative and children stack from
    // y = 100 downward; shares -150 and -50 give sectors 100..-50 (y 25) and -50..-100 (y -75).
    root.sectorStart = 100;
    root.sectorEnd = -100;
    // Layer l sits at x = l * step; with three layers the step is 66.7 and the deepest layer is at
    // 133.3.
    const double step = 200.0 / tree.layerCount;
    spreadLayers(tree, [step](TopologyNode& node, int l, double share, double& cursor) {
        node.sectorStart = cursor;
        node.sectorEnd = cursor + share;
        cursor += share;
        node.x = l * step;
        node.y = (node.sectorStart + node.sectorEnd) / 2;
    });
}

void radialLayout(NodeTree& tree) {
    TopologyNode& root = tree.nodes[0];
    root.x = root.y = 0;
    root.sectorStart = -kPi;
    root.sectorEnd = kPi;
    // With the root alone there is nothing to spread, and the step below would divide by zero.
    if (tree.layerCount < 2) return;
    // The deepest layer lands on radius 90.
    const double step = 100 * 0.9 / (tree.layerCount - 1);
    spreadLayers(tree, [step](TopologyNode& node, int l, double share, double& cursor) {
        // The cursor moves first, so middle is the centre of the child's share; clamping the
        // sector around it keeps a lone child from taking a whole half circle, and its own
        // children are then split within the narrowed sector.
        cursor += share;
        const double middle = cursor - share / 2;
        const double half = std::min(share, kLargestSector) / 2;
        node.sectorStart = middle - half;
        node.sectorEnd = middle + half;
        // The middle angle is negated before cos and sin, mirroring the sector angles across the x
        // axis.
        const double angle = -(node.sectorStart + node.sectorEnd) / 2;
        const double r = l * step;
        node.x = r * std::cos(angle);
        node.y = r * std::sin(angle);
    });
}

void arbitraryLayout(NodeTree& tree, const SystemModel& m) {
    // Nodes outside the tree keep their old coordinates; routers index the router arrays from 0.
    for (TopologyNode& node : tree.nodes) {
        if (!node.inTree) continue;
        const auto k = static_cast<std::size_t>(node.number);
        if (isRouter(node.number)) {
            node.x = m.RouterPosX[k - kExpanderCount];
            node.y = m.RouterPosY[k - kExpanderCount];
        } else {
            node.x = m.ExpanderPosX[k];
            node.y = m.ExpanderPosY[k];
        }
    }
}

bool hasPoint(const NodeTree& tree, int node) {
    // This is meaningful only after DrawnPoints has set point for the current drawing.
    return tree.nodes[static_cast<std::size_t>(node)].point >= 0;
}

bool startsWith(const TopologyNode& j, const TopologyNode& i) {
    // True when j's path matches i's through i's layer, that is when j is i or lies below it.
    return std::equal(i.path.begin(), i.path.begin() + i.layer + 1, j.path.begin());
}

bool codeChecked(int code, const TopologyOptions& o) {
    return (code == 1 && o.perfect) || (code == 2 && o.good) || (code == 3 && o.satisfactory);
}

int mark(int code) {
    return 6 - code;  // 1 -> 5, 2 -> 4, 3 -> 3
}

}  // namespace

TopologyTables CopyTopologyTables(MonitorState& s) {
    TopologyTables t;
    // The worker's tables are copied under its mutex, so a drawing uses one consistent snapshot.
    std::lock_guard lock(s.mutex);
    std::memcpy(t.parents, s.RoutingParents, sizeof t.parents);
    std::memcpy(t.blocks, s.NodeBlocks, sizeof t.blocks);
    std::memcpy(t.blockTime, s.NodeBlockTime, sizeof t.blockTime);
    for (int e = 0; e < kExpanderCount; ++e) t.expanderStatus[e] = s.ExpanderPartitions[e].status;
    // NodeLinkPresent reads bit r of this word as router 16 + r's link flag.
    t.routerLinkWord = s.RouterStatusWords[2];
    return t;
}

NodeTree BuildNodeTree(const std::uint8_t (&parents)[kTopologyNodes]) {
    NodeTree tree;
    for (int n = 0; n < kTopologyNodes; ++n) {
        TopologyNode& node = tree.nodes[static_cast<std::size_t>(n)];
        node.number = n;
        // Nodes that never join the tree keep a path of 0xFF bytes and inTree false.
        node.path.fill(0xFF);
    }
    TopologyNode& root = tree.nodes[0];
    root.inTree = true;
    root.path.fill(0);
    // Each child copies its parent's path and writes its 1-based rank among the parent's children
    // at its own layer, so a shared path prefix marks a subtree.
    root.path[0] = 1;
    tree.layers.push_back({0});
    tree.largestLayer = 1;
    int highest = 0;
    // Layer l gathers unattached nodes whose parent entry is a node of layer l-1; a chain of all
    // 31 other nodes needs every pass. A node whose parent chain never reaches 0 is never
    // attached, the inTree check attaches each node once, and parents[0] is never read.
    for (int l = 1; l < kTopologyNodes; ++l) {
        std::vector<int> layer;
        for (const int e : tree.layers[static_cast<std::size_t>(l - 1)]) {
            TopologyNode& parent = tree.nodes[static_cast<std::size_t>(e)];
            for (int i = 1; i < kTopologyNodes; ++i) {
                TopologyNode& node = tree.nodes[static_cast<std::size_t>(i)];
                if (node.inTree || parents[i] != e) continue;
                parent.children.push_back(i);
                node.inTree = true;
                node.parent = e;
                node.layer = l;
                node.path = parent.path;
                node.path[static_cast<std::size_t>(l)] = static_cast<std::uint8_t>(parent.children.size());
                layer.push_back(i);
            }
        }
        // layers keeps trailing empty layers, but layerCount stops after the last non-empty one.
        if (!layer.empty()) highest = l;
        tree.largestLayer = std::max(tree.largestLayer, static_cast<int>(layer.size()));
        tree.layers.push_back(std::move(layer));
    }
    tree.layerCount = highest + 1;
    // Widths are taken only once every path is final.
    for (TopologyNode& node : tree.nodes) {
        if (node.inTree) node.width = subtreeWidth(tree, node);
    }
    return tree;
}

std::string NodeLabel(int node) {
    char text[16];
    // Router 16 + r is labelled "m" followed by r; expanders show their number.
    if (isRouter(node)) {
        std::snprintf(text, sizeof text, "m%d", node - kExpanderCount);
    } else {
        std::snprintf(text, sizeof text, "%d", node);
    }
    return text;
}

std::vector<std::pair<std::string, int>> NodeFilterItems(const NodeTree& tree) {
    // The -1 of "All" matches the meaning of filterNode in TopologyLines.
    std::vector<std::pair<std::string, int>> items{{"All", -1}};
    for (const TopologyNode& node : tree.nodes) {
        if (node.inTree) items.emplace_back(NodeLabel(node.number), node.number);
    }
    return items;
}

TopologyOptions DecodeTopologyOptions(std::uint32_t w) {
    auto bit = [w](int b) { return ((w >> b) & 1u) != 0; };
    TopologyOptions o;
    o.mainTree = bit(0);
    o.completeGraph = bit(1);
    o.perfect = bit(2);
    o.good = bit(3);
    o.satisfactory = bit(4);
    o.expanders = bit(5);
    o.routers = bit(6);
    o.numbers = bit(7);
    o.textInformation = bit(8);
    // Bits 9-10 hold the layout and the unused value 3 reads as linear. Example: 0x405 sets
    // mainTree and perfect, with layout 2 (arbitrary).
    o.layout = static_cast<int>((w >> 9) & 3u);
    if (o.layout > kLayoutArbitrary) o.layout = kLayoutLinear;
    o.background = bit(11);
    return o;
}

std::uint32_t EncodeTopologyOptions(const TopologyOptions& o) {
    // The array order gives the same bit positions 0-8 as DecodeTopologyOptions, so each flag
    // survives an encode and decode.
    const bool bits[] = {o.mainTree,  o.completeGraph, o.perfect, o.good,           o.satisfactory,
                         o.expanders, o.routers,       o.numbers, o.textInformation};
    std::uint32_t w = 0;
    for (std::size_t b = 0; b < std::size(bits); ++b) w |= static_cast<std::uint32_t>(bits[b]) << b;
    w |= static_cast<std::uint32_t>(o.layout & 3) << 9;
    w |= static_cast<std::uint32_t>(o.background) << 11;
    return w;
}

void ComputeLayout(NodeTree& tree, int layout, const SystemModel& m) {
    if (layout == kLayoutLinear) {
        linearLayout(tree);
    } else if (layout == kLayoutRadial) {
        radialLayout(tree);
    } else {
        arbitraryLayout(tree, m);
    }
}

std::vector<TopologyPoint> DrawnPoints(NodeTree& tree, int layout, const TopologyOptions& o) {
    std::vector<TopologyPoint> points;
    for (TopologyNode& node : tree.nodes) {
        // Every node's point is reset first, so a node left out of this drawing loses its index
        // from the last one.
        node.point = -1;
        if (!node.inTree) continue;
        // Node 0 is an expander, so hiding expanders would otherwise drop the root the linear and
        // radial trees grow from; the arbitrary layout has no such anchor.
        const bool rootAlways = node.number == 0 && layout != kLayoutArbitrary;
        if (!rootAlways && !kindShown(node.number, o)) continue;
        // point is the node's index in the returned vector.
        node.point = static_cast<int>(points.size());
        points.push_back({node.number, node.x, node.y, NodeLabel(node.number)});
    }
    return points;
}

void SetNodePosition(SystemModel& m, int node, double x, double y) {
    const auto k = static_cast<std::size_t>(node);
    if (isRouter(node)) {
        m.RouterPosX[k - kExpanderCount] = x;
        m.RouterPosY[k - kExpanderCount] = y;
    } else {
        m.ExpanderPosX[k] = x;
        m.ExpanderPosY[k] = y;
    }
    setSaved(m, false);
}

void StoreLayout(NodeTree& tree, int layout, SystemModel& m) {
    ComputeLayout(tree, layout, m);
    for (const TopologyNode& node : tree.nodes) {
        if (!node.inTree) continue;
        // A linear x is mapped through g_LevelScale and g_LevelOffset into the arbitrary range,
        // and the root is pinned to 0, 0 because its x of 0 would otherwise become -95. Example: a
        // layer-1 x of 66.7 is stored as -28.3.
        if (layout == kLayoutLinear) {
            const double x = node.number == 0 ? 0 : node.x;
            SetNodePosition(m, node.number, x * g_LevelScale + g_LevelOffset, node.number == 0 ? 0 : node.y);
        } else {
            SetNodePosition(m, node.number, node.number == 0 ? 0 : node.x, node.number == 0 ? 0 : node.y);
        }
    }
    setSaved(m, false);
}

int LinkCode(const TopologyTables& t, int from, int to) {
    // Each node has 8 bytes holding 32 two-bit codes, lowest bits first. Example: to = 6 reads
    // byte 1, bits 4-5.
    const std::uint8_t byte = t.blocks[from][to / 4];
    return (byte >> ((to % 4) * 2)) & 3;
}

int LinkMarkCode(const TopologyTables& t, int i, int j) {
    const int a = LinkCode(t, i, j);
    const int b = LinkCode(t, j, i);
    // A higher code is a worse mark, so the result shows the weaker direction: codes 1 and 3 give
    // 3 (mark 3), and a direction reporting 0 gives 0.
    return a != 0 && b != 0 ? std::max(a, b) : 0;
}

Rgb LinkColour(int code) {
    static constexpr Rgb kColours[] = {{176, 176, 176}, {0, 128, 0}, {224, 208, 16}, {255, 128, 0}};
    // code & 3 keeps the index within the four colours; code 0 is grey.
    return kColours[code & 3];
}

bool NodeLinkPresent(const TopologyTables& t, int node) {
    if (isRouter(node)) return ((t.routerLinkWord >> (node - kExpanderCount)) & 1u) != 0;
    return (t.expanderStatus[node] & kPartitionStatusLinkPresent) != 0;
}

std::vector<TopologyLine> TopologyLines(const NodeTree& tree, const TopologyTables& t,
                                        const TopologyOptions& o, int filterNode) {
    std::vector<TopologyLine> lines;
    if (o.completeGraph) {
        // Each unordered pair is visited once (j < i); a line needs both ends drawn, a non-zero
        // code with its option checked, and, under a filter, an end at filterNode.
        for (int i = 0; i < kTopologyNodes; ++i) {
            for (int j = 0; j < i; ++j) {
                if (!hasPoint(tree, i) || !hasPoint(tree, j)) continue;
                const int c = LinkMarkCode(t, i, j);
                if (c == 0 || !codeChecked(c, o)) continue;
                if (filterNode >= 0 && filterNode != i && filterNode != j) continue;
                lines.push_back({i, j, c, false});
            }
        }
    }
    if (o.mainTree) {
        // A node of layer l+1 whose path starts with that of a node of layer l is that node's
        // child, so only parent-child edges become tree lines, and only when the child reports its
        // link present. Their code may be 0 (grey), and the node filter does not apply to them.
        for (int l = 0; l + 1 < tree.layerCount; ++l) {
            for (const int i : tree.layers[static_cast<std::size_t>(l)]) {
                if (!hasPoint(tree, i)) continue;
                for (const int j : tree.layers[static_cast<std::size_t>(l + 1)]) {
                    if (!hasPoint(tree, j) || !kindShown(j, o)) continue;
                    const TopologyNode& nj = tree.nodes[static_cast<std::size_t>(j)];
                    if (!startsWith(nj, tree.nodes[static_cast<std::size_t>(i)]) || !NodeLinkPresent(t, j))
                        continue;
                    lines.push_back({i, j, LinkMarkCode(t, i, j), true});
                }
            }
        }
    }
    return lines;
}

std::array<int, 4> ShortenLine(double x1, double y1, double x2, double y2) {
    double a;
    // A vertical line has no slope, so its angle is set to plus or minus a right angle by
    // direction.
    if (x1 == x2) {
        a = y2 > y1 ? 1.570796 : -1.570796;
    } else {
        // atan gives -π/2..π/2, so only the absolute cos and sin are used below and the signs come
        // from the ends.
        a = std::atan((y2 - y1) / (x2 - x1));
    }
    const double dx = kShorten * std::fabs(std::cos(a));
    const double dy = kShorten * std::fabs(std::sin(a));
    // An end moves toward the other one; along an axis where both ends agree it stays.
    const double sx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
    const double sy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
    // Example: (0, 0) to (30, 40) has angle atan(4/3), dx 6 and dy 8, giving (6, 8, 24, 32); the
    // casts truncate toward zero.
    return {static_cast<int>(x1 + sx * dx), static_cast<int>(y1 + sy * dy), static_cast<int>(x2 - sx * dx),
            static_cast<int>(y2 - sy * dy)};
}

std::string TreeLineText(const TopologyTables& t, int i, int j, const std::string& age) {
    const int ij = LinkCode(t, i, j);
    const int ji = LinkCode(t, j, i);
    std::string marks;
    // Both directions missing give a single "?"; otherwise each side is its mark or "?". Example:
    // ij 1 and ji 0 give "5/? (age)".
    if (ij == 0 && ji == 0) {
        marks = "?";
    } else {
        marks = ij == 0 ? "?/" : std::to_string(mark(ij)) + "/";
        marks += ji == 0 ? "?" : std::to_string(mark(ji));
    }
    return marks + " (" + age + ")";
}

int HitNode(const std::vector<PixelPoint>& points, int x, int y) {
    int hit = -1;
    for (const PixelPoint& p : points) {
        const long dx = p.x - x;
        const long dy = p.y - y;
        // Distances are compared squared in long, so a hit is strictly under 15 pixels. Among
        // several hits the highest node number wins whatever their order; -1 when nothing is hit.
        if (dx * dx + dy * dy < 225 && p.node > hit) hit = p.node;
    }
    return hit;
}

}  // namespace vessari
