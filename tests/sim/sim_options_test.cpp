// The vessari-sim options: what they set up, and the combinations that are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/files/sts_archive.h"
#include "core/model/access_code.h"
#include "core/model/system_model.h"
#include "platform/program_dir.h"
#include "sim/demo_activity.h"
#include "sim/sim_options.h"
#include "tests/sim/session_frames.h"
#include "tests/support/fifo_trap.h"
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

    // In dynamic routing a node is a bare number with no address. Routers 0 and 15, the two ends
    // of their range, are kept in the order given.
    const auto d =
        parseSimOptions(Args{"--routing", "dynamic", "--node", "15", "--router", "0", "--router", "15"});
    ASSERT_TRUE(d.has_value());
    EXPECT_FALSE(d->nodes.at(0).address.has_value());
    EXPECT_EQ(d->routers, (std::vector<int>{0, 15}));
    // without --routing nothing of a network
    EXPECT_FALSE(parseSimOptions(Args{"--number", "3"})->routing.has_value());
}

// No options leave identity 0. Dynamic routing makes the line's expander the central node with
// kNodeIdentity, and --identity is hexadecimal, so 18 gives 0x18.
TEST(SimOptions, TheCnOfANetworkIsAnExpanderWithTheNodesIdentityUnlessTold) {
    ExpanderState plain, cn, told;
    applySimOptions(*parseSimOptions(Args{}), plain);
    applySimOptions(*parseSimOptions(Args{"--routing", "dynamic"}), cn);
    applySimOptions(*parseSimOptions(Args{"--routing", "dynamic", "--identity", "18"}), told);
    EXPECT_EQ(plain.identity(), 0x00);
    EXPECT_EQ(cn.identity(), kNodeIdentity);
    EXPECT_EQ(told.identity(), 0x18);
}

// A file of the test's own: `bytes` as they are.
std::string writeFile(const std::filesystem::path& path, const std::vector<char>& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is returned for the parser to open.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// A bare model of the whole size with the system code 12AB (byte 76 the low byte, 77 the high one).
std::string bareModel(const std::filesystem::path& path) {
    // The buffer is zero-filled and exactly sizeof(SystemModel) bytes long, the 492120 the
    // refusals quote; one byte fewer is refused.
    std::vector<char> model(sizeof(SystemModel), 0);
    model[76] = static_cast<char>(0xAB);
    model[77] = 0x12;
    return writeFile(path, model);
}

// --demo belongs to the build's demonstration system: its code unless a system file names another;
// without either the expander keeps the cleared code.
TEST(SimOptions, TheDemonstrationTakesTheDemonstrationSystemsCodeUnlessASystemFileNamesAnother) {
    test::TempDir dir;
    const std::string bare = bareModel(dir.path() / "bare.sts");
    // plain gets no code option, demo gets only --demo, and told gets --demo plus a bare model's
    // file, whose code outranks the demonstration's.
    ExpanderState plain, demo, told;
    applySimOptions(*parseSimOptions(Args{}), plain);
    applySimOptions(*parseSimOptions(Args{"--demo"}), demo);
    applySimOptions(*parseSimOptions(Args{"--demo", "--system-file", bare}), told);
    // 0xFF00 is what the expander keeps when no option sets a system code.
    EXPECT_EQ(plain.systemCode(), 0xFF00);
    EXPECT_EQ(demo.systemCode(), kDemoSystemCode);
    EXPECT_EQ(told.systemCode(), 0x12AB);
    // SystemCodeOf reports the code --demo picks inside a network too. The usage must name 5A3C,
    // the code the refusal message gives for the demonstration.
    EXPECT_EQ(SystemCodeOf(*parseSimOptions(Args{"--routing", "dynamic", "--demo"})), kDemoSystemCode);
    EXPECT_NE(SimUsage().find("5A3C"), std::string::npos);
}

// --system-file belongs the expander to a system Talvoro saved: the demonstration system as the build
// wrote it, a container with less than a whole model (Talvoro opens it with a warning), and a bare model.
TEST(SimOptions, TheSystemCodeComesFromASystemFile) {
    // The demonstration file is looked for beside the running executable.
    const std::string demo = (executableDirectory() / "DemoSystem.sts").string();
    EXPECT_EQ(SystemCodeOfFile(demo), kDemoSystemCode);

    test::TempDir dir;
    // The bare model goes through parse and apply, so the code travels from the file into the
    // state.
    const auto o = parseSimOptions(Args{"--system-file", bareModel(dir.path() / "bare.sts")});
    ASSERT_TRUE(o.has_value());
    ExpanderState s;
    applySimOptions(*o, s);
    EXPECT_EQ(s.systemCode(), 0x12AB);

    // "sts", mode 1, 78 bytes announced, the Adler-32 of the stream, then the stream of 76 zeros, 0x34, 0x56.
    std::vector<std::uint8_t> head(78, 0);
    head[76] = 0x56;
    head[77] = 0x34;
    // Store wraps the 78 bytes in a container. The check pins its first eight bytes: the magic
    // sts, mode 1, and the length 78 as four little-endian bytes.
    const auto container = StsArchive::Store(head, "");
    ASSERT_EQ(std::vector<std::uint8_t>(container.begin(), container.begin() + 8),
              (std::vector<std::uint8_t>{'s', 't', 's', 1, 78, 0, 0, 0}));
    const std::string shortContainer =
        writeFile(dir.path() / "short.sts", std::vector<char>(container.begin(), container.end()));
    // 78 bytes fall short of a whole model but still reach offsets 76 and 77, read low byte first:
    // 0x56, 0x34 gives 0x3456.
    EXPECT_EQ(SystemCodeOfFile(shortContainer), 0x3456);
}

// The access code is four hexadecimal digits, packed two to a byte as the login sends them; 4725 unless
// given.
TEST(SimOptions, TheAccessCodeIsFourHexadecimalDigits) {
    // Each case parses one argument set and compares accessCode with makeAccessCode of the
    // expected 16-bit value. Lowercase digits and the extremes 0000 and FFFF are taken.
    const struct {
        Args args;
        std::uint16_t code;
    } cases[] = {
        {{}, 0x4725},
        {{"--access-code", "1234"}, 0x1234},
        {{"--access-code", "12AB"}, 0x12AB},
        {{"--access-code", "abcd"}, 0xABCD},
        {{"--access-code", "0000"}, 0x0000},
        {{"--access-code", "FFFF"}, 0xFFFF},
    };
    for (const auto& c : cases) {
        // The trace names the code under test, or (none) for the default, so a failure shows its
        // case.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[1]);
        const auto o = parseSimOptions(c.args);
        ASSERT_TRUE(o.has_value());
        ExpanderState s;
        applySimOptions(*o, s);
        EXPECT_EQ(s.accessCode, makeAccessCode(c.code));
    }
}

// Faults are NAME[:COUNT[:AFTER]]. With no COUNT the fault lasts (kAlways) and AFTER defaults to
// 0, so busy:1:2 lets two answers pass before its one.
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
    // The option name slow stands for Fault::SlowAnswer.
    EXPECT_EQ(o->faults[3].fault, Fault::SlowAnswer);
    // --help names every fault
    const std::string usage = SimUsage();
    // Walking FaultNames keeps the help in step with the fault table: a name the usage leaves out
    // fails here.
    for (const auto& entry : FaultNames()) EXPECT_NE(usage.find(entry.name), std::string::npos) << entry.name;
}

// A slow answer comes as late as asked, 200 ms when not told; the count and start work as for any fault.
TEST(SimOptions, ASlowAnswerComesAsLateAsAsked) {
    // slow@MS sets the lateness before COUNT and AFTER. So slow@1:2 means 1 ms for two answers,
    // and slow@60000 is the top of the allowed range.
    const struct {
        const char* fault;
        std::uint32_t delayMs;
        int count;
        int after;
    } cases[] = {
        {"slow", 200, FaultPlan::kAlways, 0},     {"slow:1:1", 200, 1, 1},
        {"slow@350", 350, FaultPlan::kAlways, 0}, {"slow@1:2", 1, 2, 0},
        {"slow@60000:1:1", 60000, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const auto o = parseSimOptions(Args{"--fault", c.fault});
        ASSERT_TRUE(o.has_value());
        ASSERT_EQ(o->faults.size(), 1u);
        EXPECT_EQ(o->faults[0].count, c.count);
        EXPECT_EQ(o->faults[0].after, c.after);
        // Each case gets a fresh device, so the fault's counting starts again from the first
        // answer.
        ExpanderSim device(systemClock());
        applyFaultOptions(*o, device);
        // The answers it is asked for are late by the lateness; those before and after them are not.
        std::vector<std::uint32_t> delays;
        // Four polls in a row; each must give at least one output, and the first output's delayMs
        // is kept.
        for (int k = 0; k < 4; ++k) delays.push_back(device.receive(test::kPollFrame).at(0).delayMs);
        for (int k = 0; k < 4; ++k) {
            // An answer is slow when its index is at least AFTER and, unless the fault lasts,
            // below AFTER + COUNT. For example, slow:1:1 gives delays 0, 200, 0, 0.
            const bool slow = k >= c.after && (c.count == FaultPlan::kAlways || k < c.after + c.count);
            EXPECT_EQ(delays[static_cast<std::size_t>(k)], slow ? c.delayMs : 0u) << k;
        }
    }
    EXPECT_NE(SimUsage().find("200 ms late, or MS ms with slow@MS"), std::string::npos);
}

// A queued expander takes each request in its turn and answers it as long after as asked, 150 ms when not
// told; the count and start work as for any fault.
TEST(SimOptions, AQueuedExpanderAnswersEachRequestInItsTurn) {
    // queued@MS sets how long after its turn a queued answer comes. The default is 150 ms, and
    // COUNT and AFTER follow as for slow.
    const struct {
        const char* fault;
        std::uint32_t lateMs;
        int count;
        int after;
    } cases[] = {
        {"queued", 150, FaultPlan::kAlways, 0},
        {"queued@800", 800, FaultPlan::kAlways, 0},
        {"queued@100:2:1", 100, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const auto o = parseSimOptions(Args{"--fault", c.fault});
        ASSERT_TRUE(o.has_value());
        ASSERT_EQ(o->faults.size(), 1u);
        ExpanderSim device(systemClock());
        applyFaultOptions(*o, device);
        for (int k = 0; k < 4; ++k) {
            const auto out = device.receive(test::kPollFrame).at(0);
            // This is the same window as for slow: queued@100:2:1 queues answers 1 and 2 and
            // leaves 0 and 3 untouched.
            const bool queued = k >= c.after && (c.count == FaultPlan::kAlways || k < c.after + c.count);
            EXPECT_EQ(out.lateMs, queued ? c.lateMs : 0u) << k;
            // A queued answer carries lateMs with lateFromTurn set and no delayMs, which keeps it
            // apart from a slow one.
            EXPECT_EQ(out.lateFromTurn, queued) << k;
            EXPECT_EQ(out.delayMs, 0u) << k;
        }
    }
    EXPECT_NE(SimUsage().find("with queued@MS (1-60000)"), std::string::npos);
}

TEST(SimOptions, AnOfferedDeviceAnswersTheSearch) {
    ExpanderState s;
    // The form is T:S:IDENTIFIER: type 3, subtype 2, and eight hex digits read as four bytes in
    // written order, 0A 0B 0C 0D. Without a suffix the device is long range.
    applySimOptions(*parseSimOptions(Args{"--offer-device", "3:2:0A0B0C0D"}), s);
    ASSERT_TRUE(s.offeredDevice.has_value());
    EXPECT_EQ(s.offeredDevice->type, 3);
    EXPECT_EQ(s.offeredDevice->subtype, 2);
    EXPECT_EQ(s.offeredDevice->identifier, (std::array<std::uint8_t, 4>{0x0A, 0x0B, 0x0C, 0x0D}));
    EXPECT_TRUE(s.offeredDevice->longRange);
    // A :short-range after the identifier clears longRange; FFFFFFFF is accepted as an identifier.
    const auto shortRange = parseSimOptions(Args{"--offer-device", "14:0:FFFFFFFF:short-range"});
    ASSERT_TRUE(shortRange.has_value());
    EXPECT_FALSE(shortRange->offeredDevice->longRange);
    EXPECT_NE(SimUsage().find("--offer-device"), std::string::npos);
}

// --key-block is N:SLOT. N 0 is the wired expander and N 3 the network node 3, so one parse feeds
// both applySimOptions and buildNetwork.
TEST(SimOptions, KeyBlocksOnTheWiredExpanderAndOnNodes) {
    const auto o = parseSimOptions(
        Args{"--routing", "static", "--node", "3:1.2.0.0.0", "--key-block", "0:5", "--key-block", "3:63"});
    ASSERT_TRUE(o.has_value());
    ExpanderState wired;
    applySimOptions(*o, wired);
    ASSERT_TRUE(wired.keys.block.has_value());
    EXPECT_EQ(wired.keys.block->slot, 5);
    // A parsed block on the wired expander comes with keyHeld set.
    EXPECT_TRUE(wired.keys.block->keyHeld);

    ExpanderSim cn(systemClock());
    SimNetwork network(cn, Routing::Static, 0x1234);
    // buildNetwork adds the parsed nodes to the network and gives node 3 its block at slot 63.
    ASSERT_TRUE(buildNetwork(*o, network));
    network.withNode(3, [](ExpanderState& s) {
        ASSERT_TRUE(s.keys.block.has_value());
        EXPECT_EQ(s.keys.block->slot, 63);
    });
    // A standalone expander numbered 5 holds a block of its own.
    ExpanderState five;
    // Without routing, the block's N must be the expander's own --number. Here 5 matches; the
    // refusals show 4:5 refused when no expander 4 exists.
    applySimOptions(*parseSimOptions(Args{"--number", "5", "--key-block", "5:2"}), five);
    EXPECT_TRUE(five.keys.block.has_value());
    EXPECT_NE(SimUsage().find("--key-block"), std::string::npos);
}

// Every form the help and the README give, alone and as the README combines them, is taken.
TEST(SimOptions, EveryValidFormIsAccepted) {
    // Each set must parse with why left empty. Leading zeros (slow@0100:01:00, --node 04, 00FF)
    // and the largest seed, 4294967295, are all taken.
    const std::string demo = (executableDirectory() / "DemoSystem.sts").string();
    test::TempDir dir;
    const std::string bare = bareModel(dir.path() / "bare.sts");
    const std::vector<Args> cases = {
        {},
        {"--help"},
        {"-h"},
        {"--system-code", "12AB"},
        {"--system-code", "0"},
        {"--system-code", "ffff"},
        {"--system-file", demo},
        {"--system-file", bare},
        {"--demo", "--system-file", demo},
        {"--system-file", bare, "--demo", "--routing", "static", "--node", "5:1.3.0.0.0"},
        {"--access-code", "1234"},
        {"--access-code", "12AB"},
        {"--access-code", "ffff"},
        {"--access-code", "0000"},
        {"--system-code", "00FF"},
        {"--fault", "slow@0100:01:00"},
        {"--node", "04", "--routing", "dynamic"},
        {"--demo", "--keypad"},
        {"--system-code", "12AB", "--access-code", "1234", "--identity", "41"},
        {"--identity", "FF", "--subtype", "00", "--number", "15"},
        {"--fault", "silence"},
        {"--fault", "busy"},
        {"--fault", "broken-checksum:3"},
        {"--fault", "slow:1:0"},
        {"--fault", "slow"},
        {"--fault", "slow@350"},
        {"--fault", "slow@1:1"},
        {"--fault", "slow@60000:2:3", "--fault", "silence:1", "--fault", "busy:1:5"},
        {"--fault", "lost-session:1:20"},
        {"--fault", "cut"},
        {"--fault", "silence:1:2", "--fault", "busy"},
        {"--fault", "slow@900:1:8"},
        {"--fault", "slow@1500:1:8"},
        {"--fault", "slow@3000:1:8"},
        {"--fault", "queued"},
        {"--fault", "queued@400"},
        {"--fault", "noise-before"},
        {"--fault", "noise-before:1000:8"},
        {"--rssi", "1:20", "--rssi", "8:40", "--rssi-seed", "4294967295"},
        {"--rssi", "0:255", "--rssi-seed", "0"},
        {"--offer-device", "3:0:12345678", "--system-code", "12AB"},
        {"--offer-device", "1:0:00000000"},
        {"--offer-device", "31:7:fFfFfFfF:short-range"},
        {"--demo"},
        {"--keypad"},
        {"--key-block", "0:1"},
        {"--key-block", "0:63"},
        {"--routing", "dynamic", "--node", "3", "--node", "4", "--key-block", "0:1", "--key-block", "3:63",
         "--key-block", "4:1"},
        {"--number", "5", "--key-block", "5:2"},
        {"--routing", "static", "--node", "5:1.3.0.0.0", "--node", "15:3.3.3.3.3"},
        {"--routing", "dynamic", "--node", "1", "--node", "2", "--router", "0"},
        {"--routing", "dynamic", "--system-code", "12AB", "--node", "1", "--node", "2", "--router", "0"},
        {"--routing", "static", "--node", "1:1.0.0.0.0", "--node", "2:2.0.0.0.0", "--node", "3:1.1.0.0.0"},
        {"--routing", "dynamic", "--router", "0", "--router", "1", "--node", "1", "--rssi", "1:20", "--rssi",
         "8:40", "--rssi-seed", "5"},
        {"--routing", "dynamic", "--router", "15", "--key-block", "0:5"},
        {"--routing", "dynamic", "--node", "3", "--key-block", "3:63", "--demo", "--keypad"},
        {"--voice", "tovn"},
        {"--voice", "calvine-r", "--voice-version", "1.05"},
        {"--voice", "tovn", "--voice-version", "255.0", "--fault", "silence", "--fault",
         "broken-checksum:1:2"},
    };
    for (const auto& args : cases) {
        std::string text, why;
        for (const auto& a : args) text += a + " ";
        // why is passed so that, should a valid form be refused, its reason prints beside the
        // joined arguments.
        EXPECT_TRUE(parseSimOptions(args, &why).has_value()) << text << why;
        EXPECT_EQ(why, "") << text;
    }
}

// What is refused, and what the person is told: the argument and what it should be.
TEST(SimOptions, RefusalsNameTheArgumentAndWhy) {
    test::TempDir dir;
    const std::string demo = (executableDirectory() / "DemoSystem.sts").string();
    const std::string bare = bareModel(dir.path() / "bare.sts");
    // missing names a path inside the temporary directory that is never written.
    const std::string missing = (dir.path() / "my.sts").string();
    // The file holds only the magic sts and mode 1, and the expected reason is a damaged
    // container.
    const std::string damaged = writeFile(dir.path() / "damaged.sts", {'s', 't', 's', 1});
    // Seven bytes of text with no container, the count the reason reports.
    const std::string notes = writeFile(dir.path() / "notes.txt", {'#', ' ', 'S', 'i', 't', 'e', '\n'});
    std::vector<char> noise(100);
    // A fixed seed makes the 100 random bytes the same on every run, so the expected message stays
    // exact.
    std::mt19937 random(54);
    for (char& c : noise) c = static_cast<char>(random() & 0xFF);
    noise[0] = 0x1F;  // no "sts" by chance
    const std::string random100 = writeFile(dir.path() / "random.bin", noise);
    // One byte short of a bare model, reported as 492119 bytes.
    const std::string shortBare =
        writeFile(dir.path() / "short.sts", std::vector<char>(sizeof(SystemModel) - 1));
    const std::string empty = writeFile(dir.path() / "empty.sts", {});
    // One byte over kStsMaxFileSize, refused by size alone.
    const std::string huge = writeFile(dir.path() / "huge.sts", std::vector<char>(kStsMaxFileSize + 1));
    // A header announcing 1,048,577 bytes.
    const std::string tooLong =
        writeFile(dir.path() / "long.sts", {'s', 't', 's', 1, 0x01, 0x00, 0x10, 0x00, 0, 0, 0, 0});
    // A well-formed container of 10 bytes that stops before offsets 76 and 77, where the system
    // code would be.
    const auto tenBytes = StsArchive::Store(std::vector<std::uint8_t>(10, 0), "");
    const std::string fewBytes =
        writeFile(dir.path() / "few.sts", std::vector<char>(tenBytes.begin(), tenBytes.end()));
    // FifoTrap puts a FIFO at this path. Opening a FIFO for reading waits for a writer, so the
    // parser has to refuse it as not a regular file.
    test::FifoTrap fifo(dir.path() / "fifo.sts");
    // These are message parts shared by many cases below.
    const std::string notSystem = "not a system file saved by Talvoro: ";
    const std::string noModel = " bytes where a bare model has 492120)";
    const std::string oneFault = ": a fault comes once; COUNT and AFTER say when";
    // Each case pairs arguments with the exact reason. Numbers clash by value, so --node 04
    // clashes with --node 4 and --rssi 08:45 with 8:40, while the reason quotes each as typed.
    const struct {
        Args args;
        std::string why;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"12AB"}, "unknown option '12AB'"},
        {{"--fault"}, "--fault needs a value"},
        {{"--demo", "--system-code"}, "--system-code needs a value"},
        {{"--system-file", missing}, "no such file: " + missing},
        {{"--system-file", damaged}, notSystem + damaged + " (its container is damaged)"},
        {{"--system-file", dir.path().string()}, notSystem + dir.path().string() + " (a directory)"},
        {{"--system-file", notes}, notSystem + notes + " (no container, and 7" + noModel},
        {{"--system-file", random100}, notSystem + random100 + " (no container, and 100" + noModel},
        {{"--system-file", shortBare}, notSystem + shortBare + " (no container, and 492119" + noModel},
        {{"--system-file", empty}, notSystem + empty + " (no container, and 0" + noModel},
        {{"--system-file", huge}, notSystem + huge + " (larger than 1048576 bytes)"},
        {{"--system-file", tooLong},
         notSystem + tooLong + " (its container announces more than 1048576 bytes)"},
        {{"--system-file", fewBytes},
         notSystem + fewBytes + " (its container holds 10 bytes, too few for a system code)"},
        {{"--system-file", fifo.path().string()}, notSystem + fifo.path().string() + " (not a regular file)"},
        {{"--system-code", "12AG"}, "the system code is hexadecimal, 0000-FFFF: '12AG'"},
        {{"--system-code", "10000"}, "the system code is hexadecimal, 0000-FFFF: '10000'"},
        {{"--access-code", "12x4"}, "the access code is four hexadecimal digits: '12x4'"},
        {{"--access-code", "12345"}, "the access code is four hexadecimal digits: '12345'"},
        {{"--access-code", "123"}, "the access code is four hexadecimal digits: '123'"},
        {{"--access-code", "12G4"}, "the access code is four hexadecimal digits: '12G4'"},
        {{"--access-code", " 123"}, "the access code is four hexadecimal digits: ' 123'"},
        {{"--access-code", "0x12"}, "the access code is four hexadecimal digits: '0x12'"},
        {{"--access-code", "+123"}, "the access code is four hexadecimal digits: '+123'"},
        {{"--access-code", ""}, "the access code is four hexadecimal digits: ''"},
        // Digits only where the usage gives digits: no blank, sign or prefix that strtoul would skip.
        {{"--system-code", "0x12"}, "the system code is hexadecimal, 0000-FFFF: '0x12'"},
        {{"--system-code", " 12"}, "the system code is hexadecimal, 0000-FFFF: ' 12'"},
        {{"--system-code", "-1"}, "the system code is hexadecimal, 0000-FFFF: '-1'"},
        {{"--system-code", ""}, "the system code is hexadecimal, 0000-FFFF: ''"},
        {{"--identity", "0x4"}, "the identity is one hexadecimal byte, 00-FF: '0x4'"},
        {{"--subtype", "+1"}, "the subtype is one hexadecimal byte, 00-FF: '+1'"},
        {{"--number", " 3"}, "an expander's number is 0-15: ' 3'"},
        {{"--number", "-0"}, "an expander's number is 0-15: '-0'"},
        {{"--rssi", "8: 40"}, "--rssi takes CODE:LEVEL, each 0-255: '8: 40'"},
        {{"--rssi-seed", "-1"}, "the seed is a decimal number below 4294967296: '-1'"},
        {{"--rssi-seed", "0x10"}, "the seed is a decimal number below 4294967296: '0x10'"},
        {{"--fault", "slow@ 100"}, "a slow answer's lateness is 1-60000 ms: 'slow@ 100'"},
        {{"--fault", "slow@+100"}, "a slow answer's lateness is 1-60000 ms: 'slow@+100'"},
        {{"--fault", "silence: 1"}, "a fault's COUNT is a number of answers, 1 or more: 'silence: 1'"},
        {{"--fault", "busy:1:-0"}, "a fault's AFTER is a number of answers: 'busy:1:-0'"},
        {{"--offer-device", "3:0:+1234567"}, "the radio id takes 8 hexadecimal digits: '3:0:+1234567'"},
        {{"--offer-device", "3:0:0x123456"}, "the radio id takes 8 hexadecimal digits: '3:0:0x123456'"},
        {{"--key-block", "0: 5"}, "a key block's slot is 1-63: '0: 5'"},
        {{"--routing", "dynamic", "--node", " 5"},
         "a node is expander 1-15 (0 is the central node on the line): ' 5'"},
        {{"--routing", "dynamic", "--router", "+1"}, "a router's number is 0-15: '+1'"},
        {{"--voice", "tovn", "--voice-version", "1. 5"}, "the version is M.mm, each part 0-255: '1. 5'"},
        {{"--identity", "100"}, "the identity is one hexadecimal byte, 00-FF: '100'"},
        {{"--subtype", "x"}, "the subtype is one hexadecimal byte, 00-FF: 'x'"},
        {{"--number", "16"}, "an expander's number is 0-15: '16'"},
        {{"--rssi", "8"}, "--rssi takes CODE:LEVEL, each 0-255: '8'"},
        {{"--rssi", "8:256"}, "--rssi takes CODE:LEVEL, each 0-255: '8:256'"},
        {{"--rssi-seed", "x"}, "the seed is a decimal number below 4294967296: 'x'"},
        {{"--fault", "sillence"},
         "unknown fault 'sillence'; faults: silence, busy, broken-checksum, slow, queued, lost-session, cut, "
         "noise-before"},
        {{"--fault", "loud:1"},
         "unknown fault 'loud'; faults: silence, busy, broken-checksum, slow, queued, lost-session, cut, "
         "noise-before"},
        {{"--fault", "silence:0"}, "a fault's COUNT is a number of answers, 1 or more: 'silence:0'"},
        {{"--fault", "silence:x"}, "a fault's COUNT is a number of answers, 1 or more: 'silence:x'"},
        {{"--fault", "silence:1:"}, "a fault's AFTER is a number of answers: 'silence:1:'"},
        {{"--fault", "busy:1:2:3"}, "a fault's AFTER is a number of answers: 'busy:1:2:3'"},
        {{"--fault", "slow@"}, "a slow answer's lateness is 1-60000 ms: 'slow@'"},
        {{"--fault", "slow@0"}, "a slow answer's lateness is 1-60000 ms: 'slow@0'"},
        {{"--fault", "slow@x:1"}, "a slow answer's lateness is 1-60000 ms: 'slow@x:1'"},
        {{"--fault", "slow@60001"}, "a slow answer's lateness is 1-60000 ms: 'slow@60001'"},
        {{"--fault", "slow@-1"}, "a slow answer's lateness is 1-60000 ms: 'slow@-1'"},
        {{"--fault", "slow@350:0"}, "a fault's COUNT is a number of answers, 1 or more: 'slow@350:0'"},
        {{"--fault", "slow@350:1:x"}, "a fault's AFTER is a number of answers: 'slow@350:1:x'"},
        {{"--fault", "busy@100"}, "only slow and queued take a lateness, as slow@MS: 'busy@100'"},
        {{"--fault", "queued@0"}, "a queued answer's lateness is 1-60000 ms: 'queued@0'"},
        {{"--fault", "queued@60001:1"}, "a queued answer's lateness is 1-60000 ms: 'queued@60001:1'"},
        {{"--fault", "slow350"},
         "unknown fault 'slow350'; faults: silence, busy, broken-checksum, slow, queued, lost-session, cut, "
         "noise-before"},
        {{"--offer-device", "3:0"}, "--offer-device takes T:S:IDENTIFIER: '3:0'"},
        {{"--offer-device", "0:0:00000001"}, "the device type is 1-31: '0:0:00000001'"},
        {{"--offer-device", "32:0:00000001"}, "the device type is 1-31: '32:0:00000001'"},
        {{"--offer-device", "3:8:00000001"}, "the device subtype is 0-7: '3:8:00000001'"},
        {{"--offer-device", "3:0:0001"}, "the radio id takes 8 hexadecimal digits: '3:0:0001'"},
        {{"--offer-device", "3:0:1234567G"}, "the radio id takes 8 hexadecimal digits: '3:0:1234567G'"},
        {{"--offer-device", "3:0:00000001:long"},
         "only :short-range may follow the radio id: '3:0:00000001:long'"},
        {{"--key-block", "0"}, "--key-block takes N:SLOT: '0'"},
        {{"--key-block", "16:5"}, "the expander of a key block is 0-15: '16:5'"},
        {{"--key-block", "0:0"}, "a key block's slot is 1-63: '0:0'"},
        {{"--key-block", "0:64"}, "a key block's slot is 1-63: '0:64'"},
        {{"--key-block", "4:5"},
         "no expander 4 for the key block: the one on the line is 0, the others come with --node"},
        {{"--routing", "mesh"}, "routing is static or dynamic: 'mesh'"},
        {{"--routing"}, "--routing needs a value"},
        {{"--node", "5"}, "--node goes with --routing static or dynamic"},
        {{"--router", "1"}, "--router goes with --routing dynamic"},
        {{"--routing", "static", "--node", "5"},
         "in static routing a node takes its topology address: --node 5:D.D.D.D.D"},
        {{"--routing", "dynamic", "--node", "5:1.0.0.0.0"},
         "in dynamic routing a node takes no address: --node 5"},
        {{"--routing", "static", "--node", "5:1.0.0.0.4"},
         "a topology address is five digits 0-3 joined by dots: '5:1.0.0.0.4'"},
        {{"--routing", "static", "--node", "5:1.0.0.0"},
         "a topology address is five digits 0-3 joined by dots: '5:1.0.0.0'"},
        {{"--routing", "static", "--node", "5:1.0.0.0.0.1"},
         "a topology address is five digits 0-3 joined by dots: '5:1.0.0.0.0.1'"},
        {{"--routing", "static", "--node", "0:1.0.0.0.0"},
         "a node is expander 1-15 (0 is the central node on the line): '0:1.0.0.0.0'"},
        {{"--routing", "dynamic", "--node", "16"},
         "a node is expander 1-15 (0 is the central node on the line): '16'"},
        {{"--routing", "static", "--router", "1"}, "--router goes with --routing dynamic"},
        {{"--routing", "dynamic", "--router", "16"}, "a router's number is 0-15: '16'"},
        {{"--routing", "dynamic", "--number", "3"},
         "with --routing the expander on the line is the central node, number 0: no --number"},
        {{"--voice", "radio"}, "the voice device is calvine-r or tovn: 'radio'"},
        {{"--voice-version", "1.05"}, "--voice-version goes with --voice"},
        {{"--voice", "tovn", "--voice-version", "1"}, "the version is M.mm, each part 0-255: '1'"},
        {{"--voice", "tovn", "--voice-version", "1.256"}, "the version is M.mm, each part 0-255: '1.256'"},
        {{"--voice", "tovn", "--fault", "busy"}, "a voice device does not show the fault 'busy'"},
        {{"--voice", "tovn", "--routing", "dynamic"}, "--routing is for an expander, not a voice device"},
        {{"--voice", "calvine-r", "--system-code", "1234"},
         "--system-code or --system-file is for an expander, not a voice device"},
        {{"--voice", "tovn", "--key-block", "0:5"}, "--key-block is for an expander, not a voice device"},
        {{"--voice", "tovn", "--demo"}, "--demo is for an expander, not a voice device"},
        {{"--keypad", "--voice", "tovn"}, "--keypad is for an expander, not a voice device"},
        {{"--voice", "tovn", "--offer-device", "3:0:12345678"},
         "--offer-device is for an expander, not a voice device"},
        {{"--routing", "static", "--node", "4:0.0.0.0.0"},
         "the topology address 0.0.0.0.0 is the central node's: '4:0.0.0.0.0'"},
        // Two that set the same thing, or contradict each other: both are named.
        {{"--system-code", "1234", "--system-file", demo},
         "--system-code 1234 and --system-file " + demo + ": both give the system code; give one"},
        {{"--system-file", demo, "--system-code", "1234"},
         "--system-file " + demo + " and --system-code 1234: both give the system code; give one"},
        {{"--system-code", "1234", "--system-code", "5678"},
         "--system-code 1234 and --system-code 5678: both give the system code; give one"},
        {{"--system-file", demo, "--system-file", bare},
         "--system-file " + demo + " and --system-file " + bare + ": both give the system code; give one"},
        {{"--demo", "--system-code", "12AB"},
         "--demo and --system-code 12AB: the demonstration belongs to its own system, 5A3C, or to the system "
         "of a --system-file"},
        {{"--system-code", "12AB", "--routing", "dynamic", "--demo"},
         "--demo and --system-code 12AB: the demonstration belongs to its own system, 5A3C, or to the system "
         "of a --system-file"},
        {{"--voice", "tovn", "--voice", "calvine-r"},
         "--voice tovn and --voice calvine-r: give --voice once"},
        {{"--voice", "tovn", "--voice", "tovn"}, "--voice tovn and --voice tovn: give --voice once"},
        {{"--voice", "tovn", "--voice-version", "1.05", "--voice-version", "2.0"},
         "--voice-version 1.05 and --voice-version 2.0: give --voice-version once"},
        {{"--offer-device", "3:0:12345678", "--offer-device", "4:1:12345679"},
         "--offer-device 3:0:12345678 and --offer-device 4:1:12345679: give --offer-device once"},
        {{"--access-code", "1234", "--access-code", "4725"},
         "--access-code 1234 and --access-code 4725: give --access-code once"},
        {{"--access-code", "12ab", "--access-code", "12AB"},
         "--access-code 12ab and --access-code 12AB: give --access-code once"},
        {{"--demo", "--demo"}, "--demo and --demo: give --demo once"},
        {{"--keypad", "--number", "3", "--keypad"}, "--keypad and --keypad: give --keypad once"},
        {{"--identity", "41", "--identity", "58"}, "--identity 41 and --identity 58: give --identity once"},
        {{"--subtype", "1", "--subtype", "1"}, "--subtype 1 and --subtype 1: give --subtype once"},
        {{"--number", "3", "--number", "5"}, "--number 3 and --number 5: give --number once"},
        {{"--rssi-seed", "1", "--rssi-seed", "2"}, "--rssi-seed 1 and --rssi-seed 2: give --rssi-seed once"},
        {{"--routing", "static", "--routing", "dynamic"},
         "--routing static and --routing dynamic: give --routing once"},
        {{"--key-block", "0:5", "--key-block", "0:5"},
         "--key-block 0:5 and --key-block 0:5: an expander holds one key block"},
        {{"--key-block", "0:1", "--key-block", "0:63"},
         "--key-block 0:1 and --key-block 0:63: an expander holds one key block"},
        {{"--routing", "dynamic", "--node", "4", "--node", "4"},
         "--node 4 and --node 4: two nodes numbered 4"},
        {{"--routing", "dynamic", "--node", "4", "--node", "5", "--node", "04"},
         "--node 4 and --node 04: two nodes numbered 4"},
        {{"--routing", "static", "--node", "4:1.0.0.0.0", "--node", "4:2.0.0.0.0"},
         "--node 4:1.0.0.0.0 and --node 4:2.0.0.0.0: two nodes numbered 4"},
        {{"--routing", "static", "--node", "4:1.0.0.0.0", "--node", "5:1.0.0.0.0"},
         "--node 4:1.0.0.0.0 and --node 5:1.0.0.0.0: two nodes at one address"},
        {{"--routing", "dynamic", "--router", "3", "--router", "3"},
         "--router 3 and --router 3: two routers numbered 3"},
        {{"--rssi", "8:40", "--rssi", "08:45"},
         "--rssi 8:40 and --rssi 08:45: two levels for channel code 8"},
        {{"--fault", "slow", "--fault", "slow@300:1"}, "--fault slow and --fault slow@300:1" + oneFault},
        {{"--fault", "silence:1", "--fault", "busy", "--fault", "silence:1:3"},
         "--fault silence:1 and --fault silence:1:3" + oneFault},
        {{"--voice", "tovn", "--fault", "cut:1", "--fault", "cut:1:4"},
         "--fault cut:1 and --fault cut:1:4" + oneFault},
    };
    for (const auto& c : cases) {
        std::string text;
        for (const auto& a : c.args) text += a + " ";
        std::string why;
        // Every case must fail, and the reason must match word for word.
        EXPECT_FALSE(parseSimOptions(c.args, &why).has_value()) << text;
        EXPECT_EQ(why, c.why) << text;
    }
    EXPECT_FALSE(fifo.blocked());  // the FIFO was refused, not waited on
}

// applyVoiceOptions sets the kind from --voice. Without --voice-version, tovn reports 1.05 as
// major 1, minor 5, while 2.13 gives 2 and 13.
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
    // Codes 8 and 1 get fixed levels, and the seed 99 drives every other code.
    const auto o = parseSimOptions(Args{"--rssi", "8:45", "--rssi", "1:20", "--rssi-seed", "99"});
    ASSERT_TRUE(o.has_value());
    ExpanderState s;
    applySimOptions(*o, s);
    // A fixed level comes back as given on the first read of its code.
    EXPECT_EQ(s.rssi.next(8), 45);
    EXPECT_EQ(s.rssi.next(1), 20);
    RssiRegister seeded;
    seeded.seed(99);
    // Code 3 has no fixed level, so its value must equal the first draw for code 3 from a register
    // seeded alone with 99.
    EXPECT_EQ(s.rssi.next(3), seeded.next(3));
    // lost-session:1:20 parses as one LostSession fault that waits twenty answers.
    const auto lost = parseSimOptions(Args{"--fault", "lost-session:1:20"});
    ASSERT_TRUE(lost.has_value());
    EXPECT_EQ(lost->faults.at(0).fault, Fault::LostSession);
    EXPECT_EQ(lost->faults.at(0).after, 20);
}

}  // namespace
}  // namespace vessari::sim
