// Wavrek's link against answers cut mid-way, end to end through a pty against the simulated expander.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/virtual_clock.h"
#include "sim/simulated_expander.h"
#include "tests/support/fake_serial_devices.h"
#include "tests/utilities/analyzer/recording_view.h"
#include "utilities/analyzer/analyzer_radio.h"
#include "utilities/analyzer/analyzer_strings.h"

namespace vessari {
namespace {

// The link of one worker run, driven from the test's thread, its expander on channel code 1 with level 20.
struct CutLine {
    CutLine() {
        sim.device().withState([](sim::ExpanderState& s) {
            s.memory.setRom(AnalyzerRadio::kChannelAddress, 1);
            s.rssi.setFixed(1, 20);
        });
        controls.polling = true;
        controls.defaultCode = true;
    }

    VirtualClock clock;
    sim::SimulatedExpander sim{clock};
    AnalyzerControls controls;
    SampleBuffer samples;
    test::RecordingView view{controls};
    test::FakeSerialDevices devices;
    AnalyzerRadio radio{{clock, controls, samples, view, wavrekStrings(), kLanguageEnglish, &devices}};
};

// An answer cut at any byte, then met by silence or by the line going down, is never taken: the login is
// not made (its status label says the answer was short), the channel is not read, no sample is kept and
// no RSSI text is shown. After silence the next answer is whole and is its own request's; a line lost
// mid-answer leaves the port closed, as an unplugged adapter does.
TEST(AnalyzerCutAnswers, AnAnswerCutAtAnyByteIsNeverTaken) {
    struct Operation {
        const char* name;
        std::size_t length;  // of its answer: AD, N, status, the data and the checksum
        bool loggedIn;
        std::function<bool(CutLine&)> run;
        std::function<void(CutLine&)> takeWhole;  // checks what the next, whole answer gave
    };
    const Operation operations[] = {
        {"login", 4, false, [](CutLine& l) { return l.radio.ExpanderLogin(); }, [](CutLine&) {}},
        {"channel read", 5, true, [](CutLine& l) { return l.radio.ReadChannel(); },
         [](CutLine& l) { EXPECT_EQ(l.radio.currentChannel(), 1); }},
        {"RSSI read", 5, true, [](CutLine& l) { return l.radio.ReadRSSI(1); },
         [](CutLine& l) {
             const auto taken = l.samples.take();
             ASSERT_EQ(taken.samples.size(), 1u);
             EXPECT_EQ(taken.samples[0].level, 20);
         }},
    };
    for (const Operation& op : operations) {
        for (const bool hangUp : {false, true}) {
            for (std::size_t kept = 1; kept < op.length; ++kept) {
                SCOPED_TRACE(testing::Message() << op.name << ", kept " << kept
                                                << (hangUp ? ", then hang-up" : ", then silence"));
                CutLine line;
                ASSERT_TRUE(line.sim.ok());
                ASSERT_TRUE(line.radio.OpenRadioPort(line.sim.portPath()));
                line.sim.device().withState([&](sim::ExpanderState& s) { s.loggedIn = op.loggedIn; });
                line.sim.device().withFaults([&](sim::FaultPlan& f) {
                    f.cutBytes = kept;
                    f.cutHangsUp = hangUp;
                    f.inject(sim::Fault::Cut, 1);
                });

                EXPECT_FALSE(op.run(line));
                const std::vector<std::string> shown =
                    op.loggedIn ? std::vector<std::string>{}
                                : std::vector<std::string>{"status:Link commection..."};
                EXPECT_EQ(line.view.events(), shown);
                EXPECT_EQ(line.radio.currentChannel(), AnalyzerRadio::kNoChannel);
                EXPECT_EQ(line.samples.pending(), 0u);
                EXPECT_FALSE(line.radio.reloginPending());
                EXPECT_EQ(line.radio.portOpen(), !hangUp);
                if (hangUp) continue;

                EXPECT_TRUE(op.run(line));
                op.takeWhole(line);
            }
        }
    }
}

}  // namespace
}  // namespace vessari
