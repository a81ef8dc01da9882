// The routing tree a simulated CN of dynamic routing reports: each node's parent and its link block.
#pragma once

#include <array>
#include <cstdint>

namespace vessari::sim {

constexpr int kRoutingNodes = 32;  // 0 the CN, 1-15 expanders, 16-31 routers
constexpr std::uint8_t kNoRoutingParent = 0xFF;
// Link codes of a link block: 2 bits per node.
constexpr std::uint8_t kLinkPerfect = 1;
constexpr std::uint8_t kLinkGood = 2;
constexpr std::uint8_t kLinkSatisfactory = 3;

struct RoutingTree {
    // The parent of every node; the CN is its own parent, nodes outside the tree have none.
    std::array<std::uint8_t, kRoutingNodes> parents{};
    // Node n's code of its link to node m in byte m / 4, bits (m % 4) x 2 and up.
    std::array<std::array<std::uint8_t, 8>, kRoutingNodes> blocks{};
};

// The tree over the CN and the nodes of `heard` (bit n: node n is in the network and heard).
RoutingTree BuildRoutingTree(std::uint32_t heard);

}  // namespace vessari::sim
