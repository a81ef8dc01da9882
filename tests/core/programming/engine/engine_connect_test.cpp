// The engine's connections against the simulated expander: poll with progress and Cancel, login with the
// right codes, read-out, and where the identity bytes are kept.
#include <cstring>

#include "core/model/access_code.h"
#include "tests/core/programming/engine/engine_fixture.h"

namespace vessari::test {
namespace {

// A request frame to the expander: header, length, data, XOR.
Bytes frame(Bytes data) {
    Bytes f{LINK_HDR_EXPANDER, static_cast<std::uint8_t>(data.size() - 1)};
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(XorChecksum(f.data(), f.size()));
    return f;
}

const Bytes kPoll = frame({0x00, 0x00, 0x00, 0x01});
const Bytes kLogin4725 = frame({0x07, 0x47, 0x25, 0xA5, 0x5A});
const Bytes kReadIdentity = frame({0x00, 0x00, 0x4C, 0x01});
const Bytes kReadSubtype = frame({0x00, 0x02, 0x00, 0x01});

AccessCode codeOf(const AccessCodeBytes& field) {
    return {field[0], field[1], field[2], field[3]};
}

class ConnectTest : public EngineTest {
protected:
    void setPendingChange(AccessCodeBytes& newCode, std::uint32_t& stateWord, std::uint16_t digits) {
        storeAccessCode(newCode, makeAccessCode(digits));
        ExpanderStateBits::CodeChangePending::assign(stateWord, 1);
    }
    AccessCode deviceCode() {
        return device().withState([](sim::ExpanderState& s) { return s.accessCode; });
    }
};

TEST_F(ConnectTest, ExpanderConnectionPollsLogsInAndReadsIdentityAndSubtype) {
    device().withState([](sim::ExpanderState& s) {
        s.setIdentity(0x25);
        s.setSubtype(0x10);
    });
    dialog->m_nExpander = 0;
    dialog->m_bCancel = true;
    const auto identityBefore = model->ExpanderIdentity[0];
    const auto start = clock.now();

    ConnectionInfo id;
    EXPECT_EQ(dialog->ConnectExpander(false, id), kRunOk);
    EXPECT_EQ(id.identity, 0x25);
    EXPECT_EQ(id.subtype, 0x10);
    EXPECT_EQ(wire(), (std::vector<Bytes>{kPoll, kLogin4725, kReadIdentity, kReadSubtype}));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_FALSE(dialog->m_bCancel);
    EXPECT_EQ(view.statuses, (std::vector<std::string>{"Establish communication with an expander",
                                                       "Enter/change access password"}));
    EXPECT_GE(clock.now() - start, 240u);  // a 120 ms pause after each status text
    EXPECT_TRUE(messages.texts().empty());
    // The caller stores the bytes once it knows which node answered.
    EXPECT_EQ(model->ExpanderIdentity[0], identityBefore);
}

TEST_F(ConnectTest, CancelDuringThePollEndsItWithNoResponse) {
    device().injectFault(sim::Fault::BrokenChecksum);
    view.onPump = [this](int) { dialog->m_bCancel = true; };
    dialog->m_nExpander = 3;
    ConnectionInfo id;
    EXPECT_EQ(dialog->ConnectExpander(false, id), kRunStopped);
    EXPECT_EQ(wire().size(), 1u);
    const auto shown = messages.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "No response from expander!");
    EXPECT_EQ(shown[0].caption, "Link error");
    EXPECT_EQ(shown[0].icon, MsgIcon::Error);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(view.percents.back(), "2%");
    EXPECT_EQ(view.bars.back(), 2);
}

TEST_F(ConnectTest, SilentExpanderShowsThePollProgressAndGivesUp) {
    device().injectFault(sim::Fault::Silence);
    ConnectionInfo id;
    EXPECT_EQ(dialog->ConnectExpander(false, id), kRunStopped);
    EXPECT_EQ(wire().size(), 5u);
    // Budgets 39, 28, 17, 6 and -5 after the five silent attempts; the bar stops at 100.
    EXPECT_EQ(view.percents, (std::vector<std::string>{"22%", "44%", "66%", "88%", "100%"}));
    EXPECT_EQ(view.bars, (std::vector<int>{22, 44, 66, 88, 100}));
    EXPECT_EQ(view.pumps, 5);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from expander!"});
}

TEST_F(ConnectTest, RouterConnectionHasItsOwnTexts) {
    device().injectFault(sim::Fault::Silence);
    dialog->m_nExpander = 18;
    ConnectionInfo id;
    EXPECT_EQ(dialog->ConnectRouter(false, id), kRunStopped);
    EXPECT_EQ(view.statuses.at(0), "Establish communication with a router");
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from Ostra!"});
}

TEST_F(ConnectTest, PortThatDoesNotOpenGivesTenForAnExpanderAndOneForARouter) {
    setFieldText(settings.PortPath, sizeof settings.PortPath, "/nonexistent/ttyVessari");
    const struct {
        int node;
        int expected;
    } cases[] = {{3, kRunStopped}, {18, kRunConnectFailed}};
    for (const auto& c : cases) {
        messages.clear();
        dialog->m_nExpander = c.node;
        ConnectionInfo id;
        const int result =
            c.node < 16 ? dialog->ConnectExpander(false, id) : dialog->ConnectRouter(false, id);
        EXPECT_EQ(result, c.expected) << c.node;
        EXPECT_EQ(messages.texts(), std::vector<std::string>{
                                        "Can't find COM3!\nThe resource might be used by another program."});
    }
    EXPECT_TRUE(wire().empty());
}

TEST_F(ConnectTest, RefusedLoginClosesThePortWithTheLinkResult) {
    device().withState([](sim::ExpanderState& s) { s.accessCode = makeAccessCode(0x9999); });
    dialog->m_nExpander = 2;
    ConnectionInfo id;
    EXPECT_EQ(dialog->ConnectExpander(false, id), kLinkDenied);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Wrong access password (or operation parameters)!"});
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(ConnectTest, FailedReadOutClosesThePortWithTwo) {
    device().injectFault(sim::Fault::Silence, sim::FaultPlan::kAlways, 2);  // after the poll and the login
    ConnectionInfo id;
    EXPECT_EQ(dialog->ConnectExpander(false, id), kRunExchangeFailed);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from device!"});
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(ConnectTest, NodeCodeChangeGoesWithItsOwnLogin) {
    auto& e = model->Expanders[4];
    setPendingChange(e.NewAccessCode, e.ExpanderState, 0x1234);
    dialog->m_nExpander = 4;
    ConnectionInfo id;
    EXPECT_EQ(dialog->ConnectExpander(false, id), kRunOk);
    EXPECT_EQ(wire().at(1), frame({0x07, 0x47, 0x25, 0xA5, 0x5A, 0x12, 0x34, 0xA5, 0x5A}));
    EXPECT_EQ(codeOf(e.AccessCode), makeAccessCode(0x1234));
    EXPECT_FALSE(ExpanderStateBits::CodeChangePending::test(e.ExpanderState));
    EXPECT_EQ(deviceCode(), makeAccessCode(0x1234));
}

TEST_F(ConnectTest, LoginWithTheCnCodesSendsTheCnCodeChangeOnlyToTheCn) {
    auto& cn = model->Expanders[0];
    const struct {
        int node;
        bool changeSent;
    } cases[] = {{0, true}, {5, false}, {18, false}};
    for (const auto& c : cases) {
        storeAccessCode(cn.AccessCode, kDefaultAccessCode);
        setPendingChange(cn.NewAccessCode, cn.ExpanderState, 0x1234);
        device().withState([](sim::ExpanderState& s) {
            s.accessCode = kDefaultAccessCode;
            s.loggedIn = false;
        });
        device().clearRequests();
        dialog->m_nExpander = c.node;
        ConnectionInfo id;
        const int result = c.node < 16 ? dialog->ConnectExpander(true, id) : dialog->ConnectRouter(true, id);
        ASSERT_EQ(result, kRunOk) << c.node;
        const Bytes login = wire().at(1);
        EXPECT_EQ(login.size(), c.changeSent ? 12u : 8u) << c.node;
        EXPECT_EQ(ExpanderStateBits::CodeChangePending::test(cn.ExpanderState), !c.changeSent) << c.node;
        EXPECT_EQ(codeOf(cn.AccessCode), c.changeSent ? makeAccessCode(0x1234) : kDefaultAccessCode)
            << c.node;
        EXPECT_EQ(deviceCode(), c.changeSent ? makeAccessCode(0x1234) : kDefaultAccessCode) << c.node;
        port.Close();
    }
}

TEST_F(ConnectTest, RouterLoginUsesTheRouterCodes) {
    auto& router = model->Routers[2];
    storeAccessCode(router.NewAccessCode, makeAccessCode(0x0042));
    router.RouterFlags = RouterFlagsBits::CodeChangePending::set(router.RouterFlags, 1);
    dialog->m_nExpander = 18;
    ConnectionInfo id;
    EXPECT_EQ(dialog->ConnectRouter(false, id), kRunOk);
    EXPECT_EQ(wire().at(1).size(), 12u);
    EXPECT_EQ(codeOf(router.AccessCode), makeAccessCode(0x0042));
    EXPECT_FALSE(RouterFlagsBits::CodeChangePending::test(router.RouterFlags));
}

TEST_F(ConnectTest, IdentityIsKeptUnderTheNodeThatAnswered) {
    const ConnectionInfo id{0x5A, 0x20};
    const struct {
        int requested;
        int number;
        std::uint16_t code;
        int storedUnder;  // -1: nowhere
    } cases[] = {
        {5, 5, kOwnSystemCode, 5},     // the requested node answered
        {5, 3, 0xFF00, 5},             // a cleared node becomes the requested one
        {5, 0, kOwnSystemCode, 0},     // the CN, for a remote operation
        {5, 3, kOwnSystemCode, -1},    // another node: the checks will refuse it
        {0, 0, kOwnSystemCode, 0},     // the CN itself
        {18, 18, kOwnSystemCode, 18},  // a router
        {18, 0, kOwnSystemCode, 0},    // the CN for a remote router operation
        {18, 3, kOwnSystemCode, -1},
    };
    for (const auto& c : cases) {
        auto before = std::make_unique<SystemModel>();
        std::memcpy(before.get(), model.get(), sizeof(SystemModel));
        dialog->m_nExpander = c.requested;
        dialog->StoreConnectedIdentity(id, c.number, c.code);
        if (c.storedUnder >= 0 && c.storedUnder < 16) {
            EXPECT_EQ(model->ExpanderIdentity[c.storedUnder], 0x5A) << c.requested << "/" << c.number;
            EXPECT_EQ(model->ExpanderSubtype[c.storedUnder], 0x20u);
            model->ExpanderIdentity[c.storedUnder] = before->ExpanderIdentity[c.storedUnder];
            model->ExpanderSubtype[c.storedUnder] = before->ExpanderSubtype[c.storedUnder];
        } else if (c.storedUnder >= 16) {
            EXPECT_EQ(model->Routers[c.storedUnder - 16].Identity, 0x5A);
            EXPECT_EQ(model->RouterSubtype[c.storedUnder - 16], 0x20u);
            model->Routers[c.storedUnder - 16].Identity = before->Routers[c.storedUnder - 16].Identity;
            model->RouterSubtype[c.storedUnder - 16] = before->RouterSubtype[c.storedUnder - 16];
        }
        // Nothing else was touched.
        EXPECT_EQ(std::memcmp(before.get(), model.get(), sizeof(SystemModel)), 0)
            << c.requested << "/" << c.number;
    }
}

}  // namespace
}  // namespace vessari::test
