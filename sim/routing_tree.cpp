// Building the simulated routing tree.
#include "sim/routing_tree.h"

#include <vector>

namespace vessari::sim {
namespace {

// Guess: a node relays for at most three others, and the nodes join in ascending number, each under the
// first node of the tree with room left; this gives a small network more than one layer.
constexpr int kChildrenPerNode = 3;

bool isParent(const RoutingTree& t, int parent, int child) {
    return child != 0 && t.parents[child] == parent;
}

// Two hops up, -1 for the CN and its children.
int grandparent(const RoutingTree& t, int n) {
    return n != 0 && t.parents[n] != 0 ? t.parents[t.parents[n]] : -1;
}

// Guess: a node hears its parent and children perfectly, its siblings well and the nodes two hops up or
// down satisfactorily, and no other node.
std::uint8_t linkCode(const RoutingTree& t, int a, int b) {
    if (isParent(t, a, b) || isParent(t, b, a)) return kLinkPerfect;
    if (a != 0 && b != 0 && t.parents[a] == t.parents[b]) return kLinkGood;
    if (grandparent(t, a) == b || grandparent(t, b) == a) return kLinkSatisfactory;
    return 0;
}

}  // namespace

RoutingTree BuildRoutingTree(std::uint32_t heard) {
    RoutingTree t;
    t.parents.fill(kNoRoutingParent);
    t.parents[0] = 0;
    std::vector<int> order{0};
    for (int n = 1; n < kRoutingNodes; ++n) {
        if (heard >> n & 1u) {
            t.parents[n] = static_cast<std::uint8_t>(order[(order.size() - 1) / kChildrenPerNode]);
            order.push_back(n);
        }
    }
    for (const int a : order) {
        for (const int b : order) {
            if (a == b) continue;
            t.blocks[a][b / 4] |= static_cast<std::uint8_t>(linkCode(t, a, b) << (b % 4) * 2);
        }
    }
    return t;
}

}  // namespace vessari::sim
