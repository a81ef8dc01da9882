// The engine's connections against the simulated expander: poll with progress and Cancel, login with the
// right codes, read-out, and where the identity bytes are kept.
#include <cstring>

#include "core/model/access_code.h"
#include "tests/core/programming/engine/engine_fixture.h"

namespace vessari::test {
namespace {

// A request frame to the expander: header, length, data, XOR.
Bytes frame(Bytes data) {
    // The length byte is one less than the data count, so a four-byte request carries 3.
    Bytes f{LINK_HDR_EXPANDER, static_cast<std::uint8_t>(data.size() - 1)};
    for (std::uint8_t b : data) f.push_back(b);
    // The XOR covers the header and the length as well as the data.
    f.push_back(XorChecksum(f.data(), f.size()));
    return f;
}

// These are the frames of a plain connection: a poll, a login with the code 4725, then two reads.
const Bytes kPoll = frame({0x00, 0x00, 0x00, 0x01});
// A login is command 0x07 followed by the four code bytes: the two digit bytes, then 0xA5 0x5A.
const Bytes kLogin4725 = frame({0x07, 0x47, 0x25, 0xA5, 0x5A});
const Bytes kReadIdentity = frame({0x00, 0x00, 0x4C, 0x01});
const Bytes kReadSubtype = frame({0x00, 0x02, 0x00, 0x01});

// Copies the four stored bytes of a model code field into an AccessCode so they can be compared.
AccessCode codeOf(const AccessCodeBytes& field) {
    return {field[0], field[1], field[2], field[3]};
}

class ConnectTest : public EngineTest {
protected:
    // A pending change needs both parts: the new code in NewAccessCode and the CodeChangePending
    // bit of the node's state word.
    void setPendingChange(AccessCodeBytes& newCode, std::uint32_t& stateWord, std::uint16_t digits) {
        storeAccessCode(newCode, makeAccessCode(digits));
        ExpanderStateBits::CodeChangePending::assign(stateWord, 1);
    }
    // Returns the code the simulated expander accepts now, read back after a login to see whether
    // a change went through.
    AccessCode deviceCode() {
        return device().withState([](sim::ExpanderState& s) { return s.accessCode; });
    }
    // The code fields of an expander (0..15) or router (16..31) of the model.
    struct Codes {
        AccessCodeBytes& code;
        AccessCodeBytes& newCode;
        std::uint32_t& state;
    };
    // Routers keep their pending bit in RouterFlags, which these tests read with the same
    // ExpanderStateBits field as an expander's state word.
    Codes codesOf(int node) {
        if (node < 16) {
            auto& e = model->Expanders[node];
            return {e.AccessCode, e.NewAccessCode, e.ExpanderState};
        }
        auto& r = model->Routers[node - 16];
        return {r.AccessCode, r.NewAccessCode, r.RouterFlags};
    }
    // Counts the frames whose first data byte is the login command; the size check keeps short
    // frames from being indexed.
    int loginsSent() {
        int n = 0;
        for (const Bytes& f : wire()) n += f.size() > 3 && f[2] == EXP_CMD_LOGIN;
        return n;
    }
};

// A plain connection returns ok, takes the identity and subtype from the simulated device, and
// leaves the port open.
TEST_F(ConnectTest, ExpanderConnectionPollsLogsInAndReadsIdentityAndSubtype) {
    device().withState([](sim::ExpanderState& s) {
        s.setIdentity(0x25);
        s.setSubtype(0x10);
    });
    dialog->m_nExpander = 0;
    // A Cancel pressed beforehand does not stop the connection, and m_bCancel is false afterwards.
    dialog->PressCancel();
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

// Broken checksums keep the poll from succeeding. The Cancel pressed on the first window pump ends
// it after a single frame, with kRunStopped and progress at 2%.
TEST_F(ConnectTest, CancelDuringThePollEndsItWithNoResponse) {
    device().injectFault(sim::Fault::BrokenChecksum);
    view.onPump = [this](int) { dialog->PressCancel(); };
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

// Five polls go unanswered before the expander is given up on, and progress rises in steps of 22,
// capped at 100.
TEST_F(ConnectTest, SilentExpanderShowsThePollProgressAndGivesUp) {
    device().injectFault(sim::Fault::Silence);
    ConnectionInfo id;
    EXPECT_EQ(dialog->ConnectExpander(false, id), kRunStopped);
    EXPECT_EQ(wire().size(), 5u);
    // Budgets 39, 28, 17, 6 and -5 after the five silent attempts; the bar stops at 100.
    EXPECT_EQ(view.percents, (std::vector<std::string>{"22%", "44%", "66%", "88%", "100%"}));
    EXPECT_EQ(view.bars, (std::vector<int>{22, 44, 66, 88, 100}));
    // The window is pumped during each pause, not only after it.
    EXPECT_GE(view.pumps, 5 * 5);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from expander!"});
}

// Node 18 gets the router's own status text and no-response message, with the same kRunStopped
// result.
TEST_F(ConnectTest, RouterConnectionHasItsOwnTexts) {
    device().injectFault(sim::Fault::Silence);
    dialog->m_nExpander = 18;
    ConnectionInfo id;
    EXPECT_EQ(dialog->ConnectRouter(false, id), kRunStopped);
    EXPECT_EQ(view.statuses.at(0), "Establish communication with a router");
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from Ostra!"});
}

// When the port cannot be opened, no frame is sent and the message is the same, but the results
// differ: kRunStopped for an expander and kRunConnectFailed for a router.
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
        EXPECT_EQ(messages.texts(),
                  std::vector<std::string>{
                      "Can't find COM3!\nThe resource might be used by another program.\n"
                      "Cause: no such device; the adapter is not plugged in or was unplugged."});
    }
    EXPECT_TRUE(wire().empty());
}

// A refused login returns the link result kLinkDenied itself, not a run result, and closes the
// port.
TEST_F(ConnectTest, RefusedLoginClosesThePortWithTheLinkResult) {
    device().withState([](sim::ExpanderState& s) { s.accessCode = makeAccessCode(0x9999); });
    dialog->m_nExpander = 2;
    ConnectionInfo id;
    EXPECT_EQ(dialog->ConnectExpander(false, id), kLinkDenied);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Wrong access password (or operation parameters)!"});
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(ConnectTest, FailedReadOutClosesThePortWithTwo) {
    // The fault starts at request index 2, so the poll and the login pass and the identity read is
    // the first to fail.
    device().injectFault(sim::Fault::Silence, sim::FaultPlan::kAlways, 2);  // after the poll and the login
    ConnectionInfo id;
    EXPECT_EQ(dialog->ConnectExpander(false, id), kRunExchangeFailed);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from device!"});
    EXPECT_FALSE(port.IsOpen());
}

// Which node answers is not known at the first login: it carries the current code alone, whatever change
// is pending for the requested node or the CN, and neither the model nor the expander changes.
TEST_F(ConnectTest, FirstLoginCarriesTheCurrentCodeAlone) {
    auto& cn = model->Expanders[0];
    auto& e4 = model->Expanders[4];
    auto& router = model->Routers[2];
    setPendingChange(cn.NewAccessCode, cn.ExpanderState, 0x1111);
    setPendingChange(e4.NewAccessCode, e4.ExpanderState, 0x2222);
    storeAccessCode(e4.AccessCode, makeAccessCode(0x0404));
    storeAccessCode(router.AccessCode, makeAccessCode(0x0042));
    setPendingChange(router.NewAccessCode, router.RouterFlags, 0x3333);
    // With useCn, every node logs in with the CN's current code 4725. Otherwise each uses its own
    // code, even when its own change or the CN's is pending.
    const struct {
        int node;
        bool useCn;
        std::uint16_t sent;
    } cases[] = {{0, false, 0x4725}, {0, true, 0x4725},   {4, false, 0x0404},
                 {4, true, 0x4725},  {18, false, 0x0042}, {18, true, 0x4725}};
    // A full copy of the model, which each case must leave unchanged byte for byte.
    const auto before = std::make_unique<SystemModel>(*model);
    for (const auto& c : cases) {
        // The simulated expander accepts only the code this case expects, so a wrong code would
        // fail the login.
        device().withState([&](sim::ExpanderState& s) {
            s.accessCode = makeAccessCode(c.sent);
            s.loggedIn = false;
        });
        device().clearRequests();
        dialog->m_nExpander = c.node;
        ConnectionInfo id;
        const int result =
            c.node < 16 ? dialog->ConnectExpander(c.useCn, id) : dialog->ConnectRouter(c.useCn, id);
        ASSERT_EQ(result, kRunOk) << c.node << "/" << c.useCn;
        const AccessCode code = makeAccessCode(c.sent);
        // The login is the second frame, after the poll, and carries only the four current code
        // bytes.
        EXPECT_EQ(wire().at(1), frame({0x07, code[0], code[1], 0xA5, 0x5A})) << c.node << "/" << c.useCn;
        EXPECT_EQ(deviceCode(), code);
        EXPECT_EQ(std::memcmp(before.get(), model.get(), sizeof(SystemModel)), 0) << c.node << "/" << c.useCn;
        port.Close();
    }
}

// The PC wired to the requested node, which has a code change pending: after the identification the
// session ends and a login of its own carries the change; only its success moves the model.
TEST_F(ConnectTest, DirectReconnectionEndsTheSessionAndCarriesTheNodesChange) {
    // Nodes 0, 4 and 18 cover the CN, another expander and a router, each wired directly to the
    // PC.
    for (const int node : {0, 4, 18}) {
        const Codes codes = codesOf(node);
        storeAccessCode(codes.code, kDefaultAccessCode);
        setPendingChange(codes.newCode, codes.state, 0x1234);
        device().withState([](sim::ExpanderState& s) {
            s.accessCode = kDefaultAccessCode;
            s.loggedIn = false;
        });
        device().clearRequests();
        dialog->m_nExpander = node;

        ConnectionInfo id;
        // The first connection identifies the node, and ReconnectIdentified then acts on what it
        // learned in id.
        ASSERT_EQ(dialog->ConnectWithOwnOrCnCode(id), kRunOk) << node;
        ASSERT_EQ(dialog->ReconnectIdentified(false, id), kRunOk) << node;

        // After the two reads, 0x06 ends the session. Then comes a new poll and a login carrying
        // the current code followed by the new 0x1234, ahead of the same two reads.
        const std::vector<Bytes> expected{kPoll,
                                          kLogin4725,
                                          kReadIdentity,
                                          kReadSubtype,
                                          frame({0x06}),
                                          kPoll,
                                          frame({0x07, 0x47, 0x25, 0xA5, 0x5A, 0x12, 0x34, 0xA5, 0x5A}),
                                          kReadIdentity,
                                          kReadSubtype};
        EXPECT_EQ(wire(), expected) << node;
        // Only after that login does the model take the new code and drop the pending bit,
        // matching the device.
        EXPECT_EQ(codeOf(codes.code), makeAccessCode(0x1234)) << node;
        EXPECT_FALSE(ExpanderStateBits::CodeChangePending::test(codes.state)) << node;
        EXPECT_EQ(deviceCode(), makeAccessCode(0x1234)) << node;
        EXPECT_TRUE(port.IsOpen());
        port.Close();
    }
}

// The node refused its own code and let the CN's in: the reconnection logs in with the CN's code, and a
// pending change goes with that code.
TEST_F(ConnectTest, DirectReconnectionUsesTheCodeThatGotIn) {
    auto& e5 = model->Expanders[5];
    // The device holds 4725 and refuses node 5's own code 0x1111, so the CN's code is the one that
    // gets in.
    storeAccessCode(e5.AccessCode, makeAccessCode(0x1111));
    for (const bool pending : {false, true}) {
        ExpanderStateBits::CodeChangePending::assign(e5.ExpanderState, 0);
        if (pending) setPendingChange(e5.NewAccessCode, e5.ExpanderState, 0x5555);
        messages.clear();
        device().withState([](sim::ExpanderState& s) {
            s.accessCode = kDefaultAccessCode;
            s.loggedIn = false;
        });
        // Each iteration's refused login starts the device's pause, and moving the clock 8000 ms
        // keeps the next case from waiting it out.
        clock.advance(8000);  // the pause of the case before
        device().clearRequests();
        dialog->m_nExpander = 5;

        ConnectionInfo id;
        ASSERT_EQ(dialog->ConnectWithOwnOrCnCode(id), kRunOk) << pending;
        ASSERT_EQ(dialog->ReconnectIdentified(false, id), kRunOk) << pending;

        // The last login is third from the end, just before the identity and subtype reads.
        const Bytes last = wire().at(wire().size() - 3);
        EXPECT_EQ(last, pending ? frame({0x07, 0x47, 0x25, 0xA5, 0x5A, 0x55, 0x55, 0xA5, 0x5A}) : kLogin4725)
            << pending;
        // The refusal of the node's own code shows one message, even though the connection then
        // succeeds.
        EXPECT_EQ(messages.texts(),
                  std::vector<std::string>{"Wrong access password (or operation parameters)!"});
        // Without a change, the model keeps 0x1111: the code that got in is not written back.
        EXPECT_EQ(codeOf(e5.AccessCode), makeAccessCode(pending ? 0x5555 : 0x1111)) << pending;
        EXPECT_FALSE(ExpanderStateBits::CodeChangePending::test(e5.ExpanderState));
        EXPECT_EQ(deviceCode(), pending ? makeAccessCode(0x5555) : kDefaultAccessCode) << pending;
        port.Close();
        // Restores the own code that the next iteration starts from.
        storeAccessCode(e5.AccessCode, makeAccessCode(0x1111));
    }
}

// A remote reconnection sends no session end and carries neither change, so both connections log
// in with 4725 alone and the model stays as it was.
TEST_F(ConnectTest, RemoteReconnectionUsesTheCnCodeAndKeepsTheChangePending) {
    auto& e5 = model->Expanders[5];
    setPendingChange(e5.NewAccessCode, e5.ExpanderState, 0x5555);
    auto& cn = model->Expanders[0];
    setPendingChange(cn.NewAccessCode, cn.ExpanderState, 0x1111);
    const auto before = std::make_unique<SystemModel>(*model);
    dialog->m_nExpander = 5;
    ConnectionInfo id;
    ASSERT_EQ(dialog->ConnectWithOwnOrCnCode(id), kRunOk);
    ASSERT_EQ(dialog->ReconnectIdentified(true, id), kRunOk);
    EXPECT_EQ(wire(), (std::vector<Bytes>{kPoll, kLogin4725, kReadIdentity, kReadSubtype, kPoll, kLogin4725,
                                          kReadIdentity, kReadSubtype}));
    EXPECT_EQ(std::memcmp(before.get(), model.get(), sizeof(SystemModel)), 0);
    EXPECT_EQ(deviceCode(), kDefaultAccessCode);
}

// The device's code changed between the two sessions, so the reconnecting login fails, kLinkDenied
// is returned, and none of the pending change is applied.
TEST_F(ConnectTest, RefusedChangeLeavesTheModelAlone) {
    auto& e4 = model->Expanders[4];
    setPendingChange(e4.NewAccessCode, e4.ExpanderState, 0x1234);
    dialog->m_nExpander = 4;
    ConnectionInfo id;
    ASSERT_EQ(dialog->ConnectWithOwnOrCnCode(id), kRunOk);
    // Someone changes the expander's code between the two sessions.
    device().withState([](sim::ExpanderState& s) { s.accessCode = makeAccessCode(0x9999); });
    const auto before = std::make_unique<SystemModel>(*model);
    EXPECT_EQ(dialog->ReconnectIdentified(false, id), kLinkDenied);
    EXPECT_EQ(std::memcmp(before.get(), model.get(), sizeof(SystemModel)), 0);
    EXPECT_EQ(deviceCode(), makeAccessCode(0x9999));
    EXPECT_FALSE(port.IsOpen());
}

// The expander's pause runs from its refusal: the wait covers only what is left of it, counting the
// seconds down in the status text, and the expander takes the next login.
TEST_F(ConnectTest, LoginPauseIsWaitedOnlyForWhatRemains) {
    device().withState([](sim::ExpanderState& s) { s.accessCode = makeAccessCode(0x9999); });
    ASSERT_EQ(port.Open(), kOpenOk);
    const AccessCodeBytes wrong{0x47, 0x25, 0xA5, 0x5A};
    ASSERT_EQ(LoginWithCode(port, wrong), kLinkDenied);
    clock.advance(3000);  // the user reads the message
    const auto start = clock.now();
    // The wait runs from the refusal, not from this call. With 3000 ms already gone, it lasts
    // about 5000 ms more, about 8 s in all, and shows one status per remaining second.
    EXPECT_TRUE(dialog->WaitOutLoginPause());
    EXPECT_GE(clock.now() - start, 5000u);
    EXPECT_LT(clock.now() - start, 5200u);
    EXPECT_EQ(view.statuses,
              (std::vector<std::string>{
                  "Pause between system entry attempts: 5 sec", "Pause between system entry attempts: 4 sec",
                  "Pause between system entry attempts: 3 sec", "Pause between system entry attempts: 2 sec",
                  "Pause between system entry attempts: 1 sec"}));
    const AccessCodeBytes right{0x99, 0x99, 0xA5, 0x5A};
    // Once the pause is over, the expander takes the right code.
    EXPECT_EQ(LoginWithCode(port, right), kLinkOk);

    // Over already: no wait at all.
    view.statuses.clear();
    const auto again = clock.now();
    // There has been no refusal since the last login, so nothing is left to wait for.
    EXPECT_TRUE(dialog->WaitOutLoginPause());
    EXPECT_EQ(clock.now(), again);
    EXPECT_TRUE(view.statuses.empty());
}

TEST_F(ConnectTest, CancelDuringTheLoginPauseStopsTheRetry) {
    auto& e5 = model->Expanders[5];
    storeAccessCode(e5.AccessCode, makeAccessCode(0x1111));
    dialog->m_nExpander = 5;
    // Cancel is pressed on the first pump after the status shows 6 seconds left.
    view.onPump = [this](int) {
        if (!view.statuses.empty() && view.statuses.back() == "Pause between system entry attempts: 6 sec")
            dialog->PressCancel();
    };
    const auto start = clock.now();
    ConnectionInfo id;
    // The engine stops during the pause: less than 4000 ms pass, only the first, refused login is
    // sent, and the port ends closed.
    EXPECT_EQ(dialog->ConnectWithOwnOrCnCode(id), kRunStopped);
    EXPECT_LT(clock.now() - start, 4000u);
    EXPECT_EQ(loginsSent(), 1);
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(ConnectTest, IdentityIsKeptUnderTheNodeThatAnswered) {
    // Identity 0x5A and subtype 0x20 are stored under whichever node the answering number and code
    // point to.
    const ConnectionInfo id{0x5A, 0x20};
    // The bytes go under the requested node when it answered as itself or is cleared (0xFF00),
    // under 0 when the CN answered, and nowhere for another node of the own system.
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
        // A byte copy is taken before each call, so the fields a case expects can be put back and
        // everything else compared.
        std::memcpy(before.get(), model.get(), sizeof(SystemModel));
        dialog->m_nExpander = c.requested;
        dialog->StoreConnectedIdentity(id, c.number, c.code);
        if (c.storedUnder >= 0 && c.storedUnder < 16) {
            EXPECT_EQ(model->ExpanderIdentity[c.storedUnder], 0x5A) << c.requested << "/" << c.number;
            EXPECT_EQ(model->ExpanderSubtype[c.storedUnder], 0x20u);
            // Putting the two stored fields back lets the comparison below catch any other write.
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
