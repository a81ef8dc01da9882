// The simulated radio network byte for byte, without a line: the CN's mailbox, the radio to the other
// nodes, their echoes and answers, the address table, the link masks, command bytes and radio faults.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/programming/settings_memory.h"
#include "platform/virtual_clock.h"
#include "sim/sim_network.h"
#include "tests/core/programming/image_fixtures.h"
#include "tests/sim/mailbox_bytes.h"

namespace vessari::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kSystemCode = 0x5A3C;
constexpr std::uint32_t kTakeMs = 20;
constexpr std::uint32_t kRadioMs = 100;

Bytes bytesOf(const MailboxBytes& b) {
    return {b.begin(), b.end()};
}

class NetworkTest : public ::testing::Test {
protected:
    NetworkTest() {
        cn.withState([](ExpanderState& s) { s.loggedIn = true; });
    }

    SimNetwork& network(Routing routing) {
        m_network = std::make_unique<SimNetwork>(cn, routing, kSystemCode, RadioTiming{kTakeMs, kRadioMs});
        return *m_network;
    }

    // One request frame to the CN; the answer's data bytes, status first.
    Bytes exchange(Bytes data) {
        Bytes frame{LINK_HDR_EXPANDER, static_cast<std::uint8_t>(data.size() - 1)};
        frame.insert(frame.end(), data.begin(), data.end());
        frame.push_back(XorChecksum(frame.data(), frame.size()));
        const auto out = cn.receive(frame);
        if (out.size() != 1 || out[0].bytes.size() < 4) return {};
        return {out[0].bytes.begin() + 2, out[0].bytes.end() - 1};
    }
    Bytes read(std::uint8_t command, std::uint16_t address, std::uint8_t count) {
        const Bytes answer =
            exchange({command, std::uint8_t(address >> 8), std::uint8_t(address & 0xFF), count});
        if (answer.size() != count + 1u || answer[0] != EXP_ST_OK) return {};
        return {answer.begin() + 1, answer.end()};
    }
    Bytes readRam(std::uint16_t address, std::uint8_t count) {
        return read(EXP_CMD_READ_RAM, address, count);
    }
    Bytes readRom(std::uint16_t address, std::uint8_t count) {
        return read(EXP_CMD_READ_ROM, address, count);
    }
    void writeRam(std::uint16_t address, const Bytes& bytes) {
        Bytes data{EXP_CMD_WRITE_RAM, std::uint8_t(address >> 8), std::uint8_t(address & 0xFF)};
        data.insert(data.end(), bytes.begin(), bytes.end());
        ASSERT_EQ(exchange(data), Bytes{EXP_ST_OK});
    }
    void post(const MailboxBytes& request) { writeRam(kRamCommandMailbox, bytesOf(request)); }
    Bytes answerBuffer() { return readRam(kRamRadioAnswerBuffer, kMailboxSize); }
    std::uint8_t mailboxByte0() { return readRam(kRamCommandMailbox, 1).at(0); }

    // Posts a request and lets the CN take it and the radio answer.
    Bytes roundTrip(const MailboxBytes& request, std::uint32_t waitMs = kTakeMs + kRadioMs) {
        post(request);
        clock.advance(waitMs);
        return answerBuffer();
    }

    VirtualClock clock;
    ExpanderSim cn{clock};

private:
    std::unique_ptr<SimNetwork> m_network;
};

// ---------------------------------------------------------------- the mailbox and the radio

TEST_F(NetworkTest, StaticWriteIsTakenThenCarriedAndEchoed) {
    SimNetwork& net = network(Routing::Static);
    ASSERT_TRUE(net.addExpander(5, kStaticAddress));
    // 3 bytes to the settings memory at 0x6608 (offset 0x608)
    const auto request = mailbox({0x0A, 0x71, 0x80, 0x08, 0x46, 0x11, 0x22, 0x33});
    post(request);
    EXPECT_EQ(mailboxByte0(), 0x0A);
    clock.advance(kTakeMs);
    EXPECT_EQ(mailboxByte0(), 0x00);
    EXPECT_EQ(answerBuffer(), Bytes(16, 0x00));
    clock.advance(kRadioMs - 1);
    EXPECT_EQ(answerBuffer(), Bytes(16, 0x00));
    clock.advance(1);
    // echo: byte 1 0x00 (static), byte 2 the node's number, bytes 3-4 and the data as sent
    EXPECT_EQ(answerBuffer(), bytesOf(mailbox({0x0A, 0x00, 0x05, 0x08, 0x46, 0x11, 0x22, 0x33})));
    EXPECT_EQ(net.withNode(5,
                           [](ExpanderState& s) {
                               return Bytes{s.memory.rom(0x6608), s.memory.rom(0x6609), s.memory.rom(0x660A)};
                           }),
              (Bytes{0x11, 0x22, 0x33}));
    EXPECT_EQ(net.taken(), std::vector<MailboxBytes>{request});
}

TEST_F(NetworkTest, DynamicReadsAnswerFromTheNodesMemory) {
    SimNetwork& net = network(Routing::Dynamic);
    ASSERT_TRUE(net.addExpander(5));
    ASSERT_TRUE(net.addRouter(2));
    net.withNode(5, [](ExpanderState& s) { s.memory.setRam(0x004D, 0x77); });
    // RAM 0x004C, 1 byte, of expander 5 (address 0x94): 8 bytes come back, byte 4 = 0xE0 | space | offset
    // bits 8-11
    EXPECT_EQ(roundTrip(mailbox({0x09, 0x25, 0x20, 0x01, 0x4C, 0x10})),
              bytesOf(mailbox({0x0A, 0x20, 0x25, 0x4C, 0xF0, kNodeIdentity, 0x77})));
    // settings memory 0x6000, 8 bytes, of router 2 (node 18, address 0xC8): its identity block
    EXPECT_EQ(
        roundTrip(mailbox({0x09, 0x32, 0x20, 0x01, 0x00, 0xE0})),
        bytesOf(mailbox({0x0A, 0x20, 0x32, 0x00, 0xE0, 0x5A, 0x3C, 0x32, 0x00, 0x00, 0x00, 0x02, 0x08})));
}

TEST_F(NetworkTest, StaticReadAnswerNamesTheNodeByItsNumber) {
    SimNetwork& net = network(Routing::Static);
    ASSERT_TRUE(net.addExpander(5, kStaticAddress));
    EXPECT_EQ(
        roundTrip(mailbox({0x09, 0x71, 0x80, 0x01, 0x00, 0x20})),
        bytesOf(mailbox({0x0A, 0x00, 0x05, 0x00, 0xE0, 0x5A, 0x3C, 0x71, 0x80, 0x00, 0x00, 0x05, 0x08})));
}

TEST_F(NetworkTest, RemoteImageLandsAtTheConvertedOffsets) {
    SimNetwork& net = network(Routing::Static);
    ASSERT_TRUE(net.addExpander(5, kStaticAddress));
    auto model = vessari::testing::makeModel(0, false);
    vessari::testing::addExpander(*model, 5, kStaticAddress);
    const ExpanderImage image = BuildExpanderImage(*model, 5, true);
    // Each record in packets of 8 bytes and a last one of the rest, at record address + 8m - 0x6000.
    for (const ImageBlock& block : image) {
        for (std::size_t m = 0; m < block.count; m += 8) {
            const auto count = static_cast<std::uint8_t>(std::min<std::size_t>(8, block.count - m));
            const auto offset = static_cast<std::uint16_t>(block.address + m - 0x6000);
            MailboxBytes request = mailbox({0x0A, 0x71, 0x80, std::uint8_t(offset & 0xFF),
                                            std::uint8_t((offset >> 8 & 0x0F) | (count - 1) << 5)});
            std::copy_n(block.data.begin() + static_cast<std::ptrdiff_t>(m), count, request.begin() + 5);
            MailboxBytes echo = request;
            echo[1] = 0x00;
            echo[2] = 0x05;
            ASSERT_EQ(roundTrip(request), bytesOf(echo)) << std::hex << block.address + m;
        }
    }
    net.withNode(5, [&](ExpanderState& s) {
        for (const ImageBlock& block : image) {
            for (std::size_t k = 0; k < block.count; ++k)
                ASSERT_EQ(s.memory.rom(block.address + k), block.data[k]) << std::hex << block.address + k;
        }
    });
}

TEST_F(NetworkTest, TakingANewRequestEmptiesTheAnswerBuffer) {
    SimNetwork& net = network(Routing::Static);
    ASSERT_TRUE(net.addExpander(5, kStaticAddress));
    const auto request = mailbox({0x0A, 0x71, 0x80, 0x45, 0x12, 0x01});
    ASSERT_EQ(roundTrip(request).at(0), 0x0A);
    // The same request again: until its own echo comes, nothing old can be taken for it.
    post(request);
    clock.advance(kTakeMs);
    EXPECT_EQ(answerBuffer(), Bytes(16, 0x00));
    clock.advance(kRadioMs);
    EXPECT_EQ(answerBuffer().at(0), 0x0A);
}

TEST_F(NetworkTest, RequestsThatReachNoNodeAreTakenButNeverAnswered) {
    SimNetwork& net = network(Routing::Dynamic);
    ASSERT_TRUE(net.addExpander(5));
    const MailboxBytes requests[] = {
        mailbox({0x0A, 0x26, 0x20, 0x08, 0x06, 0x01}),        // expander 6 is not in the network
        mailbox({0x0A, 0x25, 0x40, 0x08, 0x06, 0x01}),        // static address bytes to a dynamic CN
        mailbox({0x09, 0x25, 0x20, 0x03, 0x01, 0x00, 0x01}),  // arming: a control request, no answer
    };
    for (const auto& request : requests) {
        post(request);
        clock.advance(10'000);
        EXPECT_EQ(mailboxByte0(), 0x00);
        EXPECT_EQ(answerBuffer(), Bytes(16, 0x00));
    }
    EXPECT_EQ(net.taken().size(), 3u);
}

// ---------------------------------------------------------------- address table and link masks

TEST_F(NetworkTest, StaticAddressTableAndLinkMask) {
    SimNetwork& net = network(Routing::Static);
    ASSERT_TRUE(net.addExpander(5, kStaticAddress));
    ASSERT_TRUE(net.addExpander(9, 0x100));            // 1.0.0.0.0
    EXPECT_FALSE(net.addExpander(6, kStaticAddress));  // address taken
    EXPECT_FALSE(net.addExpander(5, 0x200));           // number taken
    EXPECT_FALSE(net.addExpander(7, 0));               // the CN's address
    EXPECT_FALSE(net.addRouter(1));                    // no routers in static routing
    // the CN: number 0, static address 0
    EXPECT_EQ(readRom(0x6000, 8), (Bytes{0x5A, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08}));
    EXPECT_EQ(readRom(0x6780 + 2 * 5, 2), (Bytes{0x71, 0x80}));
    EXPECT_EQ(readRom(0x6780 + 2 * 9, 2), (Bytes{0x40, 0x00}));
    // first byte nodes 0..7, second 8..15; the CN itself counts as linked
    EXPECT_EQ(readRam(kRamLinkMask, 2), (Bytes{0x21, 0x02}));
    net.setHeard(5, false);
    EXPECT_EQ(readRam(kRamLinkMask, 2), (Bytes{0x01, 0x02}));
    // a node the CN does not hear gets no radio either
    EXPECT_EQ(roundTrip(mailbox({0x0A, 0x71, 0x80, 0x08, 0x06, 0x01}), 10'000), Bytes(16, 0x00));
}

TEST_F(NetworkTest, DynamicAddressTableAndRouterLinkMask) {
    SimNetwork& net = network(Routing::Dynamic);
    ASSERT_TRUE(net.addExpander(3));
    ASSERT_TRUE(net.addRouter(3));
    ASSERT_TRUE(net.addRouter(9));
    EXPECT_FALSE(net.addRouter(16));
    EXPECT_EQ(readRom(0x6000, 3), (Bytes{0x5A, 0x3C, 0x20}));
    // entry 3: expander 3 (0x20 | 3) and router 3 (0x30 | 3); entry 9: router 9 only
    EXPECT_EQ(readRom(0x6780 + 2 * 3, 2), (Bytes{0x23, 0x33}));
    EXPECT_EQ(readRom(0x6780 + 2 * 9, 2), (Bytes{0x00, 0x39}));
    EXPECT_EQ(readRam(kRamLinkMask, 2), (Bytes{0x09, 0x00}));
    EXPECT_EQ(readRam(kRamRouterLinkMask, 2), (Bytes{0x08, 0x02}));
    net.setHeard(16 + 9, false);
    EXPECT_EQ(readRam(kRamRouterLinkMask, 2), (Bytes{0x08, 0x00}));
}

// ---------------------------------------------------------------- command bytes of child devices

TEST_F(NetworkTest, TheWiredExpanderDeliversCommandsToItsDevices) {
    // slot 7 holds a device (type 2), slot 8 none
    cn.withState([](ExpanderState& s) { s.memory.setRom(0x6000 + 8 * 7, 0x02); });
    writeRam(0x0247, {0x14, 0x14});
    clock.advance(kCommandDeliveryMs - 1);
    EXPECT_EQ(readRam(0x0247, 2), (Bytes{0x14, 0x14}));
    clock.advance(1);
    EXPECT_EQ(readRam(0x0247, 2), (Bytes{0x00, 0x14}));
    clock.advance(60'000);
    EXPECT_EQ(readRam(0x0248, 1), Bytes{0x14});
}

TEST_F(NetworkTest, ARemoteNodeDeliversACommandSentByRadio) {
    SimNetwork& net = network(Routing::Dynamic);
    ASSERT_TRUE(net.addExpander(5));
    net.withNode(5, [](ExpanderState& s) { s.memory.setRom(0x6000 + 8 * 3, 0x41); });
    // the command byte 0x14 to RAM 0x0243 of expander 5, then read back by radio
    ASSERT_EQ(roundTrip(mailbox({0x0A, 0x25, 0x20, 0x43, 0x12, 0x14})).at(0), 0x0A);
    const auto readBack = mailbox({0x09, 0x25, 0x20, 0x01, 0x43, 0x12});
    EXPECT_EQ(roundTrip(readBack).at(5), 0x14);
    clock.advance(kCommandDeliveryMs);
    EXPECT_EQ(roundTrip(readBack).at(5), 0x00);
}

// ---------------------------------------------------------------- radio faults

TEST_F(NetworkTest, AStuckMailboxIsNeverTaken) {
    SimNetwork& net = network(Routing::Static);
    ASSERT_TRUE(net.addExpander(5, kStaticAddress));
    net.injectFault(0, Fault::MailboxStuck, 1);
    const auto request = mailbox({0x0A, 0x71, 0x80, 0x08, 0x06, 0x01});
    post(request);
    clock.advance(60'000);
    EXPECT_EQ(mailboxByte0(), 0x0A);
    EXPECT_EQ(answerBuffer(), Bytes(16, 0x00));
    // the fault was for one request: the next is taken
    EXPECT_EQ(roundTrip(request).at(0), 0x0A);
    EXPECT_EQ(mailboxByte0(), 0x00);
}

TEST_F(NetworkTest, ADeafNodeNeverEchoes) {
    SimNetwork& net = network(Routing::Static);
    ASSERT_TRUE(net.addExpander(5, kStaticAddress));
    net.injectFault(5, Fault::Deaf, 1);
    const auto request = mailbox({0x0A, 0x71, 0x80, 0x08, 0x06, 0x01});
    EXPECT_EQ(roundTrip(request, 60'000), Bytes(16, 0x00));
    // still in the link mask: the CN hears it, it does not hear the CN
    EXPECT_EQ(readRam(kRamLinkMask, 1), Bytes{0x21});
    EXPECT_EQ(roundTrip(request).at(0), 0x0A);
}

TEST_F(NetworkTest, AWrongNodeNumberInTheEcho) {
    SimNetwork& net = network(Routing::Static);
    ASSERT_TRUE(net.addExpander(5, kStaticAddress));
    net.injectFault(5, Fault::WrongNodeNumber);
    Bytes echo = roundTrip(mailbox({0x0A, 0x71, 0x80, 0x08, 0x06, 0x01}));
    EXPECT_NE(echo.at(2), 0x05);
    echo[2] = 0x05;
    EXPECT_EQ(echo, bytesOf(mailbox({0x0A, 0x00, 0x05, 0x08, 0x06, 0x01})));
}

TEST_F(NetworkTest, ASlowRadioEchoesAfterThePcsAttempt) {
    SimNetwork& net = network(Routing::Static);
    ASSERT_TRUE(net.addExpander(5, kStaticAddress));
    net.injectFault(5, Fault::SlowRadio);
    post(mailbox({0x0A, 0x71, 0x80, 0x08, 0x06, 0x01}));
    clock.advance(kTakeMs + 6'000);
    EXPECT_EQ(answerBuffer().at(0), 0x00);
    clock.advance(FaultPlan{}.slowRadioMs - 6'000);
    EXPECT_EQ(answerBuffer().at(0), 0x0A);
}

TEST_F(NetworkTest, NodeSendingItsLevelsPutsThemIntoTheAnswerBufferWithANewSequence) {
    SimNetwork& net = network(Routing::Static);
    ASSERT_TRUE(net.addExpander(5, kStaticAddress));
    ASSERT_TRUE(net.addExpander(6, 0x100, 0x11));
    clock.advance(5000);
    const std::uint8_t sequence = readRam(0x0897, 1).at(0);
    EXPECT_EQ(answerBuffer(), Bytes(16, 0));  // nobody sends

    net.withNode(5, [](ExpanderState& s) { s.levelsSending = true; });
    net.withNode(6, [](ExpanderState& s) { s.levelsSending = true; });
    std::vector<Bytes> heads;
    Bytes first;
    for (int k = 0; k < 18; ++k) {
        clock.advance(kLevelsPacketMs);
        const Bytes a = answerBuffer();
        if (k == 0) first = a;
        heads.push_back(Bytes(a.begin(), a.begin() + 5));
    }
    EXPECT_EQ(readRam(0x0897, 1).at(0), static_cast<std::uint8_t>(sequence + 18));
    // Node 5: its device levels from 0x0500 in chunks of eight, then noise and branch levels from 0x0670.
    EXPECT_EQ(heads[0], (Bytes{0x0A, 0x00, 0x05, 0x00, 0xF5}));
    EXPECT_EQ(heads[1], (Bytes{0x0A, 0x00, 0x05, 0x08, 0xF5}));
    EXPECT_EQ(heads[7], (Bytes{0x0A, 0x00, 0x05, 0x38, 0xF5}));
    EXPECT_EQ(heads[8], (Bytes{0x0A, 0x00, 0x05, 0x70, 0xF6}));
    // Node 6, of identity 0x11, reports its branch levels from 0x03C0.
    EXPECT_EQ(heads[17], (Bytes{0x0A, 0x00, 0x06, 0xC0, 0xF3}));
    const Bytes levels = net.withNode(5, [](ExpanderState& s) {
        Bytes b;
        for (std::uint32_t a = 0x0500; a < 0x0508; ++a) b.push_back(s.memory.ram(a));
        return b;
    });
    EXPECT_EQ(Bytes(first.begin() + 5, first.begin() + 13), levels);
}

TEST_F(NetworkTest, LevelPacketsWaitForThePcsExchangeAndCarryTheLinkBlockInDynamicRouting) {
    SimNetwork& net = network(Routing::Dynamic);
    ASSERT_TRUE(net.addRouter(2));
    net.withNode(18, [](ExpanderState& s) { s.levelsSending = true; });
    // A read of router 2's identity block: its answer stays in the buffer a while.
    const Bytes answer = roundTrip(mailbox({0x09, 0x32, 0x20, 0x01, 0x00, 0xE0}));
    EXPECT_EQ(answer.at(4), 0xE0);
    clock.advance(kLevelsPacketMs);
    EXPECT_EQ(answerBuffer(), answer);
    clock.advance(kAnswerKeptMs);
    // A router reports only its link block.
    const Bytes block = answerBuffer();
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 6), (Bytes{0x0A, 0x20, 18, 0xF0, 0xFB, 0x01}));
}

}  // namespace
}  // namespace vessari::sim
