// Session steps against the simulated expander: poll, login and code change, read-out, commands.
#include <cstring>

#include "core/link/expander_session.h"
#include "core/model/access_code.h"
#include "core/model/system_model.h"
#include "tests/core/link/link_fixture.h"

namespace vessari::test {
namespace {

class SessionTest : public LinkTest {
protected:
    SessionTest() {
        std::memset(&expander, 0, sizeof expander);
        storeAccessCode(expander.AccessCode, kDefaultAccessCode);
    }

    void setDeviceCode(std::uint16_t digits) {
        device().withState([&](sim::ExpanderState& s) { s.accessCode = makeAccessCode(digits); });
    }
    AccessCode deviceCode() {
        return device().withState([](sim::ExpanderState& s) { return s.accessCode; });
    }
    static AccessCode codeOf(const AccessCodeBytes& field) {
        return {field[0], field[1], field[2], field[3]};
    }

    ExpanderRecord expander{};
};

TEST_F(SessionTest, PollSendsItsFrameAndFindsAnExpanderNotLoggedIn) {
    EXPECT_TRUE(PollExpander(port));
    EXPECT_EQ(wire(), std::vector<Bytes>{kPollFrame});
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(port.IsOpen());
}

TEST_F(SessionTest, PollFindsALoggedInExpanderByItsByte) {
    loginDirectly();
    EXPECT_TRUE(PollExpander(port));
    EXPECT_EQ(wire().size(), 1u);
}

TEST_F(SessionTest, SilentExpanderIsGivenUpAfterFivePolls) {
    device().injectFault(sim::Fault::Silence);
    std::vector<int> budgets;
    PollOptions options;
    options.betweenAttempts = [&](int budget) {
        budgets.push_back(budget);
        return true;
    };
    EXPECT_FALSE(PollExpander(port, options));
    EXPECT_EQ(wire().size(), 5u);
    EXPECT_EQ(budgets, (std::vector<int>{39, 28, 17, 6, -5}));
    const auto shown = messages.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "No response from expander!");
    EXPECT_EQ(shown[0].caption, "Link error");
    EXPECT_EQ(shown[0].icon, MsgIcon::Error);
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(SessionTest, ExpanderAnsweringOnlyBrokenFramesIsPolledUntilTheBudgetIsSpent) {
    for (const auto fault :
         {sim::Fault::BrokenChecksum, sim::Fault::WrongHeader, sim::Fault::TooLongN, sim::Fault::Busy}) {
        ASSERT_EQ(port.Open(), kOpenOk);
        messages.clear();
        device().clearRequests();
        device().withFaults([&](sim::FaultPlan& f) {
            f.clear();
            f.inject(fault);
        });
        const auto before = clock.now();
        EXPECT_FALSE(PollExpander(port));
        EXPECT_EQ(wire().size(), 50u) << static_cast<int>(fault);
        EXPECT_GE(clock.now() - before, 50u * kPollPauseMs);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from expander!"});
        EXPECT_FALSE(port.IsOpen());
    }
}

TEST_F(SessionTest, CancelledPollGivesUpAtOnceWithItsOwnText) {
    device().injectFault(sim::Fault::BrokenChecksum);
    PollOptions options;
    options.betweenAttempts = [](int) { return false; };
    options.failureText = "No response from Ostra!";
    EXPECT_FALSE(PollExpander(port, options));
    EXPECT_EQ(wire().size(), 1u);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from Ostra!"});
}

TEST_F(SessionTest, LoginSendsTheCodeAlone) {
    EXPECT_EQ(LoginExpander(port, expander), kLinkOk);
    EXPECT_EQ(wire(), std::vector<Bytes>{kLoginFrame4725});
    EXPECT_TRUE(device().withState([](sim::ExpanderState& s) { return s.loggedIn; }));
}

TEST_F(SessionTest, WrongCodeIsRefusedOnceThenThePauseHolds) {
    setDeviceCode(0x1234);
    EXPECT_EQ(LoginPauseRemaining(port), 0u);
    EXPECT_EQ(LoginExpander(port, expander), kLinkDenied);
    EXPECT_EQ(LoginPauseRemaining(port), 8000u);
    EXPECT_EQ(wire(), std::vector<Bytes>{kLoginFrame4725});
    const auto shown = messages.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Wrong access password (or operation parameters)!");
    EXPECT_EQ(shown[0].caption, "Link error");
    EXPECT_EQ(codeOf(expander.AccessCode), kDefaultAccessCode);
    const auto refusedAt = clock.now();

    messages.clear();
    storeAccessCode(expander.AccessCode, makeAccessCode(0x1234));
    EXPECT_EQ(LoginExpander(port, expander), kLinkLoginPause);
    EXPECT_LT(clock.now() - refusedAt, 8000u);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Pause between system entry attempts is not over yet (8 sec)!"});
    EXPECT_EQ(wire().size(), 11u);
    // Logins refused for the pause do not start it again.
    EXPECT_EQ(LoginPauseRemaining(port), 8000u - (clock.now() - refusedAt));

    clock.sleep(8000);
    EXPECT_EQ(LoginPauseRemaining(port), 0u);
    messages.clear();
    EXPECT_EQ(LoginExpander(port, expander), kLinkOk);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(SessionTest, CodeChangeSendsNineDataBytesAndTheModelTakesTheNewCode) {
    storeAccessCode(expander.NewAccessCode, makeAccessCode(0x1234));
    ExpanderStateBits::CodeChangePending::assign(expander.ExpanderState, 1);
    ExpanderStateBits::Programmed::assign(expander.ExpanderState, 1);

    EXPECT_EQ(LoginExpander(port, expander), kLinkOk);
    const Bytes changeFrame{0xDA, 0x08, 0x07, 0x47, 0x25, 0xA5, 0x5A, 0x12, 0x34, 0xA5, 0x5A, 0x91};
    EXPECT_EQ(wire(), std::vector<Bytes>{changeFrame});
    EXPECT_EQ(codeOf(expander.AccessCode), makeAccessCode(0x1234));
    EXPECT_FALSE(ExpanderStateBits::CodeChangePending::test(expander.ExpanderState));
    EXPECT_TRUE(ExpanderStateBits::Programmed::test(expander.ExpanderState));
    EXPECT_EQ(deviceCode(), makeAccessCode(0x1234));

    // The next session logs in with the new code alone.
    EXPECT_EQ(EndSession(port), kLinkOk);
    device().clearRequests();
    EXPECT_EQ(LoginExpander(port, expander), kLinkOk);
    EXPECT_EQ(wire().at(0).size(), 8u);
}

TEST_F(SessionTest, RefusedCodeChangeLeavesTheModelAlone) {
    setDeviceCode(0x9999);
    storeAccessCode(expander.NewAccessCode, makeAccessCode(0x1234));
    ExpanderStateBits::CodeChangePending::assign(expander.ExpanderState, 1);
    EXPECT_EQ(LoginExpander(port, expander), kLinkDenied);
    EXPECT_EQ(codeOf(expander.AccessCode), kDefaultAccessCode);
    EXPECT_EQ(codeOf(expander.NewAccessCode), makeAccessCode(0x1234));
    EXPECT_TRUE(ExpanderStateBits::CodeChangePending::test(expander.ExpanderState));
    EXPECT_EQ(deviceCode(), makeAccessCode(0x9999));
}

TEST_F(SessionTest, RouterCodeChangeUsesItsFlagsWord) {
    RouterRecord router{};
    storeAccessCode(router.AccessCode, kDefaultAccessCode);
    storeAccessCode(router.NewAccessCode, makeAccessCode(0x0042));
    router.RouterFlags = RouterFlagsBits::CodeChangePending::set(0, 1);
    router.RouterFlags = RouterFlagsBits::Address::set(router.RouterFlags, 0x123);
    EXPECT_EQ(LoginRouter(port, router), kLinkOk);
    EXPECT_EQ(wire().at(0).size(), 12u);
    EXPECT_EQ(codeOf(router.AccessCode), makeAccessCode(0x0042));
    EXPECT_FALSE(RouterFlagsBits::CodeChangePending::test(router.RouterFlags));
    EXPECT_EQ(RouterFlagsBits::Address::get(router.RouterFlags), 0x123u);
}

TEST_F(SessionTest, ConnectionReadOutGivesIdentitySubtypeAndMode) {
    device().withState([](sim::ExpanderState& s) {
        s.setIdentity(0x25);
        s.setSubtype(0x10);
        s.mode = 2;
    });
    ASSERT_EQ(LoginExpander(port, expander), kLinkOk);
    device().clearRequests();
    ConnectionInfo info;
    EXPECT_EQ(ReadConnection(port, info), kLinkOk);
    EXPECT_EQ(info.identity, 0x25);
    EXPECT_EQ(info.subtype, 0x10);
    EXPECT_EQ(port.DeviceMode(), 2);
    const std::vector<Bytes> frames{{0xDA, 0x03, 0x00, 0x00, 0x4C, 0x01, 0x94},
                                    {0xDA, 0x03, 0x00, 0x02, 0x00, 0x01, 0xDA}};
    EXPECT_EQ(wire(), frames);
}

TEST_F(SessionTest, ReadOutWithoutLoginFailsWithTheRefusal) {
    ConnectionInfo info;
    EXPECT_EQ(ReadConnection(port, info), kLinkDenied);
    EXPECT_EQ(wire().size(), 10u);  // a one-byte refusal to a read is not the expected length
}

TEST_F(SessionTest, MemoryWritesAndReadsGoByAddress) {
    ASSERT_EQ(LoginExpander(port, expander), kLinkOk);
    device().clearRequests();
    EXPECT_EQ(WriteRom(port, 0x6010, Bytes{0xAA, 0xBB}), kLinkOk);
    Bytes back(2);
    EXPECT_EQ(ReadRom(port, 0x6010, back), kLinkOk);
    EXPECT_EQ(back, (Bytes{0xAA, 0xBB}));
    const std::vector<Bytes> frames{{0xDA, 0x04, 0x03, 0x60, 0x10, 0xAA, 0xBB, 0xBC},
                                    {0xDA, 0x03, 0x01, 0x60, 0x10, 0x02, 0xAA}};
    EXPECT_EQ(wire(), frames);

    const Bytes block(64, 0x3C);
    EXPECT_EQ(WriteRam(port, 0x0F80, block), kLinkOk);
    Bytes ram(64);
    EXPECT_EQ(ReadRam(port, 0x0F80, ram), kLinkOk);
    EXPECT_EQ(ram, block);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(SessionTest, StatusCommandsSendTheirFrames) {
    ASSERT_EQ(LoginExpander(port, expander), kLinkOk);
    device().clearRequests();
    EXPECT_EQ(SearchStart(port), kLinkOk);
    EXPECT_TRUE(device().withState([](sim::ExpanderState& s) { return s.searchMode; }));
    EXPECT_EQ(SearchEnd(port), kLinkOk);
    EXPECT_FALSE(device().withState([](sim::ExpanderState& s) { return s.searchMode; }));
    EXPECT_EQ(WriteLogEvent(port, Bytes{0x41, 0x80, 0x01, 0x00}), kLinkOk);
    EXPECT_EQ(EndSession(port), kLinkOk);
    ASSERT_EQ(LoginExpander(port, expander), kLinkOk);
    EXPECT_EQ(RestartExpander(port), kLinkOk);
    const std::vector<Bytes> frames{
        {0xDA, 0x00, 0x04, 0xDE}, {0xDA, 0x00, 0x05, 0xDF}, {0xDA, 0x04, 0x09, 0x41, 0x80, 0x01, 0x00, 0x17},
        {0xDA, 0x00, 0x06, 0xDC}, kLoginFrame4725,          {0xDA, 0x00, 0x08, 0xD2},
    };
    EXPECT_EQ(wire(), frames);
}

TEST_F(SessionTest, LoggedEventGoesToTheNextRecordOfTheLog) {
    ASSERT_EQ(LoginExpander(port, expander), kLinkOk);
    device().withState([](sim::ExpanderState& s) { s.memory.setRam(0x0050, 3); });
    EXPECT_EQ(WriteLogEvent(port, Bytes{0x41, 0x80, 0x01, 0x00}), kLinkOk);
    device().withState([](sim::ExpanderState& s) {
        EXPECT_EQ(s.memory.ram(0x0050), 4);
        for (std::uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(s.memory.rom(0x6818 + i), (Bytes{0x41, 0x80, 0x01, 0x00}[i]));
    });
}

TEST(ExpanderNames, KindAndSubtypeNamesForMessages) {
    const std::pair<std::uint8_t, const char*> kinds[] = {
        {0x01, "Unknown."},
        {0x11, "''TMEK''"},
        {0x28, "''NKV-TL''"},
        {0x3A, "''TMEF-240''"},
        {0x40, "''TMEF-240''"},
        {0x5F, "''TMEK 2 antennae''"},
        {0x63, "''NKV-TL 2 antennae''"},
        {0x71, "Unknown."},
        {0xF1, "Unknown."},
    };
    for (const auto& [identity, name] : kinds)
        EXPECT_STREQ(ExpanderKindName(identity), name) << int(identity);
    const std::pair<std::uint8_t, const char*> subtypes[] = {
        {0x00, "''TMEK''"}, {0x1F, "''TMEK-I''"}, {0x20, "''TMEK-M''"},
        {0x30, "Unknown."}, {0xF0, "Unknown."},
    };
    for (const auto& [subtype, name] : subtypes)
        EXPECT_STREQ(ExpanderSubtypeName(subtype), name) << int(subtype);
}

}  // namespace
}  // namespace vessari::test
