// The network topology window's data: the routing tree built from the parent table, its linear, radial and
// arbitrary layouts, the link marks of both directions and the lines drawn over the nodes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/model/monitor_state.h"
#include "core/model/system_model.h"
#include "monitor/status_view.h"

namespace vessari {

constexpr int kTopologyNodes = 32;  // 0-15 expanders (0 the central node), 16-31 routers
constexpr std::uint8_t kNoParent = 0xFF;

// Convert an x of the linear layout (-5..195) into the arbitrary layout's range (-100..100).
extern const int g_LevelScale;
extern const int g_LevelOffset;

// The window's own copies of the worker's tables and the link flags the tree lines need.
struct TopologyTables {
    std::uint8_t parents[kTopologyNodes] = {};
    std::uint8_t blocks[kTopologyNodes][8] = {};
    std::uint32_t blockTime[kTopologyNodes] = {};
    std::uint8_t expanderStatus[kExpanderCount] = {};
    std::uint16_t routerLinkWord = 0;
};
TopologyTables CopyTopologyTables(MonitorState& s);

struct TopologyNode {
    bool inTree = false;
    int number = 0;
    int parent = -1;
    std::vector<int> children;
    int layer = 0;
    std::array<std::uint8_t, kTopologyNodes> path{};
    int width = 1;
    int point = -1;  // index in the drawing's node series, -1 not drawn
    double x = 0;
    double y = 0;
    double sectorStart = 0;
    double sectorEnd = 0;
};

struct NodeTree {
    std::array<TopologyNode, kTopologyNodes> nodes;
    std::vector<std::vector<int>> layers;  // node numbers per layer in building order
    int layerCount = 0;
    int largestLayer = 0;
};
NodeTree BuildNodeTree(const std::uint8_t (&parents)[kTopologyNodes]);

// Items of the complete graph's node filter: "All" (-1), then the nodes in the tree.
std::vector<std::pair<std::string, int>> NodeFilterItems(const NodeTree& tree);

// The persisted option word.
struct TopologyOptions {
    bool mainTree = true;
    bool completeGraph = false;
    bool perfect = true;
    bool good = false;
    bool satisfactory = false;
    bool expanders = true;
    bool routers = true;
    bool numbers = true;
    bool textInformation = false;
    int layout = 0;  // 0 linear, 1 radial, 2 arbitrary
    bool background = false;
};
constexpr std::uint32_t kDefaultTopologyOptions = 229;
TopologyOptions DecodeTopologyOptions(std::uint32_t word);
std::uint32_t EncodeTopologyOptions(const TopologyOptions& o);

enum TopologyLayout : int { kLayoutLinear = 0, kLayoutRadial = 1, kLayoutArbitrary = 2 };

// Positions every node of the tree by the layout (arbitrary: from the model).
void ComputeLayout(NodeTree& tree, int layout, const SystemModel& m);

struct TopologyPoint {
    int node = 0;
    double x = 0;
    double y = 0;
    std::string label;
};
// The node series of a drawing; sets each node's point index. The central node is always drawn in the
// linear and radial layouts.
std::vector<TopologyPoint> DrawnPoints(NodeTree& tree, int layout, const TopologyOptions& o);
std::string NodeLabel(int node);

// "Dispose the nodes linearly/radially": every node of the tree gets its position in the model; `Saved`
// is cleared.
void StoreLayout(NodeTree& tree, int layout, SystemModel& m);
void SetNodePosition(SystemModel& m, int node, double x, double y);

// Link codes: 0 none, 1 mark 5, 2 mark 4, 3 mark 3.
int LinkCode(const TopologyTables& t, int from, int to);
// Both directions: the worse code when both report one, else 0.
int LinkMarkCode(const TopologyTables& t, int i, int j);
Rgb LinkColour(int code);
bool NodeLinkPresent(const TopologyTables& t, int node);

struct TopologyLine {
    int from = 0;
    int to = 0;
    int code = 0;
    bool tree = false;
    bool operator==(const TopologyLine&) const = default;
};
// Complete graph then main tree, over nodes that have a point in the current drawing. `filterNode` -1 is
// "All".
std::vector<TopologyLine> TopologyLines(const NodeTree& tree, const TopologyTables& t,
                                        const TopologyOptions& o, int filterNode);

// A line between two pixel points shortened by 10 pixels at each end, truncated to whole pixels.
std::array<int, 4> ShortenLine(double x1, double y1, double x2, double y2);

// "Text. information" of a tree line from I to J; `age` is the formatted age of J's last link block.
std::string TreeLineText(const TopologyTables& t, int i, int j, const std::string& age);

// The node under a click: the last node whose point lies within 15 pixels.
struct PixelPoint {
    int node = 0;
    int x = 0;
    int y = 0;
};
int HitNode(const std::vector<PixelPoint>& points, int x, int y);

}  // namespace vessari
