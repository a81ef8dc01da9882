// The vessari-sim options: what they set up, and the combinations that are refused.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/model/system_model.h"
#include "platform/program_dir.h"
#include "sim/demo_activity.h"
#include "sim/sim_options.h"
#include "tests/support/temp_dir.h"

namespace vessari::sim {
namespace {

using Args = std::vector<std::string>;

TEST(SimOptions, ANetworkOfNodesAndRouters) {
    const auto o = parseSimOptions(Args{"--routing", "static", "--node", "5:1.3.0.1.2", "--node",
                                        "9:3.3.3.3.3", "--system-code", "5A3C"});
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->routing, Routing::Static);
    ASSERT_EQ(o->nodes.size(), 2u);
    EXPECT_EQ(o->nodes[0].number, 5);
    EXPECT_EQ(o->nodes[0].address, 0x1C6);
    EXPECT_EQ(o->nodes[1].address, 0x3FF);
    EXPECT_EQ(o->systemCode, 0x5A3C);

    const auto d =
        parseSimOptions(Args{"--routing", "dynamic", "--node", "15", "--router", "0", "--router", "15"});
    ASSERT_TRUE(d.has_value());
    EXPECT_FALSE(d->nodes.at(0).address.has_value());
    EXPECT_EQ(d->routers, (std::vector<int>{0, 15}));
    // without --routing nothing of a network
    EXPECT_FALSE(parseSimOptions(Args{"--number", "3"})->routing.has_value());
}

TEST(SimOptions, TheCnOfANetworkIsAnExpanderWithTheNodesIdentityUnlessTold) {
    ExpanderState plain, cn, told;
    applySimOptions(*parseSimOptions(Args{}), plain);
    applySimOptions(*parseSimOptions(Args{"--routing", "dynamic"}), cn);
    applySimOptions(*parseSimOptions(Args{"--routing", "dynamic", "--identity", "18"}), told);
    EXPECT_EQ(plain.identity(), 0x00);
    EXPECT_EQ(cn.identity(), kNodeIdentity);
    EXPECT_EQ(told.identity(), 0x18);
}

// --demo belongs to the build's demonstration system: its code unless another is asked for; without
// either the expander keeps the cleared code.
TEST(SimOptions, TheDemonstrationTakesTheDemonstrationSystemsCodeUnlessTold) {
    ExpanderState plain, demo, told;
    applySimOptions(*parseSimOptions(Args{}), plain);
    applySimOptions(*parseSimOptions(Args{"--demo"}), demo);
    applySimOptions(*parseSimOptions(Args{"--demo", "--system-code", "12AB"}), told);
    EXPECT_EQ(plain.systemCode(), 0xFF00);
    EXPECT_EQ(demo.systemCode(), kDemoSystemCode);
    EXPECT_EQ(told.systemCode(), 0x12AB);
    EXPECT_EQ(SystemCodeOf(*parseSimOptions(Args{"--routing", "dynamic", "--demo"})), kDemoSystemCode);
    EXPECT_NE(SimUsage().find("5A3C"), std::string::npos);
}

// --system-file belongs the expander to a system Talvoro saved: the demonstration system as the build
// wrote it, and a bare model (bytes 76 and 77 the code's low and high byte); a file that is not one is
// refused.
TEST(SimOptions, TheSystemCodeComesFromASystemFile) {
    const std::string demo = (executableDirectory() / "DemoSystem.sts").string();
    EXPECT_EQ(SystemCodeOfFile(demo), kDemoSystemCode);

    test::TempDir dir;
    const std::string bare = (dir.path() / "bare.sts").string();
    std::vector<char> model(sizeof(SystemModel), 0);
    model[76] = static_cast<char>(0xAB);
    model[77] = 0x12;
    std::ofstream(bare, std::ios::binary).write(model.data(), static_cast<std::streamsize>(model.size()));
    const auto o = parseSimOptions(Args{"--system-file", bare});
    ASSERT_TRUE(o.has_value());
    ExpanderState s;
    applySimOptions(*o, s);
    EXPECT_EQ(s.systemCode(), 0x12AB);

    const std::string damaged = (dir.path() / "damaged.sts").string();
    std::ofstream(damaged, std::ios::binary) << "sts\x01";
    for (const auto& path : {damaged, (dir.path() / "missing.sts").string()})
        EXPECT_FALSE(parseSimOptions(Args{"--system-file", path}).has_value()) << path;
}

TEST(SimOptions, FaultsByNameWithCountAndStart) {
    const auto o = parseSimOptions(
        Args{"--fault", "silence", "--fault", "broken-checksum:3", "--fault", "busy:1:2", "--fault", "slow"});
    ASSERT_TRUE(o.has_value());
    ASSERT_EQ(o->faults.size(), 4u);
    EXPECT_EQ(o->faults[0].fault, Fault::Silence);
    EXPECT_EQ(o->faults[0].count, FaultPlan::kAlways);
    EXPECT_EQ(o->faults[1].fault, Fault::BrokenChecksum);
    EXPECT_EQ(o->faults[1].count, 3);
    EXPECT_EQ(o->faults[1].after, 0);
    EXPECT_EQ(o->faults[2].fault, Fault::Busy);
    EXPECT_EQ(o->faults[2].after, 2);
    EXPECT_EQ(o->faults[3].fault, Fault::SlowAnswer);
    // --help names every fault
    const std::string usage = SimUsage();
    for (const auto& entry : FaultNames()) EXPECT_NE(usage.find(entry.name), std::string::npos) << entry.name;
}

TEST(SimOptions, AnOfferedDeviceAnswersTheSearch) {
    ExpanderState s;
    applySimOptions(*parseSimOptions(Args{"--offer-device", "3:2:0A0B0C0D"}), s);
    ASSERT_TRUE(s.offeredDevice.has_value());
    EXPECT_EQ(s.offeredDevice->type, 3);
    EXPECT_EQ(s.offeredDevice->subtype, 2);
    EXPECT_EQ(s.offeredDevice->identifier, (std::array<std::uint8_t, 4>{0x0A, 0x0B, 0x0C, 0x0D}));
    EXPECT_TRUE(s.offeredDevice->longRange);
    const auto shortRange = parseSimOptions(Args{"--offer-device", "14:0:FFFFFFFF:short-range"});
    ASSERT_TRUE(shortRange.has_value());
    EXPECT_FALSE(shortRange->offeredDevice->longRange);
    EXPECT_NE(SimUsage().find("--offer-device"), std::string::npos);
}

TEST(SimOptions, KeyBlocksOnTheWiredExpanderAndOnNodes) {
    const auto o = parseSimOptions(
        Args{"--routing", "static", "--node", "3:1.2.0.0.0", "--key-block", "0:5", "--key-block", "3:63"});
    ASSERT_TRUE(o.has_value());
    ExpanderState wired;
    applySimOptions(*o, wired);
    ASSERT_TRUE(wired.keys.block.has_value());
    EXPECT_EQ(wired.keys.block->slot, 5);
    EXPECT_TRUE(wired.keys.block->keyHeld);

    ExpanderSim cn(systemClock());
    SimNetwork network(cn, Routing::Static, 0x1234);
    ASSERT_TRUE(buildNetwork(*o, network));
    network.withNode(3, [](ExpanderState& s) {
        ASSERT_TRUE(s.keys.block.has_value());
        EXPECT_EQ(s.keys.block->slot, 63);
    });
    // A standalone expander numbered 5 holds a block of its own.
    ExpanderState five;
    applySimOptions(*parseSimOptions(Args{"--number", "5", "--key-block", "5:2"}), five);
    EXPECT_TRUE(five.keys.block.has_value());
    EXPECT_NE(SimUsage().find("--key-block"), std::string::npos);
}

TEST(SimOptions, RefusedCombinations) {
    const std::vector<Args> cases = {
        {"--access-code", "12x4"},
        {"--node", "5"},                                    // no network
        {"--routing", "static", "--node", "5"},             // static routing needs the address
        {"--routing", "dynamic", "--node", "5:1.0.0.0.0"},  // dynamic routing takes none
        {"--routing", "static", "--node", "5:1.0.0.0.4"},   // digits are 0-3
        {"--routing", "static", "--node", "5:1.0.0.0"},     // five digits
        {"--routing", "static", "--node", "5:1.0.0.0.0.1"},
        {"--routing", "static", "--node", "0:1.0.0.0.0"},  // 0 is the CN
        {"--routing", "dynamic", "--node", "16"},
        {"--routing", "static", "--router", "1"},  // routers need dynamic routing
        {"--routing", "dynamic", "--router", "16"},
        {"--routing", "dynamic", "--number", "3"},  // the CN is number 0
        {"--routing", "mesh"},
        {"--routing"},
        {"--voice", "tovn", "--routing", "dynamic"},  // a voice device is no expander
        {"--voice", "calvine-r", "--system-code", "1234"},
        {"--voice", "radio"},
        {"--voice-version", "1.05"},  // only with --voice
        {"--voice", "tovn", "--voice-version", "1"},
        {"--voice", "tovn", "--voice-version", "1.256"},
        {"--voice", "tovn", "--fault", "busy"},  // not a voice device's fault
        {"--fault", "loud"},
        {"--fault", "silence:0"},
        {"--fault", "silence:x"},
        {"--fault", "silence:1:"},
        {"--fault", "busy:1:2:3"},
        {"--offer-device", "0:0:00000001"},  // types are 1-31
        {"--offer-device", "3:8:00000001"},
        {"--offer-device", "3:0:0001"},  // eight digits
        {"--offer-device", "3:0:00000001:long"},
        {"--offer-device", "3:0"},
        {"--key-block", "4:5"},  // no expander 4
        {"--key-block", "0:0"},  // slots are 1-63
        {"--key-block", "0:64"},
        {"--key-block", "0"},
        {"--voice", "tovn", "--key-block", "0:5"},
    };
    for (const auto& args : cases) {
        std::string text;
        for (const auto& a : args) text += a + " ";
        EXPECT_FALSE(parseSimOptions(args).has_value()) << text;
    }
}

TEST(SimOptions, AVoiceDeviceOfEitherKind) {
    VoiceDeviceState calvine, tovn, told;
    applyVoiceOptions(*parseSimOptions(Args{"--voice", "calvine-r"}), calvine);
    applyVoiceOptions(*parseSimOptions(Args{"--voice", "tovn"}), tovn);
    applyVoiceOptions(*parseSimOptions(Args{"--voice", "tovn", "--voice-version", "2.13"}), told);
    EXPECT_EQ(calvine.kind, VoiceKind::CalvineR);
    EXPECT_EQ(tovn.kind, VoiceKind::Tovn);
    EXPECT_EQ(std::pair(tovn.major, tovn.minor), std::pair(1, 5));
    EXPECT_EQ(std::pair(told.major, told.minor), std::pair(2, 13));
}

}  // namespace
}  // namespace vessari::sim

namespace vessari::sim {
namespace {

TEST(SimOptions, RssiLevelsAndSeed) {
    const auto o = parseSimOptions(Args{"--rssi", "8:45", "--rssi", "1:20", "--rssi-seed", "99"});
    ASSERT_TRUE(o.has_value());
    ExpanderState s;
    applySimOptions(*o, s);
    EXPECT_EQ(s.rssi.next(8), 45);
    EXPECT_EQ(s.rssi.next(1), 20);
    RssiRegister seeded;
    seeded.seed(99);
    EXPECT_EQ(s.rssi.next(3), seeded.next(3));
    const auto lost = parseSimOptions(Args{"--fault", "lost-session:1:20"});
    ASSERT_TRUE(lost.has_value());
    EXPECT_EQ(lost->faults.at(0).fault, Fault::LostSession);
    EXPECT_EQ(lost->faults.at(0).after, 20);
    for (const Args& bad : {Args{"--rssi", "8"}, Args{"--rssi", "8:256"}, Args{"--rssi-seed", "x"}})
        EXPECT_FALSE(parseSimOptions(bad).has_value());
}

}  // namespace
}  // namespace vessari::sim
