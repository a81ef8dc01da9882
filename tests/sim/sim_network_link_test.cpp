// The simulated network end to end through a pty: the PC writes the CN's mailbox and reads its answer
// buffer, address table and link masks with the expander link's memory commands.
#include <array>

#include "core/link/expander_session.h"
#include "core/programming/settings_memory.h"
#include "sim/sim_network.h"
#include "tests/core/link/link_fixture.h"

namespace vessari::test {
namespace {

constexpr std::uint16_t kSystemCode = 0x5A3C;
constexpr int kMailboxReads = 50;  // the PC's reads of mailbox byte 0, 10 ms apart

class NetworkLinkTest : public LinkTest {
protected:
    sim::SimNetwork& network(sim::Routing routing) {
        m_network = std::make_unique<sim::SimNetwork>(device(), routing, kSystemCode);
        loginDirectly();
        return *m_network;
    }

    // Writes the request and reads byte 0 until the CN has taken it; the reads it took.
    int post(const Bytes& request) {
        EXPECT_EQ(WriteRam(port, kRamCommandMailbox, request), kLinkOk);
        for (int n = 1; n <= kMailboxReads; ++n) {
            std::array<std::uint8_t, 1> byte0{};
            EXPECT_EQ(ReadRam(port, kRamCommandMailbox, byte0), kLinkOk);
            if (byte0[0] == 0) return n;
            clock.sleep(10);
        }
        return 0;
    }
    // Reads the answer buffer until byte 0 is set, over at most `limitMs` on the clock.
    Bytes awaitAnswer(std::uint64_t limitMs = 6'000) {
        const std::uint64_t start = clock.now();
        Bytes buffer(kMailboxSize);
        while (clock.now() - start <= limitMs) {
            EXPECT_EQ(ReadRam(port, kRamRadioAnswerBuffer, buffer), kLinkOk);
            if (buffer[0] != 0) return buffer;
            clock.sleep(50);
        }
        return Bytes(kMailboxSize, 0);
    }
    Bytes readRam(std::uint16_t address, std::size_t count) {
        Bytes out(count);
        EXPECT_EQ(ReadRam(port, address, out), kLinkOk);
        return out;
    }

private:
    std::unique_ptr<sim::SimNetwork> m_network;
};

Bytes padded(Bytes head) {
    head.resize(kMailboxSize, 0);
    return head;
}

TEST_F(NetworkLinkTest, RadioWriteAndReadThroughTheCnsMailbox) {
    sim::SimNetwork& net = network(sim::Routing::Static);
    ASSERT_TRUE(net.addExpander(5, 0x1C6));
    // 8 bytes to 0x7800 of expander 5 (1.3.0.1.2), offset 0x800
    const Bytes write = padded({0x0A, 0x71, 0x80, 0x00, 0xE8, 1, 2, 3, 4, 5, 6, 7, 8});
    const int reads = post(write);
    EXPECT_GT(reads, 1) << "the CN takes a request a moment after it was written";
    EXPECT_EQ(awaitAnswer(), padded({0x0A, 0x00, 0x05, 0x00, 0xE8, 1, 2, 3, 4, 5, 6, 7, 8}));

    // and back: 8 bytes of 0x7800 (offset 0x800, count 8)
    ASSERT_GT(post(padded({0x09, 0x71, 0x80, 0x01, 0x00, 0xE8})), 0);
    EXPECT_EQ(awaitAnswer(), padded({0x0A, 0x00, 0x05, 0x00, 0xE8, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(net.withNode(5, [](sim::ExpanderState& s) { return s.memory.rom(0x7807); }), 8);
}

TEST_F(NetworkLinkTest, TheCnsAddressTableAndLinkMasksAreReadAsTheCheckReadsThem) {
    sim::SimNetwork& net = network(sim::Routing::Dynamic);
    ASSERT_TRUE(net.addExpander(4));
    ASSERT_TRUE(net.addRouter(2));
    // expander 4: 1 byte at 0x6780 + 2n; router 2: 1 byte at 0x6781 + 2r
    Bytes entry(1);
    ASSERT_EQ(ReadRom(port, 0x6780 + 2 * 4, entry), kLinkOk);
    EXPECT_EQ(entry, Bytes{0x24});
    ASSERT_EQ(ReadRom(port, 0x6781 + 2 * 2, entry), kLinkOk);
    EXPECT_EQ(entry, Bytes{0x32});
    EXPECT_EQ(readRam(kRamLinkMask, 2), (Bytes{0x11, 0x00}));
    EXPECT_EQ(readRam(kRamRouterLinkMask, 2), (Bytes{0x04, 0x00}));
    net.setHeard(4, false);
    EXPECT_EQ(readRam(kRamLinkMask, 2), (Bytes{0x01, 0x00}));
}

TEST_F(NetworkLinkTest, AStuckMailboxOutlastsThePcsFiftyReads) {
    sim::SimNetwork& net = network(sim::Routing::Dynamic);
    ASSERT_TRUE(net.addExpander(5));
    net.injectFault(0, sim::Fault::MailboxStuck);
    EXPECT_EQ(post(padded({0x0A, 0x25, 0x20, 0x05, 0x40, 0x00, 0x05, 0x0B})), 0);
    EXPECT_TRUE(messages.texts().empty());
}

}  // namespace
}  // namespace vessari::test
