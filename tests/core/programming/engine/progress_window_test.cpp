// The programming progress window and the Cancel window on the offscreen platform, with the request running
// against the simulated expander.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <memory>

#include "core/link/expander_session.h"
#include "core/ui/ccancel_dialog.h"
#include "core/ui/program_progress_window.h"
#include "tests/core/programming/engine/engine_fixture.h"
#include "tests/support/person_input.h"

namespace vessari::test {
namespace {

class ProgressWindowTest : public EngineTest {
protected:
    // The request runs `runner` for the partition command (code 4), which ends with OK on success.
    void useRunner(RunnerFunction runner) {
        registry.add(ProgramRunner::SendPartitionCommand, std::move(runner));
        dialog = makeDialog(registry);
        dialog->m_nOperation = PROG_OP_PARTITION;
        dialog->m_strCaption = "Partition 3 of expander 1";
        dialog->timings().startDelayMs = 0;
    }

    static QLabel* label(QWidget* w, const char* id) { return w->findChild<QLabel*>(id); }
    static QPushButton* cancelButton(QWidget* w) { return w->findChild<QPushButton*>("1010"); }

    RunnerRegistry registry;
};

TEST_F(ProgressWindowTest, ShowsTheCaptionAndTheStartTexts) {
    dialog->m_strCaption = "Programming of expander 2";
    dialog->m_bCancel = true;
    ProgramProgressWindow window(*dialog);
    window.show();
    EXPECT_EQ(window.objectName().toStdString(), "dialog162");
    EXPECT_EQ(window.windowTitle().toStdString(), "Programming of expander 2");
    ASSERT_NE(label(&window, "1051"), nullptr);
    ASSERT_NE(label(&window, "1052"), nullptr);
    EXPECT_EQ(label(&window, "1051")->text().toStdString(), "Establish communication with an expander");
    EXPECT_EQ(label(&window, "1052")->text().toStdString(), "0 %");
    auto* bar = window.findChild<QProgressBar*>("1050");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
    ASSERT_NE(cancelButton(&window), nullptr);
    EXPECT_EQ(cancelButton(&window)->text().toStdString(), "Cancel");
    EXPECT_FALSE(dialog->m_bCancel);
}

TEST_F(ProgressWindowTest, RunsTheRequestOnceFromItsTimerAndShowsWhatItReports) {
    int runs = 0;
    ProgramProgressWindow* shownIn = nullptr;
    useRunner([&](CProgramDialog& d) {
        ++runs;
        d.SetStatus("Partition command\nsecond line");
        d.ShowProgress(40);
        EXPECT_TRUE(shownIn->isVisible());
        EXPECT_EQ(label(shownIn, "1051")->text().toStdString(), "Partition command\nsecond line");
        EXPECT_EQ(label(shownIn, "1052")->text().toStdString(), "40%");
        EXPECT_EQ(shownIn->findChild<QProgressBar*>("1050")->value(), 40);
        EXPECT_TRUE(busy.isBusy());
        return kRunOk;
    });
    dialog->timings().startDelayMs = 100;  // the window is up before the operation starts
    ProgramProgressWindow window(*dialog);
    shownIn = &window;
    EXPECT_EQ(window.exec(), QDialog::Accepted);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(busy.isBusy());
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Partition supervision has successfully completed!"});
}

TEST_F(ProgressWindowTest, CancelEnterEscAndTheCloseBoxOnlySetTheFlag) {
    const std::function<void(ProgramProgressWindow&)> presses[] = {
        [](ProgramProgressWindow& w) { test::clickButton(cancelButton(&w)); },
        [](ProgramProgressWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); },
        [](ProgramProgressWindow& w) { QTest::keyClick(&w, Qt::Key_Return); },
        [](ProgramProgressWindow& w) { w.close(); },
    };
    for (std::size_t i = 0; i < std::size(presses); ++i) {
        ProgramProgressWindow* window = nullptr;
        int pumpsAfterPress = 0;
        useRunner([&](CProgramDialog& d) {
            QTimer::singleShot(0, window, [&] { presses[i](*window); });
            for (int n = 0; n < 1000 && !d.m_bCancel; ++n) d.PumpDialogMessages();
            if (!d.m_bCancel) return kRunOk;
            // The window stays until the operation has ended.
            for (; pumpsAfterPress < 3; ++pumpsAfterPress) d.PumpDialogMessages();
            EXPECT_TRUE(window->isVisible()) << i;
            return kRunStopped;
        });
        ProgramProgressWindow w(*dialog);
        window = &w;
        EXPECT_EQ(w.exec(), QDialog::Rejected) << i;
        EXPECT_TRUE(dialog->m_bCancel) << i;
        EXPECT_EQ(pumpsAfterPress, 3) << i;
        EXPECT_TRUE(messages.texts().empty()) << i;
    }
}

TEST_F(ProgressWindowTest, ConnectsAndFinishesThroughThePtyAndClosesThePortAtTheEnd) {
    useRunner([](CProgramDialog& d) {
        ConnectionInfo id;
        if (const int r = d.ConnectExpander(false, id); r != kRunOk) return r;
        return kRunOk;  // the session is left open: the window's close closes the port
    });
    ProgramProgressWindow window(*dialog);
    EXPECT_EQ(window.exec(), QDialog::Accepted);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(wire().size(), 4u);  // poll, login, identity, subtype
}

TEST_F(ProgressWindowTest, CancelDuringThePollInTheWindow) {
    device().injectFault(sim::Fault::BrokenChecksum);
    ProgramProgressWindow* window = nullptr;
    int result = -1;
    useRunner([&](CProgramDialog& d) {
        QTimer::singleShot(0, window, [&] { test::clickButton(cancelButton(window)); });
        ConnectionInfo id;
        result = d.ConnectExpander(false, id);
        return result;
    });
    ProgramProgressWindow w(*dialog);
    window = &w;
    EXPECT_EQ(w.exec(), QDialog::Rejected);
    EXPECT_EQ(result, kRunStopped);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from expander!"});
    EXPECT_LT(wire().size(), 50u);
    EXPECT_FALSE(port.IsOpen());
}

// A runner's wait keeps the window live: what the runner showed is painted and a Cancel pressed meanwhile
// is heard, while the wait itself runs its full length on the clock.
TEST_F(ProgressWindowTest, LongWaitsKeepTheWindowPaintedAndHearCancel) {
    ProgramProgressWindow* window = nullptr;
    bool shownDuringWait = false;
    std::uint64_t waited = 0;
    useRunner([&](CProgramDialog& d) {
        d.SetStatus("Expander restart ...");
        QTimer::singleShot(0, window, [&] {
            shownDuringWait = label(window, "1051")->isVisible();
            test::clickButton(cancelButton(window));
        });
        const auto start = clock.now();
        d.Wait(1000);
        waited = clock.now() - start;
        return d.m_bCancel ? kRunStopped : kRunOk;
    });
    ProgramProgressWindow w(*dialog);
    window = &w;
    EXPECT_EQ(w.exec(), QDialog::Rejected);
    EXPECT_TRUE(shownDuringWait);
    EXPECT_TRUE(dialog->m_bCancel);
    EXPECT_EQ(waited, 1000u);
}

// Paint events a widget gets.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// An answer cut short makes the next request wait for the line to settle (about a second). That wait inside
// the link keeps the window painted and handling its events, and a Cancel clicked during it ends the
// operation within 200 ms as cancelled, without a word against the device; the request that waited never
// goes out.
TEST_F(ProgressWindowTest, TheLinksWaitForAnAnswerOwedKeepsTheWindowLiveAndHearsCancel) {
    device().withState([](sim::ExpanderState& s) { s.memory.setRam(0x4C, 0x18); });
    ProgramProgressWindow* window = nullptr;
    std::unique_ptr<PaintCounter> statusPaints;
    int first = -1;
    int second = -1;
    int paintsDuringWait = -1;
    std::uint64_t secondStart = 0;
    std::uint64_t clickAt = 0;
    std::uint64_t secondEnd = 0;
    useRunner([&](CProgramDialog& d) {
        if (d.port().Open() != kOpenOk) return kRunStopped;
        loginDirectly();
        device().injectFault(sim::Fault::Cut, 1);
        std::array<std::uint8_t, 1> byte{};
        first = ReadRam(d.port(), 0x004C, byte);  // cut, then answered on the next try
        d.SetStatus("Reading the identity");      // painted only when the window's queue runs
        statusPaints = std::make_unique<PaintCounter>(label(window, "1051"));
        QTimer::singleShot(0, window, [&] {
            clickAt = clock.now();
            test::clickButton(cancelButton(window));
        });
        device().clearRequests();
        secondStart = clock.now();
        second = ReadRam(d.port(), 0x0200, byte);
        secondEnd = clock.now();
        paintsDuringWait = statusPaints->paints;
        return second == kLinkOk ? kRunOk : kRunExchangeFailed;
    });
    ProgramProgressWindow w(*dialog);
    window = &w;
    EXPECT_EQ(w.exec(), QDialog::Rejected);
    EXPECT_EQ(first, kLinkOk);
    EXPECT_EQ(second, kLinkCancelled);
    EXPECT_EQ(dialog->m_nResult, kRunStopped);  // the runner's "exchange failed" was the user's Cancel
    EXPECT_TRUE(dialog->m_bCancel);
    EXPECT_GT(clickAt, secondStart);  // heard inside the exchange's wait
    EXPECT_LE(secondEnd - clickAt, 200u);
    EXPECT_LT(secondEnd - secondStart, 1000u);  // the wait was cut short
    EXPECT_GT(paintsDuringWait, 0);
    EXPECT_TRUE(wire().empty());
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_FALSE(port.IsOpen());
}

// Clearing the CN, confirmed with Yes, against an expander that falls silent after six answers (the first
// connection, the identity block and the second connection's poll): the login that follows is never
// answered. Cancel clicked in the window in the pause before that login, or in the wait after its last try,
// ends the clearing as cancelled: the window ends with Cancel, and the question is all that was shown.
TEST_F(ProgressWindowTest, CancelClickedBeforeTheLinksMessageEndsTheClearingAsCancelled) {
    constexpr std::size_t kAnswered = 6;
    device().withState([](sim::ExpanderState& s) {
        s.setSystemCode(kOwnSystemCode);
        s.setNumber(0);
    });
    dialog->m_nOperation = PROG_OP_CLEAR;
    dialog->m_nExpander = 0;
    dialog->timings().startDelayMs = 0;
    const struct {
        const char* what;
        std::size_t clickAt;  // requests the expander has got when Cancel is clicked
        std::size_t sent;
    } cases[] = {
        {"in the pause before the login", kAnswered, kAnswered + 1},
        {"after the login's last try", kAnswered + kExchangeTries, kAnswered + kExchangeTries},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device().clearRequests();
        messages.clear();
        messages.answer(MsgAnswer::Yes);
        device().withFaults([](sim::FaultPlan& f) {
            f.clear();
            f.inject(sim::Fault::Silence, sim::FaultPlan::kAlways, static_cast<int>(kAnswered));
        });
        ProgramProgressWindow window(*dialog);
        // Looks at every turn of the window's queue, the pumps of the waits included.
        QTimer watch;
        bool clicked = false;
        QObject::connect(&watch, &QTimer::timeout, &window, [&] {
            if (clicked || device().requests().size() < c.clickAt) return;
            clicked = true;
            test::clickButton(cancelButton(&window));
        });
        watch.start(0);
        EXPECT_EQ(window.exec(), QDialog::Rejected);
        watch.stop();
        EXPECT_TRUE(clicked);
        EXPECT_EQ(dialog->m_nResult, kRunStopped);
        const std::vector<ShownMessage> shown = messages.shown();
        EXPECT_EQ(shown.size(), 1u) << (shown.empty() ? "" : shown.back().text);
        for (const ShownMessage& m : shown) EXPECT_EQ(m.icon, MsgIcon::Question) << m.text;
        EXPECT_EQ(wire().size(), c.sent);
        EXPECT_FALSE(port.IsOpen());
        device().withFaults([](sim::FaultPlan& f) { f.clear(); });
        clock.sleep(kExpanderLateLimitMs + SerialPort::kQuietLimitMs);
    }
}

// Waits of a step (120 ms) or more pump the window every 50 ms; shorter ones, inside exchanges and mailbox
// checks, do not.
TEST_F(EngineTest, WaitsOfAStepOrMorePumpTheWindow) {
    const struct {
        std::uint32_t ms;
        int pumps;
    } cases[] = {{1, 0}, {10, 0}, {100, 0}, {120, 3}, {250, 5}, {1000, 20}};
    for (const auto& c : cases) {
        view.pumps = 0;
        const auto start = clock.now();
        dialog->Wait(c.ms);
        EXPECT_EQ(clock.now() - start, c.ms);
        EXPECT_EQ(view.pumps, c.pumps) << c.ms;
    }
}

TEST_F(ProgressWindowTest, RequestWithoutARunnerEndsAtOnceWithCancel) {
    dialog->m_nOperation = 7;
    dialog->timings().startDelayMs = 0;
    EXPECT_EQ(RunProgramDialog(*dialog, nullptr), QDialog::Rejected);
    EXPECT_TRUE(wire().empty());
}

TEST(CancelWindow, RunsUntilCancelledAndGoesWithItsObject) {
    auto window = std::make_unique<CCancelDialog>();
    EXPECT_EQ(window->objectName().toStdString(), "dialog242");
    EXPECT_EQ(window->windowTitle().toStdString(), "Cancel");
    auto* button = window->findChild<QPushButton*>("2");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text().toStdString(), "Cancel");
    EXPECT_FALSE(window->IsRunning());

    window->Start();
    EXPECT_TRUE(window->IsRunning());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    test::clickButton(button);
    EXPECT_FALSE(window->IsRunning());
    EXPECT_TRUE(window->isVisible());  // the reading notices the flag and then frees the window

    window->Start();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->IsRunning());
    window->Start();
    window->accept();
    EXPECT_FALSE(window->IsRunning());
    window.reset();
}

}  // namespace
}  // namespace vessari::test
