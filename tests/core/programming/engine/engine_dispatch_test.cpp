// The dispatcher: which runner each request reaches, how the window ends, the success messages and the
// marks, the busy flag around every runner, and the requests that end at once without any exchange.
#include <cstring>
#include <optional>

#include "tests/core/programming/engine/engine_fixture.h"

namespace vessari::test {
namespace {

using R = ProgramRunner;

// Short aliases so each row of the case table below fits on one line.
constexpr DialogEnd OK = DialogEnd::Ok;
constexpr DialogEnd CANCEL = DialogEnd::Cancel;

// Registers a fake for every runner, so OnTimer's choice of runner can be watched without any
// exchange. Each fake records which runner was called and whether the busy flag was held, then
// returns whatever result the test set.
class DispatchTest : public EngineTest {
protected:
    DispatchTest() {
        // The static_cast assumes the runners are numbered 0 to kProgramRunnerCount-1, so every
        // runner slot gets a fake.
        for (int i = 0; i < kProgramRunnerCount; ++i) {
            const auto runner = static_cast<ProgramRunner>(i);
            fakes.add(runner, [this, runner](CProgramDialog&) {
                called.push_back(runner);
                // This is overwritten on each call, so it holds what the last runner to run saw.
                busyDuringRun = busy.isBusy();
                return nextResult;
            });
        }
        // This replaces the dialog EngineTest built. It is made only after the loop, so the
        // registry passed to it already holds a fake for every runner.
        dialog = makeDialog(fakes);
    }

    // One request: clears earlier calls and messages, sets the result the fake will return and the
    // request's code, node and param, then lets OnTimer dispatch it. The value returned is how the
    // window ends.
    DialogEnd run(int code, int node, int param, int result) {
        called.clear();
        messages.clear();
        nextResult = result;
        dialog->m_nOperation = code;
        dialog->m_nExpander = node;
        dialog->m_nParam = param;
        return dialog->OnTimer();
    }

    // Holds only the fakes added in the constructor.
    RunnerRegistry fakes;
    // A request that reaches no runner leaves this empty; one that reaches a runner leaves exactly
    // one entry.
    std::vector<ProgramRunner> called;
    bool busyDuringRun = false;
    int nextResult = kRunOk;
};

// One request as code, node and param, with the outcome expected when its runner returns kRunOk.
struct Case {
    int code;
    int node;
    int param;
    std::optional<ProgramRunner> runner;  // none: the window ends at once
    DialogEnd success;                    // how it ends on result 0
    std::string message;                  // shown on success ("" none)
};

// Param 0 addresses the node itself and a nonzero param addresses a device on it. For example,
// code 1 on node 3 reaches ProgramExpander with param 0 but ProgramRadioDevice with param 7, and
// node 18 reaches ProgramRouter. Code 2 with param 7 reaches RemoveRadioDevice and ends OK. With
// param 0 it runs nothing and ends CANCEL, yet still shows the removing message.
const Case kCases[] = {
    {1, 3, 0, R::ProgramExpander, CANCEL, "Programming has successfully completed!"},
    {1, 0, 0, R::ProgramExpander, CANCEL, "Programming has successfully completed!"},
    {1, 18, 0, R::ProgramRouter, CANCEL, "Programming has successfully completed!"},
    {1, 3, 7, R::ProgramRadioDevice, CANCEL, "Programming has successfully completed!"},
    {2, 3, 7, R::RemoveRadioDevice, OK, "Removing has successfully completed!"},
    {3, 3, 0, R::ClearExpander, OK, "Expander clearing is successfully completed!"},
    {3, 18, 0, R::ClearExpander, OK, "Expander clearing is successfully completed!"},
    {4, 0, 1, R::SendPartitionCommand, OK, "Partition supervision has successfully completed!"},
    {5, 0, 1, R::SendModeCommand, OK, "The mode has been successful changed!"},
    {6, 3, 0, R::RestartExpander, OK, "Expander restart is successfully completed!"},
    {9, 3, 7, R::RemoteControlDevice, OK, "Supervision has successfully completed!"},
    {10, 3, 0, R::ReadExpanderProperties, OK, "Properties reading has successfully completed!"},
    {10, 18, 0, R::ReadRouterProperties, OK, "Properties reading has successfully completed!"},
    {10, 3, 7, R::ReadRadioDeviceProperties, CANCEL, "Properties reading is a success!"},
    {11, 0, 2, R::SendModeCommand, OK, "The mode has been successful changed!"},
    {14, 3, 0, R::SendSupervisionCommand, OK, "Supervision has successfully completed!"},
    {15, 0, 1, R::ProgramSystemDevice, OK, "Properties programming has successfully completed!"},
    {16, 0, 1, R::RemoveSystemDevice, OK, "Removing has successfully completed!"},
    {17, 3, 0, R::ReadChildDevicesStatus, OK, ""},
    {18, 0, 0, R::ExportToKeypad, OK, "System export to the keypad has successfully been completed!"},
    {19, 0, 0, R::ImportFromKeypad, OK, ""},
    {20, 0, 3, R::SendGroupsCommand, OK, ""},
    {21, 3, 7, R::ProgramTouchMemoryKeys, OK, "Configuration was a success!"},
    {22, 3, 7, R::ExchangeWithKeyModule, OK, "Configuration was a success!"},
    // No runner: codes without one, the operations on a device given without one, and requests for a node or
    // a device that does not exist.
    {0, 3, 0, std::nullopt, CANCEL, ""},
    {7, 3, 0, std::nullopt, CANCEL, ""},
    {8, 3, 0, std::nullopt, CANCEL, ""},
    {12, 3, 0, std::nullopt, CANCEL, ""},
    {13, 3, 0, std::nullopt, CANCEL, ""},
    {23, 3, 0, std::nullopt, CANCEL, ""},
    {-1, 3, 0, std::nullopt, CANCEL, ""},
    {2, 3, 0, std::nullopt, CANCEL, "Removing has successfully completed!"},
    {9, 3, 0, std::nullopt, CANCEL, ""},
    {21, 3, 0, std::nullopt, CANCEL, ""},
    {22, 3, 0, std::nullopt, CANCEL, ""},
    {1, 18, 7, std::nullopt, CANCEL, ""},
    {10, 3, 64, std::nullopt, CANCEL, ""},
    {2, 3, -1, std::nullopt, CANCEL, ""},
    {10, 32, 0, std::nullopt, CANCEL, ""},
    {3, -1, 0, std::nullopt, CANCEL, ""},
};

// Attached to each failing expectation so the output names the case.
std::string describe(const Case& c) {
    return "code " + std::to_string(c.code) + " node " + std::to_string(c.node) + " param " +
           std::to_string(c.param);
}

// Runs every case with kRunOk and checks four things: the window end, the one runner reached (or
// none), the busy flag held during the run and released afterwards, and at most one success
// message with its caption and icon.
TEST_F(DispatchTest, EveryRequestReachesItsRunnerAndEndsAsItsCodeSays) {
    for (const Case& c : kCases) {
        const DialogEnd end = run(c.code, c.node, c.param, kRunOk);
        EXPECT_EQ(end, c.success) << describe(c);
        EXPECT_EQ(called, c.runner ? std::vector<ProgramRunner>{*c.runner} : std::vector<ProgramRunner>{})
            << describe(c);
        if (c.runner) {
            EXPECT_TRUE(busyDuringRun) << describe(c);
        }
        // This is checked for cases that ran nothing too, so the flag must be released on every
        // path.
        EXPECT_FALSE(busy.isBusy());
        const auto shown = messages.shown();
        if (c.message.empty()) {
            EXPECT_TRUE(shown.empty()) << describe(c);
            continue;
        }
        // An ASSERT inside the loop returns from the whole test on a mismatch, so shown[0] is
        // never read from an empty list.
        ASSERT_EQ(shown.size(), 1u) << describe(c);
        EXPECT_EQ(shown[0].text, c.message);
        EXPECT_EQ(shown[0].caption, "Operation success");
        EXPECT_EQ(shown[0].icon, MsgIcon::Information);
    }
    // The fakes exchange nothing, so any byte here would come from the dispatcher itself.
    EXPECT_TRUE(wire().empty());
}

// Every runner case is run once with each failure result; none of these may show a message.
TEST_F(DispatchTest, FailedRunnersEndWithCancelWithoutAMessage) {
    for (const Case& c : kCases) {
        if (!c.runner) continue;
        for (const int result : {kRunConnectFailed, kRunExchangeFailed, kRunNotTaken, kRunStopped}) {
            const DialogEnd end = run(c.code, c.node, c.param, result);
            // A node reading that failed part way shows what it read: OK, unless nothing was read.
            const bool partlyRead = c.code == PROG_OP_READ && c.param == 0 && result != kRunStopped;
            // For example, a node reading (param 0) whose runner returns kRunExchangeFailed still
            // ends OK. With kRunStopped it ends CANCEL. A device reading ends CANCEL either way.
            EXPECT_EQ(end, partlyRead ? OK : CANCEL) << describe(c) << " result " << result;
            EXPECT_TRUE(messages.shown().empty()) << describe(c);
        }
    }
}

TEST_F(DispatchTest, QuietNodeReadingShowsNoMessage) {
    // Quiet mode silences only the node reading's message: the device reading that follows still
    // shows its own.
    dialog->m_bQuiet = true;
    EXPECT_EQ(run(PROG_OP_READ, 3, 0, kRunOk), OK);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(run(PROG_OP_READ, 3, 7, kRunOk), CANCEL);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Properties reading is a success!"});
}

TEST_F(DispatchTest, ModeAndRestartReportTheirOutcomeInTheFailedFlag) {
    for (const int code : {PROG_OP_POWER_CONTROL, PROG_OP_LEVELS_MODE, PROG_OP_RESTART}) {
        // The flag is set true first, so a success is seen to clear it rather than leave it
        // untouched.
        dialog->m_bFailed = true;
        run(code, 0, 1, kRunOk);
        EXPECT_FALSE(dialog->m_bFailed) << code;
        run(code, 0, 1, kRunExchangeFailed);
        EXPECT_TRUE(dialog->m_bFailed) << code;
    }
}

// Starts from a saved model in which expander 3 is Changed with a code change pending. Its slots
// 1, 7 and 63 hold present devices that wait for radio and programming, slot 9 is absent, and
// router 2 is Changed and Present. The snapshot lets each test restore the fields it expects to
// change and then compare the whole model byte for byte.
class MarksTest : public DispatchTest {
protected:
    MarksTest() {
        // Saved starts true so a test can see it cleared.
        setSaved(*model, true);
        auto& e = model->Expanders[3];
        e.ExpanderState = ExpanderStateBits::Changed::kMask | ExpanderStateBits::CodeChangePending::kMask;
        // Each word carries its own slot number ORed with the flags, so words from different slots
        // never compare equal.
        for (const int slot : {1, 7, 63}) {
            e.Devices[slot].DeviceWord = static_cast<std::uint32_t>(slot) | DeviceWordBits::Present::kMask |
                                         DeviceWordBits::RadioPending::kMask |
                                         DeviceWordBits::NotProgrammed::kMask;
        }
        // Without the Present bit, this device must be left alone by clearing, as the clearing
        // test checks.
        e.Devices[9].DeviceWord = 9;  // not present
        // Node 18 requests act on Routers[2] in these tests.
        model->Routers[2].RouterFlags =
            RouterFlagsBits::Changed::set(model->Routers[2].RouterFlags, 1) | RouterFlagsBits::Present::kMask;
        // The snapshot is taken after all setup, so it is the baseline for restOfModelUnchanged.
        std::memcpy(before.get(), model.get(), sizeof(SystemModel));
    }

    // Every byte of the model except what the test names is unchanged.
    bool restOfModelUnchanged() { return std::memcmp(before.get(), model.get(), sizeof(SystemModel)) == 0; }
    std::uint32_t& word(int slot) { return model->Expanders[3].Devices[slot].DeviceWord; }

    // This is allocated by the member initializer, before the constructor body copies into it.
    std::unique_ptr<SystemModel> before = std::make_unique<SystemModel>();
};

// Programming swaps Changed for Programmed, keeps CodeChangePending and clears Saved; every other
// byte must stay as it was.
TEST_F(MarksTest, ProgrammedExpanderIsMarkedProgrammedAndUnchanged) {
    run(PROG_OP_PROGRAM, 3, 0, kRunOk);
    auto& state = model->Expanders[3].ExpanderState;
    EXPECT_EQ(state, ExpanderStateBits::Programmed::kMask | ExpanderStateBits::CodeChangePending::kMask);
    EXPECT_FALSE(isSaved(*model));
    // Putting back the two expected changes makes the byte comparison prove that nothing else
    // moved.
    state = before->Expanders[3].ExpanderState;
    setSaved(*model, true);
    EXPECT_TRUE(restOfModelUnchanged());
}

// For a router, Programmed is set and Changed is cleared while Present stays set.
TEST_F(MarksTest, ProgrammedRouterIsMarkedInItsFlags) {
    run(PROG_OP_PROGRAM, 18, 0, kRunOk);
    auto& flags = model->Routers[2].RouterFlags;
    EXPECT_TRUE(RouterFlagsBits::Programmed::test(flags));
    EXPECT_FALSE(RouterFlagsBits::Changed::test(flags));
    EXPECT_TRUE(RouterFlagsBits::Present::test(flags));
    EXPECT_FALSE(isSaved(*model));
    flags = before->Routers[2].RouterFlags;
    setSaved(*model, true);
    EXPECT_TRUE(restOfModelUnchanged());
}

// Programming slot 7 clears RadioPending and NotProgrammed and sets Stored. The word goes from
// 7|Present|RadioPending|NotProgrammed to 7|Present|Stored.
TEST_F(MarksTest, ProgrammedDeviceIsStoredAndDelivered) {
    run(PROG_OP_PROGRAM, 3, 7, kRunOk);
    EXPECT_EQ(word(7), 7u | DeviceWordBits::Present::kMask | DeviceWordBits::Stored::kMask);
    EXPECT_FALSE(isSaved(*model));
    word(7) = before->Expanders[3].Devices[7].DeviceWord;
    setSaved(*model, true);
    EXPECT_TRUE(restOfModelUnchanged());
}

// The devices start as stored, so the test can show clearing adding RadioPending and NotProgrammed
// on top of Stored.
TEST_F(MarksTest, ClearedExpanderMarksItsPresentDevicesForProgramming) {
    for (const int slot : {1, 7, 63}) {
        word(slot) =
            static_cast<std::uint32_t>(slot) | DeviceWordBits::Present::kMask | DeviceWordBits::Stored::kMask;
    }
    // A fresh snapshot is needed because the words changed after the constructor took the first
    // one.
    std::memcpy(before.get(), model.get(), sizeof(SystemModel));
    EXPECT_EQ(run(PROG_OP_CLEAR, 3, 0, kRunOk), OK);
    // Here the expander's state is only tested for Programmed and then restored whole at the end.
    EXPECT_TRUE(ExpanderStateBits::Programmed::test(model->Expanders[3].ExpanderState));
    for (const int slot : {1, 7, 63}) {
        EXPECT_EQ(word(slot), static_cast<std::uint32_t>(slot) | DeviceWordBits::Present::kMask |
                                  DeviceWordBits::Stored::kMask | DeviceWordBits::RadioPending::kMask |
                                  DeviceWordBits::NotProgrammed::kMask);
        word(slot) = before->Expanders[3].Devices[slot].DeviceWord;
    }
    model->Expanders[3].ExpanderState = before->Expanders[3].ExpanderState;
    EXPECT_TRUE(restOfModelUnchanged());  // the absent device, Saved and the rest untouched
}

// Clearing a router touches only its flags; no device word changes.
TEST_F(MarksTest, ClearedRouterMarksOnlyItsFlags) {
    EXPECT_EQ(run(PROG_OP_CLEAR, 18, 0, kRunOk), OK);
    EXPECT_TRUE(RouterFlagsBits::Programmed::test(model->Routers[2].RouterFlags));
    model->Routers[2].RouterFlags = before->Routers[2].RouterFlags;
    EXPECT_TRUE(restOfModelUnchanged());
}

TEST_F(MarksTest, NodeReadingClearsSavedOnlyOnSuccess) {
    // A failed node reading must leave everything, Saved included, exactly as it was.
    run(PROG_OP_READ, 3, 0, kRunExchangeFailed);
    EXPECT_TRUE(restOfModelUnchanged());
    run(PROG_OP_READ, 3, 0, kRunOk);
    EXPECT_FALSE(isSaved(*model));
    setSaved(*model, true);
    EXPECT_TRUE(restOfModelUnchanged());
}

// Checks three groups: cases without a runner run with kRunOk, every runner case run with
// kRunStopped, and runner cases outside program, clear and read run with kRunOk. The snapshot is
// never refreshed, so a change left by any case fails every later check too.
TEST_F(MarksTest, FailuresAndOtherOperationsLeaveTheModelAlone) {
    for (const Case& c : kCases) {
        if (!c.runner) {
            run(c.code, c.node, c.param, kRunOk);
            EXPECT_TRUE(restOfModelUnchanged()) << describe(c);
            continue;
        }
        run(c.code, c.node, c.param, kRunStopped);
        EXPECT_TRUE(restOfModelUnchanged()) << describe(c);
        // These three codes mark the model on success, and their marks are checked in the tests
        // above.
        const bool marks = c.code == PROG_OP_PROGRAM || c.code == PROG_OP_CLEAR || c.code == PROG_OP_READ;
        if (marks) continue;
        run(c.code, c.node, c.param, kRunOk);
        EXPECT_TRUE(restOfModelUnchanged()) << describe(c);
    }
}

// The runners this program has; the others are built with their operations.
const std::vector<ProgramRunner> kBuiltRunners = {
    R::ProgramExpander,
    R::ProgramRouter,
    R::ProgramRadioDevice,
    R::RemoveRadioDevice,
    R::ReadRadioDeviceProperties,
    R::SendPartitionCommand,
    R::SendGroupsCommand,
    R::SendSupervisionCommand,
    R::SendModeCommand,
    R::RestartExpander,
    R::RemoteControlDevice,
    R::ReadChildDevicesStatus,
    R::ClearExpander,
    R::ReadExpanderProperties,
    R::ReadRouterProperties,
    R::ProgramSystemDevice,
    R::RemoveSystemDevice,
    R::ExportToKeypad,
    R::ImportFromKeypad,
    R::ProgramTouchMemoryKeys,
    R::ExchangeWithKeyModule,
};

// First checks that the real registry finds exactly the runners in kBuiltRunners. Then it checks
// that each case with no runner, or with one the registry lacks, ends CANCEL with no exchange, no
// port opened and no change to the model.
TEST_F(EngineTest, RequestsForRunnersNotBuiltEndAtOnceWithoutAnyExchange) {
    for (int i = 0; i < kProgramRunnerCount; ++i) {
        const auto runner = static_cast<ProgramRunner>(i);
        const bool built =
            std::find(kBuiltRunners.begin(), kBuiltRunners.end(), runner) != kBuiltRunners.end();
        EXPECT_EQ(ProgramRunners().find(runner) != nullptr, built) << i;
    }
    auto before = std::make_unique<SystemModel>();
    std::memcpy(before.get(), model.get(), sizeof(SystemModel));
    for (const Case& c : kCases) {
        if (c.runner &&
            std::find(kBuiltRunners.begin(), kBuiltRunners.end(), *c.runner) != kBuiltRunners.end())
            continue;
        messages.clear();
        // Reset on every case so the flag reflects this request alone.
        dialog->m_bFailed = false;
        dialog->m_nOperation = c.code;
        dialog->m_nExpander = c.node;
        dialog->m_nParam = c.param;
        EXPECT_EQ(dialog->OnTimer(), CANCEL) << describe(c);
        EXPECT_FALSE(busy.isBusy());
        // Nothing ran, so the operations that report failure in m_bFailed report it.
        const bool failedFlag = c.code == 5 || c.code == 6 || c.code == 11;
        EXPECT_EQ(dialog->m_bFailed, failedFlag) << describe(c);
        // A removal with param 0 still shows its one message, matching the {2, 3, 0} row of the
        // table.
        const bool removeNothing = c.code == PROG_OP_REMOVE && c.param == 0;
        EXPECT_EQ(messages.texts().size(), removeNothing ? 1u : 0u) << describe(c);
    }
    EXPECT_TRUE(wire().empty());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(std::memcmp(before.get(), model.get(), sizeof(SystemModel)), 0);
}

// With no model, even a removal ends CANCEL and shows nothing.
TEST_F(EngineTest, RequestWithoutAModelEndsAtOnce) {
    dialog->m_pModel = nullptr;
    dialog->m_nOperation = PROG_OP_REMOVE;
    EXPECT_EQ(dialog->OnTimer(), CANCEL);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(EngineTest, WindowStartAndCloseOfTheRequest) {
    dialog->m_bCancel = true;
    // m_bCancel is preset true to show that OnInitDialog clears it, along with setting the first
    // status, 0 % and an empty bar.
    dialog->OnInitDialog();
    EXPECT_FALSE(dialog->m_bCancel);
    EXPECT_EQ(view.statuses, std::vector<std::string>{"Establish communication with an expander"});
    EXPECT_EQ(view.percents, std::vector<std::string>{"0 %"});
    EXPECT_EQ(view.bars, std::vector<int>{0});
    // The port is opened here only to show that OnDestroy closes it.
    ASSERT_EQ(port.Open(), kOpenOk);
    dialog->OnDestroy();
    EXPECT_FALSE(port.IsOpen());
}

// Each dialog owns its own COpenLDV instance, and its receiver is tied to that instance. A full
// program request never opens the link, and the driver counts zero calls.
TEST_F(EngineTest, EachRequestHasItsOwnLonWorksLinkThatIsNeverOpened) {
    const int before = COpenLDV::instanceCount();
    {
        // The inner scope destroys this dialog before the instance count is checked again at the
        // end.
        auto other = makeDialog(ProgramRunners());
        EXPECT_EQ(COpenLDV::instanceCount(), before + 1);
        EXPECT_EQ(&other->ldvReceiver().link(), &other->ldvLink());
        EXPECT_NE(&other->ldvLink(), &dialog->ldvLink());
        other->m_nOperation = PROG_OP_PROGRAM;
        other->OnInitDialog();
        other->OnTimer();
        other->OnDestroy();
        EXPECT_FALSE(other->ldvLink().isOpen());
    }
    EXPECT_EQ(COpenLDV::instanceCount(), before);
    EXPECT_EQ(ldv.calls, 0);
}

}  // namespace
}  // namespace vessari::test
