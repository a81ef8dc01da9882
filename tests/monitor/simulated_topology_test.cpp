// The topology of a simulated dynamic-routing network as the monitoring worker reads it through a pty: the
// CN's parent table and link block, and the other nodes' link blocks from the radio answer buffer.
#include <gtest/gtest.h>

#include "monitor/network_topology.h"
#include "sim/sim_network.h"
#include "tests/monitor/monitor_fixture.h"

namespace vessari::test {
namespace {

constexpr int kRouter = 2;
constexpr int kRouterNode = kExpanderCount + kRouter;

class SimulatedTopology : public MonitorTest {
protected:
    SimulatedTopology() {
        device().withState([](sim::ExpanderState& s) { s.setIdentity(sim::kNodeIdentity); });
        network = std::make_unique<sim::SimNetwork>(device(), sim::Routing::Dynamic, kMonitoredSystem);
        for (int n : {1, 3, 4, 6}) EXPECT_TRUE(network->addExpander(n));
        EXPECT_TRUE(network->addRouter(kRouter));
        MonitorInputs in = inputs;
        in.DynamicRouting = true;
        in.ExpanderPresent = 1 << 0 | 1 << 1 | 1 << 3 | 1 << 4 | 1 << 6;
        in.RouterPresent = 1 << kRouter;
        setInputs(in);
    }
    TopologyTables tables() { return CopyTopologyTables(monitor); }
    // The nodes of the tree built from the worker's parent table, in layer order.
    std::vector<int> treeNodes() {
        const NodeTree tree = BuildNodeTree(tables().parents);
        std::vector<int> nodes;
        for (const auto& layer : tree.layers) nodes.insert(nodes.end(), layer.begin(), layer.end());
        return nodes;
    }

    std::unique_ptr<sim::SimNetwork> network;
};

TEST_F(SimulatedTopology, TheCnsParentTableGivesATreeOfEveryHeardNode) {
    worker.PollStep();  // login
    worker.PollStep();
    const NodeTree tree = BuildNodeTree(tables().parents);
    std::vector<int> nodes = treeNodes();
    std::sort(nodes.begin(), nodes.end());
    EXPECT_EQ(nodes, (std::vector<int>{0, 1, 3, 4, 6, kRouterNode}));
    EXPECT_GE(tree.layerCount, 3) << "five nodes under the CN sit in more than one layer";
    // The CN's own link block marks its links to its children in the tree.
    const TopologyTables t = tables();
    for (int child : tree.nodes[0].children) EXPECT_NE(LinkCode(t, 0, child), 0) << child;

    network->setHeard(4, false);
    worker.PollStep();
    nodes = treeNodes();
    EXPECT_EQ(std::count(nodes.begin(), nodes.end(), 4), 0) << "a node the CN no longer hears";
    EXPECT_EQ(nodes.size(), 5u);
}

TEST_F(SimulatedTopology, LinkBlocksOfSendingNodesGiveEveryTreeLineAMark) {
    for (int n : {1, 3, 4, 6, kRouterNode})
        network->withNode(n, [](sim::ExpanderState& s) { s.levelsSending = true; });
    worker.PollStep();
    // Each node's level packets come in turn, one a second; the link block is the last of an expander's.
    for (int step = 0; step < 60; ++step) {
        clock.advance(sim::kLevelsPacketMs);
        worker.PollStep();
    }
    const TopologyTables t = tables();
    const NodeTree tree = BuildNodeTree(t.parents);
    for (int n : {1, 3, 4, 6, kRouterNode}) {
        ASSERT_TRUE(tree.nodes[n].inTree) << n;
        EXPECT_NE(LinkMarkCode(t, n, tree.nodes[n].parent), 0) << "both ends report the link of " << n;
    }
    EXPECT_EQ(monitor.LevelsSendingMask.load() >> kRouterNode & 1u, 1u);
}

}  // namespace
}  // namespace vessari::test
