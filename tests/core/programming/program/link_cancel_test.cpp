// Cancel pressed while the link waits between the tries of an exchange, through the real runners: the
// operation ends as cancelled (result 10, the window's Cancel end) and nothing blames the device.
#include "tests/core/programming/program/program_fixture.h"

namespace vessari::test {
namespace {

class LinkCancelTest : public ProgramTest {
protected:
    LinkCancelTest() {
        wireNode(0, kOwnSystemCode, 0x58);
        makeNetwork();
    }
};

// Every runner connects (poll, login, identity, subtype) and then exchanges with the node; the expander
// falls silent from its next request on, and Cancel is pressed at the first pump after that request went
// out: inside the exchange's wait before its second try.
TEST_F(LinkCancelTest, ACancelHeardInTheLinksWaitEndsEveryOperationAsCancelled) {
    constexpr std::size_t kConnection = 4;
    const struct {
        const char* what;
        int operation;
        int param;
        int item;
    } cases[] = {
        {"node reading", PROG_OP_READ, 0, 0},
        {"node programming", PROG_OP_PROGRAM, 0, 0},
        {"partition command", PROG_OP_PARTITION, 1, 0},
        {"expander restart", PROG_OP_RESTART, 0, 0},
        {"power mode", PROG_OP_POWER_CONTROL, 1, 0},
        {"system device programming", PROG_OP_PROGRAM_SYSDEV, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device().clearRequests();
        messages.clear();
        device().withFaults([](sim::FaultPlan& f) {
            f.clear();
            f.inject(sim::Fault::Silence, sim::FaultPlan::kAlways, static_cast<int>(kConnection));
        });
        int pressedAfter = -1;
        view.onPump = [&](int) {
            const std::size_t sent = device().requests().size();
            if (pressedAfter < 0 && sent > kConnection) {
                pressedAfter = static_cast<int>(sent);
                dialog->PressCancel();
            }
        };
        dialog->m_nOperation = c.operation;
        dialog->m_nExpander = 0;
        dialog->m_nParam = c.param;
        dialog->m_nItem = c.item;
        dialog->m_bFailed = false;
        dialog->OnInitDialog();

        EXPECT_EQ(dialog->OnTimer(), DialogEnd::Cancel);
        EXPECT_EQ(dialog->m_nResult, kRunStopped);
        EXPECT_TRUE(dialog->LinkCancelled());
        EXPECT_TRUE(messages.texts().empty());
        // Pressed at the silent request's first wait, and that request was not tried again.
        EXPECT_EQ(pressedAfter, static_cast<int>(kConnection + 1));
        EXPECT_EQ(wire().size(), kConnection + 1);
        if (c.operation == PROG_OP_RESTART || c.operation == PROG_OP_POWER_CONTROL) {
            EXPECT_TRUE(dialog->m_bFailed);
        }
        dialog->OnDestroy();
        view.onPump = nullptr;
        device().withFaults([](sim::FaultPlan& f) { f.clear(); });
        // The silent requests' answers can no longer come before the next case.
        clock.sleep(kExpanderLateLimitMs + SerialPort::kQuietLimitMs);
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
