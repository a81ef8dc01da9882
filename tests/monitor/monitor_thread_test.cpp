// The worker on its own thread beside an engine connection on the test thread: the busy flag and the link's
// lock keep their frames apart (also checked under ThreadSanitizer).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "monitor/monitor_worker.h"
#include "tests/core/programming/engine/engine_fixture.h"
#include "tests/monitor/monitor_fixture.h"
#include "tests/support/hang_guard.h"

namespace vessari::test {
namespace {

class MonitorBesideEngine : public EngineTest {
protected:
    MonitorBesideEngine() {
        ResetMonitorState(monitor, clock.tickCount());
        device().withState([](sim::ExpanderState& s) { s.setSystemCode(kOwnSystemCode); });
        worker.setInputs(TakeMonitorInputs(*model, settings));
        worker.setExchangeOn(true);
    }

    // Waits until the worker has a good session step behind it.
    bool waitForLink() {
        return test::waitUntil([this] { return monitor.LinkOk.load(); }, "a good step of the worker");
    }

    RecordingPage page;
    MonitorWorker worker{port, busy, monitor, clock, page, messages};
};

TEST_F(MonitorBesideEngine, AnEngineConnectionTakesTheLinkAndTheWorkerResumesAfterIt) {
    std::jthread thread([this](std::stop_token stop) { MonitorThreadProc(stop, worker); });
    ASSERT_TRUE(waitForLink());
    {
        LinkBusyScope scope(busy);
        clock.sleep(200);
        dialog->m_nExpander = 0;
        ConnectionInfo id;
        EXPECT_EQ(dialog->ConnectExpander(false, id), kRunOk);
        monitor.LinkOk = false;  // a step that was running when the flag went up has ended by now
        std::array<std::uint8_t, 8> rom{};
        EXPECT_EQ(ReadRom(port, 0x6000, rom), kLinkOk);
        EXPECT_EQ(EndSession(port), kLinkOk);
        port.Close();
        EXPECT_FALSE(monitor.LinkOk.load());  // the worker stayed off the port
    }
    EXPECT_TRUE(waitForLink());
    thread.request_stop();
    thread.join();
    EXPECT_TRUE(messages.texts().empty());
    for (const auto& s : page.statuses) EXPECT_NE(s, "No link with expander !");
}

}  // namespace
}  // namespace vessari::test
