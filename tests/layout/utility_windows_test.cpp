// The windows of Wavrek, Mirrant and CalvineRLib and their shared language dialog, each page brought
// forward as a person does, looked at as every window is (window_checks.h): layout and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/qt_wave_player.h"
#include "platform/serial_port_info.h"
#include "sim/simulated_voice_device.h"
#include "tests/layout/window_checks.h"
#include "tests/support/person_input.h"
#include "tests/utilities/analyzer/form_fixture.h"
#include "utilities/analyzer/analyzer_strings.h"
#include "utilities/cloner/ui/clone_wizard.h"
#include "utilities/common/string_table.h"
#include "utilities/common/ui/tselect_lng.h"
#include "voicelib/ui/tform1.h"
#include "voicelib/voice_texts.h"

namespace vessari {
namespace {

using test::Check;
using test::joined;

// The visible pages of a tab control, each brought forward by a click on its tab; `settle` brings the
// window up to date after it, as its own timer would.
void checkTabs(QWidget* window, QTabWidget* tabs, const std::function<void()>& settle, Check check,
               std::vector<std::string>& faults) {
    // Hidden tabs are skipped because a person cannot click them. Each fault is labelled with the
    // window title and the tab text, for example "Title / Page".
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i)) continue;
        test::clickTab(tabs, i);
        QApplication::processEvents();
        // `settle` runs only after the click's events are processed, so the page is checked in the
        // state its timer would leave it in after being brought forward.
        settle();
        test::CheckPage(window, check,
                        window->windowTitle().toStdString() + " / " + tabs->tabText(i).toStdString(), faults);
    }
}

// ---------------------------------------------------------------- Wavrek

class WavrekWindow : public test::FormTest, public ::testing::WithParamInterface<Check> {};

// Each pass starts from cleared settings, so the form opens with only the two values stored here:
// the base under "Lng" and the simulated port's name under "ComName". Nothing from the other pass
// carries over.
TEST_P(WavrekWindow, InBothLanguages) {
    std::vector<std::string> faults;
    for (const int base : {0, 500}) {
        settings->clear();
        store("Lng", base);
        store("ComName", QString::fromStdString(simName()));
        // A new form is built on each pass. The previous one is destroyed when `form` goes out of
        // scope at the end of the loop body.
        auto form = makeForm();
        QApplication::processEvents();
        // Faults are labelled "Wavrek 0" or "Wavrek 500", so a failure shows which base it came
        // from.
        test::CheckPage(form.get(), GetParam(), "Wavrek " + std::to_string(base), faults);
    }
    EXPECT_TRUE(faults.empty()) << test::joined(faults);
}

INSTANTIATE_TEST_SUITE_P(Wavrek, WavrekWindow, test::kBothChecks, test::CheckName);

// ---------------------------------------------------------------- the language dialog

class LanguageDialog : public ::testing::TestWithParam<Check> {};

// One ini-backed QSettings in the temporary folder serves both dialogs. Each dialog is built from
// its program's string table, then shown, checked and hidden in turn.
TEST_P(LanguageDialog, OfBothPrograms) {
    std::vector<std::string> faults;
    test::TempDir dir;
    QSettings key(QString::fromStdString((dir.path() / "key.ini").string()), QSettings::IniFormat);
    for (const StringTable* strings : {&wavrekStrings(), &voice::calvineStrings()}) {
        TSelectLng dialog(*strings, key);
        test::CheckShown(&dialog, GetParam(), faults);
    }
    EXPECT_TRUE(faults.empty()) << test::joined(faults);
}

INSTANTIATE_TEST_SUITE_P(Utilities, LanguageDialog, test::kBothChecks, test::CheckName);

// ---------------------------------------------------------------- Mirrant

class MirrantWizard : public ::testing::TestWithParam<Check> {
protected:
    // If the simulated expander did not come up, the test stops here instead of failing later at
    // the port step.
    void SetUp() override { ASSERT_TRUE(unit.ok()); }

    CloneWizard::Options options() {
        CloneWizard::Options o;
        o.clock = &clock;
        o.messages = &messages;
        o.key = defaultCloneKey();
        // Adds one entry for the simulated unit to whatever list the wizard passes, without
        // clearing it. Its friendly name is built from the unit's port path.
        o.enumeratePorts = [this](std::vector<SerialPortInfo>& list) {
            SerialPortInfo sim;
            sim.devicePath = unit.portPath();
            sim.friendlyName = "Simulated expander (" + deviceNameOfPath(unit.portPath()) + ")";
            list.push_back(sim);
        };
        return o;
    }

    VirtualClock clock;
    test::ScriptedMessages messages;
    // `unit` is constructed from `clock`, so it must stay declared after `clock`. Members are
    // initialised in declaration order.
    sim::SimulatedExpander unit{clock};
};

// The wizard is driven as a person would drive it: start, stage 1, stage 2, end. Each step is
// checked after the buttons that lead to it have been pressed.
TEST_P(MirrantWizard, EveryPageAsTheCloningGoesOn) {
    CloneWizard wizard(options());
    wizard.show();
    QApplication::processEvents();
    auto* pages = wizard.findChild<QTabWidget*>("pages");
    ASSERT_NE(pages, nullptr);
    std::vector<std::string> faults;
    // Pending events are processed before each check so the layout reflects the step just taken.
    const auto checkNow = [&](const char* step) {
        QApplication::processEvents();
        test::CheckPage(&wizard, GetParam(), std::string(step), faults);
    };
    checkNow("start");
    test::clickButton(wizard.findChild<QRadioButton*>("startYes"));
    test::clickButton(wizard.findChild<QPushButton*>("startNext"));
    checkNow("stage 1");
    test::choose(wizard.findChild<QComboBox*>("portBox"), 8);
    test::clickButton(wizard.findChild<QPushButton*>("stage1Next"));
    // Any scripted message box means the step failed. The streamed `front()` is evaluated only
    // when the assertion fails, which is when the list holds at least one text.
    ASSERT_TRUE(messages.texts().empty()) << messages.texts().front();
    checkNow("stage 2");
    test::clickButton(wizard.findChild<QPushButton*>("stage2Next"));
    ASSERT_TRUE(messages.texts().empty()) << messages.texts().front();
    checkNow("end");
    EXPECT_TRUE(faults.empty()) << test::joined(faults);
}

INSTANTIATE_TEST_SUITE_P(Mirrant, MirrantWizard, test::kBothChecks, test::CheckName);

// ---------------------------------------------------------------- CalvineRLib

class NoDialogs final : public voice::FileDialogs {
public:
    // Every save request gets no path, so no file is written from the form.
    std::optional<std::filesystem::path> saveFile(QWidget*, const voice::SaveRequest&) override {
        return std::nullopt;
    }
};

// Starting a program reports failure and opening a document returns 0, so nothing outside the test
// is launched.
class NoDesktop final : public Desktop {
public:
    bool startProgram(const std::string&, const std::vector<std::string>&) override { return false; }
    int openDocument(const std::string&) override { return 0; }
};

class CalvineWindow : public ::testing::TestWithParam<Check> {
protected:
    // Builds a fresh form from services that all belong to this fixture. The port list is replaced
    // by the single simulated voice device. The day count is fixed at `kToday`, so date-dependent
    // text does not change from run to run.
    std::unique_ptr<voice::TForm1> open(int base) {
        voice::TForm1Services s;
        s.clock = &clock;
        s.messages = &messages;
        s.sound = &sound;
        s.dialogs = &dialogs;
        s.desktop = &desktop;
        s.settings = &settings;
        s.ports = [this](std::vector<SerialPortInfo>& list) {
            list.clear();
            list.push_back({voiceDevice.portPath(), "", "Vessari simulated voice device (pts)", false, ""});
        };
        s.programDir = dir.path();
        s.languageBase = base;
        s.nowDays = [] { return kToday; };
        return std::make_unique<voice::TForm1>(s);
    }

    static constexpr double kToday = 46000.0;
    test::TempDir dir;
    VirtualClock clock;
    test::ScriptedMessages messages;
    QtWavePlayer sound{clock, QtWavePlayer::Output::Silent};
    NoDialogs dialogs;
    NoDesktop desktop;
    // The ini path comes from `dir`, so `dir` must be declared before `settings`. Likewise,
    // `sound` and `voiceDevice` use `clock` and must follow it.
    QSettings settings{QString::fromStdString((dir.path() / "calvine.ini").string()), QSettings::IniFormat};
    sim::SimulatedVoiceDevice voiceDevice{clock};
};

TEST_P(CalvineWindow, BothPagesAndTheExamplesInBothLanguages) {
    // "Data" is set to the same `kToday` that `nowDays` returns, before any form is opened.
    settings.setValue("Data", kToday);
    std::vector<std::string> faults;
    for (const int base : {0, 500}) {
        auto form = open(base);
        form->show();
        QApplication::processEvents();
        // The half-second tick enables the buttons that go to the other page.
        checkTabs(
            form.get(), form->findChild<QTabWidget*>("PageControl1"), [&form] { form->Timer1Timer(); },
            GetParam(), faults);
        // At 800 pixels the lists still show both columns.
        if (GetParam() == Check::Layout) {
            // This extra look runs only for the layout parameter. At 800×600, with page 1 in
            // front, column-title faults are collected and prefixed "800 px: ".
            form->resize(800, 600);
            test::clickTab(form->findChild<QTabWidget*>("PageControl1"), 1);
            QApplication::processEvents();
            for (const std::string& f : test::ColumnTitleFaults(form.get())) faults.push_back("800 px: " + f);
        }
        // Page 0 is brought back to the front before the Examples button is pressed, because the
        // 800-pixel step may have left page 1 in front.
        test::clickTab(form->findChild<QTabWidget*>("PageControl1"), 0);
        test::clickButton(form->findChild<QPushButton*>("ExamplesButton"));
        QApplication::processEvents();
        // The examples window is checked on its own and labelled with the language base.
        test::CheckPage(&form->examples(), GetParam(), "examples " + std::to_string(base), faults);
    }
    EXPECT_TRUE(faults.empty()) << test::joined(faults);
}

INSTANTIATE_TEST_SUITE_P(CalvineRLib, CalvineWindow, test::kBothChecks, test::CheckName);

}  // namespace
}  // namespace vessari
