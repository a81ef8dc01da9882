// Worker thread states: start, suspend, resume and stop, each handed over for real.
#include <gtest/gtest.h>

#include <atomic>

#include "core/lonworks/cworker_thread.h"
#include "platform/process_id.h"
#include "tests/support/hang_guard.h"

namespace vessari {
namespace {

// Counts how often the thread body is entered and left, and sets `handled` on each signal, so
// every state change can be observed. `left` is a reference so its count outlives the thread in
// the destruction test.
class CountingThread final : public CWorkerThread {
public:
    explicit CountingThread(std::atomic<int>& left) : CWorkerThread("EvTestWorker"), left(left) {}
    // This shuts the thread down while the overrides and `handled` still exist; by the time the
    // base destructor runs, this class's members are already gone.
    ~CountingThread() override { shutdown(); }

    std::atomic<int> entered{0};
    std::atomic<int>& left;
    AutoResetEvent handled;

private:
    void OnEnter() override { ++entered; }
    void OnSignalled() override { handled.set(); }
    void OnLeave() override { ++left; }
};

// Only against a hang: a signal is handled at once.
constexpr std::chrono::seconds kPatience = test::kHangGuard;

TEST(LonWorksWorkerThread, NamesItsEventAfterThePrefixAndTheProcess) {
    std::atomic<int> left{0};
    CountingThread thread(left);
    EXPECT_EQ(thread.eventName(), "EvTestWorker" + std::to_string(currentProcessId()));
}

TEST(LonWorksWorkerThread, RunsHandlesSignalsAndStopsFromEveryState) {
    std::atomic<int> left{0};
    CountingThread thread(left);
    EXPECT_EQ(thread.state(), CWorkerThread::kIdle);
    EXPECT_TRUE(thread.Stop()) << "stopping an idle thread is done at once";

    ASSERT_TRUE(thread.Start());
    EXPECT_EQ(thread.state(), CWorkerThread::kRunning);
    EXPECT_FALSE(thread.Start()) << "a running thread is not started twice";
    // The event is set from the test thread. Waiting on `handled` proves that OnSignalled ran on
    // the worker.
    thread.event().set();
    ASSERT_TRUE(thread.handled.waitFor(kPatience));

    ASSERT_TRUE(thread.Suspend(true));
    EXPECT_EQ(thread.state(), CWorkerThread::kSuspended);
    EXPECT_TRUE(thread.Suspend(false));
    // The second resume fails because the first one already left the thread running.
    EXPECT_FALSE(thread.Suspend(false)) << "only a suspended thread resumes";
    EXPECT_EQ(thread.state(), CWorkerThread::kRunning);
    thread.event().set();
    ASSERT_TRUE(thread.handled.waitFor(kPatience)) << "a resumed thread handles signals again";

    ASSERT_TRUE(thread.Suspend(true));
    ASSERT_TRUE(thread.Stop()) << "a suspended thread is resumed to stop";
    EXPECT_EQ(thread.state(), CWorkerThread::kIdle);
    // After stopping from the suspended state, OnLeave has run exactly once.
    EXPECT_EQ(left.load(), 1);

    ASSERT_TRUE(thread.Start()) << "a stopped thread starts again";
    // The restart ran OnEnter a second time on the same object.
    EXPECT_EQ(thread.entered.load(), 2);
    EXPECT_TRUE(thread.Stop());
    EXPECT_EQ(left.load(), 2);
}

TEST(LonWorksWorkerThread, DestroyingARunningOrSuspendedThreadJoinsIt) {
    // Each pass ends its inner scope with the thread still running or suspended. The later count
    // of 1 shows that destruction ran OnLeave either way.
    for (const bool suspend : {false, true}) {
        std::atomic<int> left{0};
        {
            CountingThread thread(left);
            ASSERT_TRUE(thread.Start());
            if (suspend) {
                ASSERT_TRUE(thread.Suspend(true));
            }
        }
        EXPECT_EQ(left.load(), 1) << "suspended: " << suspend;
    }
}

}  // namespace
}  // namespace vessari
