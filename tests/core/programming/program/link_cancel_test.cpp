// Cancel pressed while the link or the radio waits, through the real runners: the operation ends as
// cancelled (result 10, the window's Cancel end), nothing blames the device, nothing is asked, and no request
// follows the press but the end of a session.
#include <functional>

#include "tests/core/programming/program/program_fixture.h"

namespace vessari::test {
namespace {

constexpr int kGlobalSlot = 48;
constexpr int kRemoteDeviceSlot = 6;
// Poll, login, identity and subtype.
constexpr std::size_t kConnection = 4;

class LinkCancelTest : public ProgramTest {
protected:
    LinkCancelTest() {
        wireNode(0, kOwnSystemCode, 0x58);
        // Expander 5 beside the CN, reached by radio: a keyfob of its own, and a global keyfob the CN
        // hands to it.
        addExpander(*model, 5, kExpander5);
        model->ExpanderIdentity[5] = 0x33;
        addDevice(*model, 5, kRemoteDeviceSlot, 4).DeviceBlockByte = 4;
        for (const int x : {0, 5}) {
            ChildDeviceRecord& d = addDevice(*model, x, kGlobalSlot, 4);
            d.DeviceOptions = kDeviceOptionGlobal;
            d.DeviceBlockByte = x == 0 ? 3 : 0;
        }
        makeNetwork();
        EXPECT_TRUE(network->addExpander(5, kExpander5));
        network->withNode(5, [](sim::ExpanderState& s) { s.setSystemCode(kOwnSystemCode); });
    }

    static bool isFrameOfCommand(const Bytes& f, std::uint8_t command) {
        return f.size() > 3 && f[2] == command;
    }
};

// Where Cancel is pressed, and what the link or the radio is doing then.
enum class WaitKind {
    // The request waits for the line (an answer owed after a cut one) before it goes out: it never does.
    BeforeRequest,
    // In the runner's pause before a request, to a device that stays silent: the request already begun
    // goes out, and the wait after it ends the tries.
    PauseBeforeRequest,
    // In the wait after the first of ten tries to a silent device.
    BetweenTries,
    // In the wait after the last try, the device silent or busy throughout: Cancel still wins.
    LastTrySilent,
    LastTryBusy,
    // While the CN's answer buffer is watched for the echo or answer of a deaf node.
    RadioReception,
    // Between the reads of a command byte that the device does not take.
    Delivery,
};

const char* kindName(WaitKind kind) {
    switch (kind) {
        case WaitKind::BeforeRequest:
            return "before a request";
        case WaitKind::PauseBeforeRequest:
            return "in the pause before a request";
        case WaitKind::BetweenTries:
            return "between tries";
        case WaitKind::LastTrySilent:
            return "after the last try, silent";
        case WaitKind::LastTryBusy:
            return "after the last try, busy";
        case WaitKind::RadioReception:
            return "in the radio reception";
        case WaitKind::Delivery:
            return "in the command's delivery";
    }
    return "";
}

TEST_F(LinkCancelTest, ACancelInAnyWaitEndsEveryOperationAsCancelledWithoutAWord) {
    const struct {
        const char* what;
        int operation;
        int expander;
        int param;
        int item;
        int questions;       // answered Yes on the way (the remote, global and clearing questions)
        std::size_t before;  // requests the expander answers before the one the direct waits are on
    } operations[] = {
        {"node reading", PROG_OP_READ, 0, 0, 0, 0, kConnection},
        {"node programming", PROG_OP_PROGRAM, 0, 0, 0, 0, kConnection},
        // The identity block, the question, then the second connection's poll: its login is the request.
        {"node clearing", PROG_OP_CLEAR, 0, 0, 0, 1, kConnection + 2},
        {"partition command", PROG_OP_PARTITION, 0, 1, 0, 0, kConnection},
        {"expander restart", PROG_OP_RESTART, 0, 0, 0, 0, kConnection},
        {"power mode", PROG_OP_POWER_CONTROL, 0, 1, 0, 0, kConnection},
        {"system device programming", PROG_OP_PROGRAM_SYSDEV, 0, 0, 0, 0, kConnection},
        // Through the CN by radio: these wait in the reception too.
        {"node programming through the CN", PROG_OP_PROGRAM, 5, 0, 0, 1, kConnection},
        {"node reading through the CN", PROG_OP_READ, 5, 0, 0, 1, kConnection},
        {"device removal through the CN", PROG_OP_REMOVE, 5, kRemoteDeviceSlot, 0, 0, kConnection},
        {"global device removal, handed to every expander", PROG_OP_REMOVE, 0, kGlobalSlot, 0, 1,
         kConnection},
        {"a command to a device", PROG_OP_REMOTE_CONTROL, 0, kGlobalSlot, 0x48, 0, kConnection},
        {"a command to a device through the CN", PROG_OP_REMOTE_CONTROL, 5, kRemoteDeviceSlot, 0x48, 0,
         kConnection},
    };
    const WaitKind directKinds[] = {WaitKind::BeforeRequest, WaitKind::PauseBeforeRequest,
                                    WaitKind::BetweenTries, WaitKind::LastTrySilent, WaitKind::LastTryBusy};

    const auto runCase = [&](const auto& op, WaitKind kind) {
        SCOPED_TRACE(std::string(op.what) + ", " + kindName(kind));
        device().clearRequests();
        messages.clear();
        for (int q = 0; q < op.questions; ++q) messages.answer(MsgAnswer::Yes);
        std::function<bool()> pressNow;
        std::size_t sentInTheEnd = 0;
        device().withFaults([&](sim::FaultPlan& f) {
            f.clear();
            const auto requests = [this] { return device().requests().size(); };
            switch (kind) {
                case WaitKind::BeforeRequest:
                    // The identity's answer is cut, its second try answered; the subtype's read then waits.
                    f.inject(sim::Fault::Cut, 1, 2);
                    pressNow = [=] { return requests() >= kConnection; };
                    sentInTheEnd = kConnection;
                    break;
                case WaitKind::PauseBeforeRequest:
                    // Pressed in the pause after the poll; the login is never answered.
                    f.inject(sim::Fault::Silence, sim::FaultPlan::kAlways, 1);
                    pressNow = [=] { return requests() >= 1; };
                    sentInTheEnd = 2;
                    break;
                case WaitKind::BetweenTries:
                    f.inject(sim::Fault::Silence, sim::FaultPlan::kAlways, static_cast<int>(op.before));
                    pressNow = [=] { return requests() > op.before; };
                    sentInTheEnd = op.before + 1;
                    break;
                case WaitKind::LastTrySilent:
                case WaitKind::LastTryBusy:
                    f.inject(kind == WaitKind::LastTrySilent ? sim::Fault::Silence : sim::Fault::Busy,
                             sim::FaultPlan::kAlways, static_cast<int>(op.before));
                    pressNow = [=] { return requests() >= op.before + kExchangeTries; };
                    sentInTheEnd = op.before + kExchangeTries;
                    break;
                case WaitKind::RadioReception:
                    pressNow = [this] {
                        return !view.percents.empty() && view.percents.back().rfind("Reception: ", 0) == 0;
                    };
                    break;
                case WaitKind::Delivery:
                    // Pressed in the pause after a read found the byte still there.
                    pressNow = [this] {
                        return !view.percents.empty() && view.percents.back().rfind("Completed ", 0) == 0;
                    };
                    break;
            }
        });
        if (kind == WaitKind::RadioReception) network->injectFault(5, sim::Fault::Deaf);
        std::size_t sentAtPress = 0;
        std::size_t shownAtPress = 0;
        bool pressed = false;
        view.onPump = [&](int) {
            if (pressed || !pressNow()) return;
            pressed = true;
            sentAtPress = device().requests().size();
            shownAtPress = messages.texts().size();
            dialog->PressCancel();
        };
        dialog->m_nOperation = op.operation;
        dialog->m_nExpander = op.expander;
        dialog->m_nParam = op.param;
        dialog->m_nItem = op.item;
        dialog->m_bFailed = false;
        dialog->OnInitDialog();

        EXPECT_EQ(dialog->OnTimer(), DialogEnd::Cancel);
        EXPECT_EQ(dialog->m_nResult, kRunStopped);
        ASSERT_TRUE(pressed);
        // Nothing after the press: no link error, no question to repeat. Before it only the questions.
        const std::vector<ShownMessage> shown = messages.shown();
        EXPECT_EQ(shown.size(), shownAtPress) << (shown.empty() ? "" : shown.back().text);
        for (const ShownMessage& m : shown) EXPECT_EQ(m.icon, MsgIcon::Question) << m.text;
        const bool linkWait = kind != WaitKind::RadioReception && kind != WaitKind::Delivery;
        if (linkWait) {
            EXPECT_TRUE(dialog->LinkCancelled());
        }
        // What went out before the press is all there is, but for the request the pause was before and the
        // session's end.
        const std::vector<Bytes> all = wire();
        std::size_t begun = kind == WaitKind::PauseBeforeRequest ? 1 : 0;
        for (std::size_t k = sentAtPress; k < all.size(); ++k) {
            if (begun > 0) {
                --begun;
                continue;
            }
            EXPECT_TRUE(isFrameOfCommand(all[k], EXP_CMD_END_SESSION)) << "request " << k;
        }
        // The direct waits' requests, counted: the one waiting for the line never went out.
        if (linkWait) {
            EXPECT_EQ(all.size(), sentInTheEnd);
        }
        if (op.operation == PROG_OP_RESTART || op.operation == PROG_OP_POWER_CONTROL) {
            EXPECT_TRUE(dialog->m_bFailed);
        }
        dialog->OnDestroy();
        view.onPump = nullptr;
        device().withFaults([](sim::FaultPlan& f) { f.clear(); });
        network->injectFault(5, sim::Fault::Deaf, 0);
        // The silent requests' answers can no longer come before the next case.
        clock.sleep(kExpanderLateLimitMs + SerialPort::kQuietLimitMs);
    };

    // The devices take no command while these run.
    const auto holdCommands = [](sim::ExpanderState& s) { s.commandDeliveryMs = 3'600'000; };
    device().withState(holdCommands);
    network->withNode(5, holdCommands);
    for (const auto& op : operations) {
        for (const WaitKind kind : directKinds) runCase(op, kind);
        const bool remoteControl = op.operation == PROG_OP_REMOTE_CONTROL;
        if ((op.expander != 0 || op.param == kGlobalSlot) && !(remoteControl && op.expander == 0))
            runCase(op, WaitKind::RadioReception);
        if (remoteControl) runCase(op, WaitKind::Delivery);
    }
}

// A Cancel the runner set itself to leave a loop (a delivered command, a device found) is no Cancel of the
// link: an exchange after it that needs a second try still gets it.
TEST_F(LinkCancelTest, TheRunnersOwnLoopFlagDoesNotCutTheLinksTries) {
    ASSERT_EQ(port.Open(), kOpenOk);
    loginDirectly();
    device().injectFault(sim::Fault::Silence, 1);
    dialog->m_nOperation = PROG_OP_READ_STATUS;
    RunnerRegistry registry;
    int result = -1;
    registry.add(ProgramRunner::ReadChildDevicesStatus, [&](CProgramDialog& d) {
        d.m_bCancel = true;
        std::array<std::uint8_t, 1> byte{};
        result = ReadRam(d.port(), 0x004C, byte);
        return result == kLinkOk ? kRunOk : kRunExchangeFailed;
    });
    auto withRegistry = makeDialog(registry);
    withRegistry->m_nOperation = PROG_OP_READ_STATUS;
    EXPECT_EQ(withRegistry->OnTimer(), DialogEnd::Ok);
    EXPECT_EQ(result, kLinkOk);
    EXPECT_EQ(wire().size(), 2u);  // the silent try, then the answered one
    EXPECT_FALSE(withRegistry->LinkCancelled());
    EXPECT_TRUE(messages.texts().empty());
}

}  // namespace
}  // namespace vessari::test
