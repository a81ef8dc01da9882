// The engine's checks against the simulated expander (identity block, the CN's address table and link
// masks), the device firmware table, the completion and the progress time text.
#include <array>

#include "core/model/device_names.h"
#include "sim/sim_network.h"
#include "tests/core/programming/engine/engine_fixture.h"

namespace vessari::test {
namespace {

using Block = std::array<std::uint8_t, 8>;

// An identity block with system code `code`, byte 2 and the number in byte 6.
Block identityBlock(std::uint16_t code, std::uint8_t byte2, std::uint8_t number) {
    // Bytes 0-1 carry the system code high byte first, so identityBlock(0xFF00, ...) begins FF 00.
    // Bytes 4 and 7 are fixed at 0x33 and 0x0F in every block.
    return {static_cast<std::uint8_t>(code >> 8),
            static_cast<std::uint8_t>(code & 0xFF),
            byte2,
            0,
            0x33,
            0,
            number,
            0x0F};
}

class CheckTest : public EngineTest {
protected:
    // Every check in these tests needs the direct link to the simulated expander, which
    // connectDirectly opens after the fixture's own setup.
    void SetUp() override {
        EngineTest::SetUp();
        connectDirectly();
    }
};

// The cases show how the node number comes from bytes 2 and 6: byte 2 0x25 with byte 6 0x05 gives
// expander 5, while byte 2 0x33 gives 19, router 3 in the 16-31 numbering.
TEST_F(CheckTest, IdentityBlockGivesSystemCodeAndNodeNumber) {
    const struct {
        Block block;
        std::uint16_t code;
        int number;
    } cases[] = {
        {identityBlock(0x1234, 0x25, 0x05), 0x1234, 5},
        {identityBlock(0x1234, 0x33, 0xA3), 0x1234,
         19},  // a router: byte 2 0x20 | 0x13, high nibble of byte 6 ignored
        {identityBlock(0x1234, 0x2F, 0x0F), 0x1234, 15},  // 0x20 | 0x0F is still an expander
        {identityBlock(0xFF00, 0x00, 0x00), 0xFF00, 0},
    };
    for (const auto& c : cases) {
        setIdentityBlock(c.block);
        // Clearing the recorded requests in each case leaves wire() holding only this check's
        // single read.
        device().clearRequests();
        std::uint16_t code = 0;
        int number = -1;
        // With flags 0, every block passes, even the cleared 0xFF00 one, so only the read and the
        // decoding are tested.
        EXPECT_EQ(dialog->CheckConnectedExpander(0, code, number), kRunOk);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(number, c.number);
        // This is one request: 0xDA, then length 3 for four data bytes, then 0x01 0x60 0x00 0x08,
        // then the XOR of all bytes before it, 0xDA^0x03^0x01^0x60^0x08 = 0xB0.
        EXPECT_EQ(wire(), (std::vector<Bytes>{{0xDA, 0x03, 0x01, 0x60, 0x00, 0x08, 0xB0}}));
        EXPECT_TRUE(port.IsOpen());
    }
    EXPECT_TRUE(messages.texts().empty());
}

// Each flag bit selects one check. 0x008 refuses a cleared node. 0x004 refuses another system but
// lets a cleared one through. 0x001 accepts only the own code 0x1234. 0x200 wants number 0. 0x100
// wants the number set in m_nExpander.
TEST_F(CheckTest, EveryCheckFlagWithItsMessageAndCaption) {
    // The other-system text shows only the code's high byte, as two lowercase hex digits padded
    // with a space. So 0x0534 gives " 5XX", and 0x1235, refused by 0x001, still reads "12XX".
    const std::string otherSystem = "Programming error (different system codes)";
    // The number in these texts is the node's name: byte 2 0x23 reads Ostra3, and 0x33 reads
    // Ostra-M3.
    const std::string coordinator = "Error (expander isn't a coordinator of the system)";
    const std::string numbers = "Error (expanders' different numbers)";
    const struct {
        int flags;
        Block block;
        int requested;
        std::string text;  // empty: the check passes
        std::string caption;
    } cases[] = {
        {0x008, identityBlock(0xFF00, 0, 0), 0, "Expander is cleared. \nIt should be previously programmed",
         "Programming error"},
        {0x008, identityBlock(0x1234, 0, 0), 0, "", ""},
        {0x004, identityBlock(0xFF00, 0, 0), 0, "", ""},
        {0x004, identityBlock(0x1234, 0, 0), 0, "", ""},
        {0x004, identityBlock(0x5634, 0, 0), 0,
         "Expander, which is connected to a PC, belongs to another system (56XX)", otherSystem},
        {0x004, identityBlock(0x0534, 0, 0), 0,
         "Expander, which is connected to a PC, belongs to another system ( 5XX)", otherSystem},
        {0x001, identityBlock(0x1234, 0, 0), 0, "", ""},
        {0x001, identityBlock(0xFF00, 0, 0), 0,
         "Expander, which is connected to a PC, belongs to another system (ffXX)", otherSystem},
        {0x001, identityBlock(0x1235, 0, 0), 0,
         "Expander, which is connected to a PC, belongs to another system (12XX)", otherSystem},
        {0x200, identityBlock(0x1234, 0x20, 0), 0, "", ""},
        {0x200, identityBlock(0x1234, 0x23, 3), 0,
         "Expander, which is connected with a PC, must be \nwireless system coordinator and must have the "
         "number 0.\nInstead, it has number Ostra3.",
         coordinator},
        {0x200, identityBlock(0x1234, 0x33, 3), 0,
         "Expander, which is connected with a PC, must be \nwireless system coordinator and must have the "
         "number 0.\nInstead, it has number Ostra-M3.",
         coordinator},
        {0x100, identityBlock(0x1234, 0x25, 5), 5, "", ""},
        {0x100, identityBlock(0x1234, 0x23, 3), 5,
         "Expander, which is connected to a PC, has the number Ostra3.", numbers},
        {0x100, identityBlock(0x1234, 0x35, 5), 5,
         "Expander, which is connected to a PC, has the number Ostra-M5.", numbers},
        // The checks run in order: a cleared node fails 0x008 before 0x001.
        {0x009, identityBlock(0xFF00, 0, 0), 0, "Expander is cleared. \nIt should be previously programmed",
         "Programming error"},
        {0x301, identityBlock(0x5634, 0x23, 3), 5,
         "Expander, which is connected to a PC, belongs to another system (56XX)", otherSystem},
    };
    for (const auto& c : cases) {
        // A failed check closes the port, so each case reopens it first.
        ASSERT_EQ(port.Open(), kOpenOk);
        messages.clear();
        setIdentityBlock(c.block);
        dialog->m_nExpander = c.requested;
        std::uint16_t code = 0;
        int number = 0;
        const int result = dialog->CheckConnectedExpander(c.flags, code, number);
        const std::string where = "flags " + std::to_string(c.flags) + " " + c.text;
        // An empty text marks a passing case: the result is ok, no message is shown and the port
        // stays open.
        if (c.text.empty()) {
            EXPECT_EQ(result, kRunOk) << where;
            EXPECT_TRUE(messages.texts().empty()) << where;
            EXPECT_TRUE(port.IsOpen()) << where;
            continue;
        }
        // Every failing check gives kRunStopped and exactly one error box, whichever check failed,
        // and it closes the port.
        EXPECT_EQ(result, kRunStopped) << where;
        const auto shown = messages.shown();
        ASSERT_EQ(shown.size(), 1u) << where;
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].caption, c.caption);
        EXPECT_EQ(shown[0].icon, MsgIcon::Error);
        EXPECT_FALSE(port.IsOpen()) << where;
    }
}

TEST_F(CheckTest, FailedIdentityReadClosesThePortWithTwo) {
    // A silent expander makes the identity read fail before any flag is tested; the result differs
    // from a failed check, and the port is closed as well.
    device().injectFault(sim::Fault::Silence);
    std::uint16_t code = 0;
    int number = 0;
    EXPECT_EQ(dialog->CheckConnectedExpander(0x004, code, number), kRunExchangeFailed);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from device!"});
    EXPECT_FALSE(port.IsOpen());
}

// The CN of a simulated radio network, wired to the PC.
class CoordinatorTest : public CheckTest {
protected:
    // The model's DynamicRouting flag is set to match the simulated network, so the engine reads
    // the CN's address table in the form the network wrote it.
    void makeNetwork(sim::Routing routing) {
        network = std::make_unique<sim::SimNetwork>(device(), routing, kOwnSystemCode);
        SystemFlagsBits::DynamicRouting::assign(model->SystemFlags, routing == sim::Routing::Dynamic ? 1 : 0);
    }

    // Only makeNetwork builds this; each test adds its own nodes to it.
    std::unique_ptr<sim::SimNetwork> network;
};

// A node missing from the CN's table gives kRunExchangeFailed, one "Error" box and a closed port.
// As the text shows, 18 stands for router 2.
TEST_F(CoordinatorTest, UnknownNodeIsRefusedWithThePortClosed) {
    makeNetwork(sim::Routing::Dynamic);
    ASSERT_TRUE(network->addExpander(2));  // expander 2 known, router 2 and expander 3 not
    const struct {
        int node;
        std::string text;
    } cases[] = {
        {3,
         "Expander 3 unknown CN (Ostra0). It wasn't programmed, \nor after its programming the CN (Ostra0) "
         "hasn't been reprogrammed."},
        {18,
         "Router 2 is unknown to NC (Ostra 0). It wasn't programmed, \nor after its programming the CN "
         "(Ostra0) hasn't been reprogrammed."},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(port.Open(), kOpenOk);
        messages.clear();
        EXPECT_EQ(dialog->CheckKnownToCoordinator(c.node), kRunExchangeFailed);
        const auto shown = messages.shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].caption, "Error");
        EXPECT_EQ(shown[0].icon, MsgIcon::Error);
        EXPECT_FALSE(port.IsOpen());
    }
}

// For each node the engine reads its entry and then the link mask for its kind; both nodes here
// are listed and heard.
TEST_F(CoordinatorTest, KnownNodeThatTheCnHearsPasses) {
    makeNetwork(sim::Routing::Dynamic);
    ASSERT_TRUE(network->addExpander(3));
    ASSERT_TRUE(network->addRouter(2));
    EXPECT_EQ(dialog->CheckKnownToCoordinator(3), kRunOk);
    EXPECT_EQ(dialog->CheckKnownToCoordinator(18), kRunOk);
    // One byte of the entry, then the two bytes of the expanders' or the routers' link mask.
    const std::vector<Bytes> frames{
        {0xDA, 0x03, 0x01, 0x67, 0x86, 0x01, 0x38},
        {0xDA, 0x03, 0x00, 0x00, 0xBC, 0x02, 0x67},
        {0xDA, 0x03, 0x01, 0x67, 0x85, 0x01, 0x3B},
        {0xDA, 0x03, 0x00, 0x0B, 0xFC, 0x02, 0x2C},
    };
    EXPECT_EQ(wire(), frames);
    // A passing check leaves the port open and shows nothing.
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(messages.texts().empty());
}

// A node that is listed but that the CN does not hear gives kRunConnectFailed. Unlike an unknown
// node, it keeps the port open, so the cases run without reopening it.
TEST_F(CoordinatorTest, NodeTheCnDoesNotHearGivesOneWithThePortOpen) {
    makeNetwork(sim::Routing::Dynamic);
    ASSERT_TRUE(network->addExpander(3));
    ASSERT_TRUE(network->addRouter(2));
    ASSERT_TRUE(network->addExpander(4));
    network->setHeard(3, false);
    network->setHeard(18, false);
    const struct {
        int node;
        std::string text;
    } cases[] = {{3, "Expander 3 doesn't have link with CN (Ostra 0)!"},
                 {18, "Router 2 is in no connection with CN (Ostra 0)!"}};
    for (const auto& c : cases) {
        messages.clear();
        EXPECT_EQ(dialog->CheckKnownToCoordinator(c.node), kRunConnectFailed);
        const auto shown = messages.shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].caption, "Error");
        EXPECT_TRUE(port.IsOpen());
    }
    // Expander 4 is still heard, so its check passes after the two failures, on the same open
    // port.
    EXPECT_EQ(dialog->CheckKnownToCoordinator(4), kRunOk);
}

// In static routing, each entry is two bytes. Expander 9's entry sits at table offsets 18 and 19
// and is fetched in one request carrying 0x67 0x92 and the count 2.
TEST_F(CoordinatorTest, StaticRoutingReadsBothAddressBytesAndTheHighMaskByte) {
    makeNetwork(sim::Routing::Static);
    ASSERT_TRUE(network->addExpander(9, 0x001));  // address 0.0.0.0.1: only the second byte is not 0
    EXPECT_EQ(dialog->CheckKnownToCoordinator(9), kRunOk);
    EXPECT_EQ(wire().at(0), (Bytes{0xDA, 0x03, 0x01, 0x67, 0x92, 0x02, 0x2F}));
    network->setHeard(9, false);
    // Listed but not heard gives kRunConnectFailed with the port still open. The next check asks
    // for node 10, which was never added, and that one closes the port.
    EXPECT_EQ(dialog->CheckKnownToCoordinator(9), kRunConnectFailed);
    EXPECT_EQ(dialog->CheckKnownToCoordinator(10), kRunExchangeFailed);
    EXPECT_FALSE(port.IsOpen());
}

// A static entry is known by the address its two bytes give, as the reading of the CN takes it (the table of
// the address table's codec has the same cases): 00 16 and 00 3F give address 0, the CN's own, and list no
// expander; 00 40 gives address 1.
TEST_F(CoordinatorTest, StaticEntryIsKnownByTheAddressItGives) {
    makeNetwork(sim::Routing::Static);
    ASSERT_TRUE(network->addExpander(9, 0x155));
    const struct {
        std::uint8_t b0, b1;
        bool known;
    } cases[] = {{0x00, 0x00, false}, {0x00, 0x16, false}, {0x00, 0x3F, false},
                 {0x00, 0x40, true},  {0x55, 0x40, true},  {0x01, 0x3F, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << int(c.b0) << ' ' << int(c.b1));
        // The two entry bytes are written straight into the simulated ROM, replacing the entry
        // that addExpander wrote for node 9.
        device().withState([&](sim::ExpanderState& s) {
            s.memory.setRom(kRomExpanderAddressTable + 18, c.b0);
            s.memory.setRom(kRomExpanderAddressTable + 19, c.b1);
        });
        // Only an unknown case closes the port, so it is reopened only after one.
        if (!port.IsOpen()) {
            ASSERT_EQ(port.Open(), kOpenOk);
        }
        messages.clear();
        EXPECT_EQ(dialog->CheckKnownToCoordinator(9), c.known ? kRunOk : kRunExchangeFailed);
        EXPECT_EQ(messages.texts(),
                  c.known
                      ? std::vector<std::string>{}
                      : std::vector<std::string>{"Expander 9 unknown CN (Ostra0). It wasn't programmed, \nor "
                                                 "after its programming the CN (Ostra0) hasn't been "
                                                 "reprogrammed."});
    }
}

// A status answer to the first read gives kRunConnectFailed and closes the port.
TEST_F(CoordinatorTest, FailedReadClosesThePortWithOne) {
    makeNetwork(sim::Routing::Dynamic);
    ASSERT_TRUE(network->addExpander(3));
    // Answers with a status no read takes, at once, so the test does not wait for read time-outs.
    device().injectFault(sim::Fault::StatusAnswer);
    EXPECT_EQ(dialog->CheckKnownToCoordinator(3), kRunConnectFailed);
    EXPECT_FALSE(port.IsOpen());
    // The old plan is cleared before the second is set, so it cannot hit the entry read again.
    device().withFaults([](sim::FaultPlan& f) { f.clear(); });
    device().injectFault(sim::Fault::StatusAnswer, sim::FaultPlan::kAlways, 1);  // the link mask read
    ASSERT_EQ(port.Open(), kOpenOk);
    // A failed link mask read ends the same way as a failed entry read.
    EXPECT_EQ(dialog->CheckKnownToCoordinator(3), kRunConnectFailed);
    EXPECT_FALSE(port.IsOpen());
}

// The oldest firmware that takes each device, as the device catalogue's types and subtypes; 255 none.
constexpr int N = 255;
// Rows are types 0-14 and columns are subtypes 0-7. For example, type 13 subtype 1 needs version
// 6, and type 2 subtype 7 holds N, so no version takes it.
constexpr int kFirmware[15][8] = {
    {N, N, N, N, N, N, N, N}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 8, 0, N, N}, {0, 8, 8, 0, 10, N, N, N},
    {0, 0, N, N, N, N, N, N}, {0, 0, N, N, N, N, N, N}, {0, N, N, N, N, N, N, N}, {0, 0, N, N, N, N, N, N},
    {N, N, N, N, N, N, N, N}, {2, N, N, N, N, N, N, N}, {N, N, N, N, N, N, N, N}, {2, 2, 2, 2, 11, 2, N, N},
    {N, N, N, N, N, N, N, N}, {4, 6, 4, 4, 4, N, N, N}, {7, 7, 7, 7, N, N, N, N},
};

// Types from 15 on have no row, and no firmware takes them.
int firmwareFor(int type, int subtype) {
    return type < 15 ? kFirmware[type][subtype] : N;
}

// This walks every identity byte, with kinds 0-7 in the high nibble and versions in the low
// nibble, against all 32 types and 8 subtypes, and rebuilds the one expected message for each.
TEST_F(EngineTest, DeviceVersionOverTheWholeTable) {
    for (const int kind : {0, 1, 2, 3, 4, 5, 6, 7}) {
        for (int version = 0; version < 16; ++version) {
            const auto identity = static_cast<std::uint8_t>(kind << 4 | version);
            for (int type = 0; type < 32; ++type) {
                for (int subtype = 0; subtype < 8; ++subtype) {
                    messages.clear();
                    const bool ok = dialog->CheckDeviceVersion(identity, type, subtype);
                    const std::string name = DeviceLongName(type, subtype);
                    const int needed = firmwareFor(type, subtype);
                    std::string expected;
                    // This check comes first: kinds 1-3 take no type above 5, whatever the version
                    // or table entry. So 0x1F with type 13 fails here, although version 15 would
                    // otherwise pass.
                    if (kind >= 1 && kind <= 3 && type > 5) {
                        expected = "Device \n ''" + name + "'' \nsupported only by two-antenna expanders!";
                    } else if (needed == N) {
                        expected =
                            "Device programming \n ''" + name +
                            "'' \nnot supported by the current program version!\n\n"
                            "A newer version of the program can be downloaded from the manufacturer's web "
                            "site.";
                    } else if (version < needed) {
                        // Below the needed version the check fails: identity 0x55 (version 5)
                        // fails type 13 subtype 1, which needs 6, while 0x56 passes.
                        expected = "Device \n ''" + name +
                                   "'' \nsupported only by expanders \nfirmware version " +
                                   std::to_string(needed) + " (or later)!";
                    }
                    // A check passes exactly when no message was expected.
                    ASSERT_EQ(ok, expected.empty()) << int(identity) << " " << type << "/" << subtype;
                    if (ok) {
                        ASSERT_TRUE(messages.texts().empty());
                        continue;
                    }
                    const auto shown = messages.shown();
                    ASSERT_EQ(shown.size(), 1u);
                    ASSERT_EQ(shown[0].text, expected);
                    // Every refusal uses the caption "Versions error".
                    ASSERT_EQ(shown[0].caption, "Versions error");
                }
            }
        }
    }
    // The check sends nothing, since it works only from the identity byte, type and subtype.
    EXPECT_TRUE(wire().empty());
}

TEST_F(EngineTest, DeviceVersionMessagesNameTheDevice) {
    EXPECT_FALSE(dialog->CheckDeviceVersion(0x1F, 13, 0));
    EXPECT_FALSE(dialog->CheckDeviceVersion(0x55, 13, 1));
    EXPECT_TRUE(dialog->CheckDeviceVersion(0x56, 13, 1));
    EXPECT_FALSE(dialog->CheckDeviceVersion(0x5F, 2, 7));
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{
                  "Device \n ''Calvine-R (Voice Sounder)'' \nsupported only by two-antenna expanders!",
                  "Device \n ''Calvine-R (V.sound. with radiotransm.possib.)'' \nsupported only by expanders "
                  "\nfirmware version 6 (or later)!",
                  "Device programming \n '' '' \nnot supported by the current program version!\n\nA newer "
                  "version of the program can be downloaded from the manufacturer's web site.",
              }));
}

// Finishing sends one frame with the single data byte 0x06, whose XOR 0xDA^0x00^0x06 is 0xDC. It
// shows 0% before and 100% after, and it closes the port once the session has ended.
TEST_F(EngineTest, FinishingEndsTheSessionAndClosesThePort) {
    connectDirectly();
    EXPECT_EQ(dialog->FinishProgramming(), kRunOk);
    EXPECT_EQ(wire(), (std::vector<Bytes>{{0xDA, 0x00, 0x06, 0xDC}}));
    EXPECT_EQ(view.statuses, std::vector<std::string>{"Programming completion"});
    EXPECT_EQ(view.percents, (std::vector<std::string>{"0%", "100%"}));
    EXPECT_EQ(view.bars, (std::vector<int>{0, 100}));
    EXPECT_EQ(device().withState([](sim::ExpanderState& s) { return s.sessionsEnded; }), 1);
    EXPECT_FALSE(port.IsOpen());
}

// Without an answer, progress stays at 0%, and the port is closed with kRunExchangeFailed.
TEST_F(EngineTest, FinishingThatIsNotTakenGivesTwo) {
    connectDirectly();
    device().injectFault(sim::Fault::Silence);
    EXPECT_EQ(dialog->FinishProgramming(), kRunExchangeFailed);
    EXPECT_EQ(view.percents, std::vector<std::string>{"0%"});
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from device!"});
    EXPECT_FALSE(port.IsOpen());
}

// Under a minute, the time reads as whole seconds in two places followed by a dot. From 60 s on,
// it reads as minutes and seconds, each in two places, with no dot. Fractions are dropped, so
// 3725.7 s gives 62 min 5 sec (62·60 + 5 = 3725).
TEST(ProgressTime, MinutesAndSeconds) {
    const std::pair<double, const char*> cases[] = {
        {0, " 0 sec."},        {0.99, " 0 sec."},      {5.9, " 5 sec."},        {59, "59 sec."},
        {60, " 1 min  0 sec"}, {135, " 2 min 15 sec"}, {3725, "62 min  5 sec"}, {3725.7, "62 min  5 sec"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatProgressTime(seconds), text) << seconds;
}

}  // namespace
}  // namespace vessari::test
