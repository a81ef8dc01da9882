// Programming expanders and routers from the Configuration tab's menus: the progress window runs the engine
// against a simulated expander through a pty, and the tree shows the marks afterwards.
#include <gtest/gtest.h>

#include <functional>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/model/access_code.h"
#include "editor/ui/cconfig.h"
#include "editor/ui/ip_address_edit.h"
#include "platform/code_page.h"
#include "platform/virtual_clock.h"
#include "sim/simulated_expander.h"
#include "tests/core/ui/null_main_window.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/test_models.h"
#include "tests/sim/answer_fates.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

constexpr const char* kSuccess = "Programming has successfully completed!";
using Bytes = std::vector<std::uint8_t>;

using test::NullMainWindow;

class ConfigProgram : public ::testing::Test {
protected:
    ConfigProgram() {
        setFieldText(state.settings.PortPath, sizeof state.settings.PortPath, sim.portPath());
        state.newSystem();
    }

    void openTab() {
        tab = std::make_unique<CConfig>(state, mainWindow);
        tab->resize(900, 600);
        tab->show();
        tree = tab->findChild<QTreeWidget*>("1002");
        list = tab->findChild<QTableWidget*>("1005");
    }

    // Chooses a command of a tree item's menu; the progress window that opens is left to run and its
    // caption noted.
    void treeCommand(const char* text, int id, bool runsEngine = true) {
        const auto found = tree->findItems(text, Qt::MatchStartsWith | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << text;
        test::DialogScript script;
        if (runsEngine)
            script.then([this](QDialog* d) { captions.push_back(d->windowTitle().toStdString()); });
        test::onNextMenu([id](QMenu* menu) { test::choose(menu, id); });
        tab->OnTreeContextMenu(tree->visualItemRect(found.front()).center());
    }

    std::vector<std::string> treeLines() const {
        std::vector<std::string> out;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) out.push_back((*it)->text(0).toStdString());
        return out;
    }
    int framesOf(std::uint8_t command) {
        sim.settle();
        int n = 0;
        for (const auto& f : sim.device().requests()) n += f.size() > 3 && f[2] == command;
        return n;
    }
    SystemModel& model() { return state.model(); }
    void markChanged(int i) { ExpanderStateBits::Changed::assign(model().Expanders[i].ExpanderState, 1); }

    VirtualClock clock;
    test::ScriptedMessages messages;
    AppState state{clock, messages};
    sim::SimulatedExpander sim{clock};
    NullMainWindow mainWindow;
    std::unique_ptr<CConfig> tab;
    QTreeWidget* tree = nullptr;
    QTableWidget* list = nullptr;
    std::vector<std::string> captions;

    // The model's CN of distinct blocks on the line, opened in the tab: the model a reading without faults
    // gives (nothing when that reading fails). The random sequence starts alike for each reading.
    std::unique_ptr<SystemModel> cleanReadingOfDistinctBlocks();
};

TEST_F(ConfigProgram, TreeMenuProgramsTheExpanderAndTheTreeLosesItsMark) {
    test::setDynamic(model(), false);
    test::addExpander(model(), 0, 0, 0, false);
    markChanged(0);
    setSaved(model(), true);
    openTab();
    ASSERT_EQ(treeLines(), (std::vector<std::string>{"System", "CN TMEK 0 -"}));

    treeCommand("CN TMEK 0 -", 21);

    EXPECT_EQ(captions, std::vector<std::string>{"Programming progress of the expander 0"});
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kSuccess});
    EXPECT_GT(framesOf(EXP_CMD_WRITE_ROM), 30);
    EXPECT_EQ(framesOf(EXP_CMD_RESTART), 1);
    EXPECT_TRUE(ExpanderStateBits::Programmed::test(model().Expanders[0].ExpanderState));
    EXPECT_FALSE(isSaved(model()));
    EXPECT_EQ(treeLines(), (std::vector<std::string>{"System", "CN TMEK 0"}));
    EXPECT_FALSE(state.comPort.IsOpen());
    EXPECT_FALSE(state.linkBusy.isBusy());
}

TEST_F(ConfigProgram, ListRowProgramsItsExpander) {
    test::setDynamic(model(), false);
    test::addExpander(model(), 0, 0);
    openTab();
    test::clickItem(tree, tree->topLevelItem(0));  // the root lists the CN
    ASSERT_GE(list->rowCount(), 1);
    test::clickCell(list, 0);
    tab->OnCommand(19);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kSuccess});
    EXPECT_EQ(framesOf(EXP_CMD_RESTART), 1);
}

// ---------------------------------------------------------------- child devices from the list's menu

class ConfigDevice : public ConfigProgram {
protected:
    ConfigDevice() {
        test::setDynamic(model(), false);
        test::addExpander(model(), 0, 0);
        sim.device().withState([this](sim::ExpanderState& s) {
            s.setSystemCode(systemCode16(model()));
            s.setIdentity(0x58);
            s.offeredDevice = sim::OfferedDevice{3, 0, {0x12, 0x34, 0x56, 0x78}, true};
        });
    }

    ChildDeviceRecord& tumx(std::uint32_t extraBits) {
        return test::addDevice(model(), 0, 5, 3, 0, extraBits);
    }

    // Chooses a command of the device row's menu; the progress window runs, `then` handles what follows.
    void deviceCommand(int id, test::DialogScript::Step then = {}) {
        openTab();
        test::clickItem(tree, tree->topLevelItem(0)->child(0));
        ASSERT_EQ(list->rowCount(), 1);
        test::clickCell(list, 0);
        test::DialogScript script;
        script.then([this](QDialog* d) { captions.push_back(d->windowTitle().toStdString()); });
        if (then) script.then(then);
        test::onNextMenu([id](QMenu* menu) { test::choose(menu, id); });
        tab->OnListContextMenu(list->visualItemRect(list->item(0, 0)).center());
    }

    Bytes cnRom(std::uint16_t address, std::size_t count) {
        Bytes out;
        sim.device().withState([&](const sim::ExpanderState& s) {
            for (std::size_t k = 0; k < count; ++k) out.push_back(s.memory.rom(address + k));
        });
        return out;
    }
};

TEST_F(ConfigDevice, ProgrammingRegistersTheDeviceBySearch) {
    tumx(DeviceWordBits::RadioPending::kMask | DeviceWordBits::NotProgrammed::kMask);
    deviceCommand(20);
    EXPECT_EQ(captions, std::vector<std::string>{"Programming progress of the detector 5 Ostra 0 "});
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kSuccess});
    EXPECT_EQ(cnRom(0x602C, 4), (Bytes{0x12, 0x34, 0x56, 0x78}));
    const std::uint32_t w = model().Expanders[0].Devices[5].DeviceWord;
    EXPECT_TRUE(DeviceWordBits::Stored::test(w));
    EXPECT_FALSE(DeviceWordBits::NotProgrammed::test(w));
    EXPECT_EQ(list->item(0, 0)->text().contains("(radio!)"), false);
    EXPECT_FALSE(state.comPort.IsOpen());
}

TEST_F(ConfigDevice, ReinitiatingSearchesAndLeavesTheMarkAsItWas) {
    tumx(DeviceWordBits::Stored::kMask);
    sim.device().withState([](sim::ExpanderState& s) { s.memory.setRom(0x6028, 0x03); });
    deviceCommand(32);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kSuccess});
    EXPECT_EQ(framesOf(EXP_CMD_SEARCH_START), 1);
    EXPECT_FALSE(DeviceWordBits::RadioPending::test(model().Expanders[0].Devices[5].DeviceWord));
}

TEST_F(ConfigDevice, ReadingStoresTheDeviceAndOpensItsSheet) {
    tumx(DeviceWordBits::Stored::kMask);
    setSaved(model(), true);
    sim.device().withState([](sim::ExpanderState& s) {
        const Bytes entry{0x03, 0x25, 0x00, 0x00};
        s.memory.writeRom(0x6028, entry);
        const Bytes radio{0x3B, 0x02, 0x80};
        s.memory.writeRom(0x780F, radio);
    });
    std::string sheet;
    deviceCommand(45, [&sheet](QDialog* d) {
        sheet = d->windowTitle().toStdString();
        d->reject();
    });
    EXPECT_EQ(captions, std::vector<std::string>{"Progress of detector properties reading 5 Ostra 0"});
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Properties reading is a success!"});
    EXPECT_EQ(sheet, "Properties of the detector TUMX (address 5) Ostra 0");
    const ChildDeviceRecord& d = model().Expanders[0].Devices[5];
    EXPECT_EQ(DeviceWordBits::Partition::get(d.DeviceWord), 5u);
    EXPECT_EQ(d.RadioSettings[0], 0x3B);
    EXPECT_FALSE(isSaved(model()));
}

TEST_F(ConfigProgram, ExpanderWhoseMasterWasNeverProgrammedIsNotTouched) {
    test::setDynamic(model(), false);
    test::addExpander(model(), 0, 0, 0, false);
    test::addExpander(model(), 1, 0x100, 0, false);
    openTab();
    treeCommand("TMEK 1 -", 21, false);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Expander has a master expander, which should be programmed first."});
    EXPECT_TRUE(sim.device().requests().empty());
    EXPECT_FALSE(ExpanderStateBits::Programmed::test(model().Expanders[1].ExpanderState));
}

TEST_F(ConfigProgram, RouterMenuProgramsTheRouter) {
    test::setDynamic(model(), true);
    test::addExpander(model(), 0, dynamicAddress(0));
    test::addRouter(model(), 3, false);
    RouterFlagsBits::Changed::assign(model().Routers[3].RouterFlags, 1);
    // The router on the line: a cleared node takes the programming directly.
    sim.device().withState([](sim::ExpanderState& s) { s.setIdentity(0x58); });
    openTab();

    treeCommand("Ostra-M 3 -", 56);

    EXPECT_EQ(captions, std::vector<std::string>{"Router 19 programming is in progress"});
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kSuccess});
    EXPECT_EQ(framesOf(EXP_CMD_RESTART), 1);
    EXPECT_TRUE(RouterFlagsBits::Programmed::test(model().Routers[3].RouterFlags));
    EXPECT_FALSE(RouterFlagsBits::Changed::test(model().Routers[3].RouterFlags));
    EXPECT_EQ(model().Routers[3].Identity, 0x58);
}

// The simulated expander as node `number` of the model's system, with the model's code of that node.
void wireAsNode(sim::SimulatedExpander& sim, const SystemModel& m, int number, std::uint8_t identity) {
    const AccessCode code{m.Expanders[number].AccessCode[0], m.Expanders[number].AccessCode[1],
                          m.Expanders[number].AccessCode[2], m.Expanders[number].AccessCode[3]};
    sim.device().withState([&](sim::ExpanderState& s) {
        s.setSystemCode(systemCode16(m));
        s.setNumber(number);
        s.setIdentity(identity);
        s.accessCode = code;
    });
}

TEST_F(ConfigProgram, TreeMenuReadsTheExpanderBackIntoTheModel) {
    test::setDynamic(model(), false);
    test::addExpander(model(), 0, 0);
    wireAsNode(sim, model(), 0, 0x58);
    sim.device().withState([](sim::ExpanderState& s) { s.memory.setRom(0x67A4, 0x31); });
    setSaved(model(), true);
    openTab();
    treeCommand("CN TMEK 0", 42);
    EXPECT_EQ(captions, std::vector<std::string>{"Read the properties of Ostra 0"});
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Properties reading has successfully completed!"});
    EXPECT_EQ(model().JammingLevel, 0x31);
    EXPECT_FALSE(isSaved(model()));
    EXPECT_FALSE(state.linkBusy.isBusy());
}

// A reading whose every block answer ends after its status byte (the line lost mid-answer each time) fails
// and leaves the model as it was; it is never reported as a success.
TEST_F(ConfigProgram, AReadingWhoseAnswersAreAllCutFailsAndKeepsTheModel) {
    test::setDynamic(model(), false);
    test::addExpander(model(), 0, 0);
    wireAsNode(sim, model(), 0, 0x58);
    sim.device().withState([](sim::ExpanderState& s) { s.memory.setRom(0x67A4, 0x31); });
    setSaved(model(), true);
    openTab();
    const auto before = std::make_unique<SystemModel>(model());
    // The poll, the login and the identity reads get through; every answer after them is cut.
    sim.device().injectFault(sim::Fault::Cut, sim::FaultPlan::kAlways, 9);

    treeCommand("CN TMEK 0", 42);

    EXPECT_EQ(captions, std::vector<std::string>{"Read the properties of Ostra 0"});
    const auto texts = messages.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "No response from device!");
    for (const auto& text : texts) EXPECT_EQ(text.find("successfully"), std::string::npos) << text;
    // Only the identity read whole at the connection is taken.
    EXPECT_EQ(model().ExpanderIdentity[0], 0x58);
    before->ExpanderIdentity[0] = 0x58;
    EXPECT_EQ(std::memcmp(before.get(), &model(), sizeof(SystemModel)), 0);
    EXPECT_FALSE(state.comPort.IsOpen());
    EXPECT_FALSE(state.linkBusy.isBusy());
}

// The model's CN (of a static system) on the line: every block of its settings memory after the identity
// differs from the others, so a block taken for another shows in the model read from it.
void centralNodeOfDistinctBlocks(sim::SimulatedExpander& sim, SystemModel& m) {
    test::setDynamic(m, false);
    test::addExpander(m, 0, 0);
    wireAsNode(sim, m, 0, 0x58);
    sim.device().withState([](sim::ExpanderState& s) {
        s.memory.setRom(0x67A4, 0x31);
        for (int a = 0x6080; a < 0x8000; ++a)
            if (a != 0x67A4)
                s.memory.setRom(static_cast<std::uint16_t>(a), static_cast<std::uint8_t>(a * 7 + (a >> 6)));
    });
}

std::unique_ptr<SystemModel> ConfigProgram::cleanReadingOfDistinctBlocks() {
    centralNodeOfDistinctBlocks(sim, model());
    openTab();
    state.random.Init(7);
    treeCommand("CN TMEK 0", 42);
    if (messages.texts() != std::vector<std::string>{"Properties reading has successfully completed!"})
        return nullptr;
    return std::make_unique<SystemModel>(model());
}

// A block answer cut once, or one that comes after its try gave up while the device answers the next try in
// time: the block is read again, a late answer is never taken for another block, and the model holds what
// a reading without the fault gives.
TEST_F(ConfigProgram, ABlockAnswerCutOrLateIsReadAgainAndTheModelIsTheExpandersOwn) {
    centralNodeOfDistinctBlocks(sim, model());
    openTab();
    // What the memory does not hold is filled from the random sequence: the same for every reading.
    state.random.Init(7);
    const int cleanReads = [&] {
        treeCommand("CN TMEK 0", 42);
        return framesOf(EXP_CMD_READ_ROM);
    }();
    ASSERT_EQ(messages.texts(), std::vector<std::string>{"Properties reading has successfully completed!"});
    const auto clean = std::make_unique<SystemModel>(model());

    // The fault falls on the fourth answer after the connection, a block of settings memory.
    const struct {
        const char* what;
        std::function<void(sim::FaultPlan&)> inject;
    } cases[] = {
        {"cut once", [](sim::FaultPlan& f) { f.inject(sim::Fault::Cut, 1, 12); }},
        {"120 ms late, the next try's answer 40 ms late",
         [](sim::FaultPlan& f) {
             f.lateAnswersMs = {120, 40};
             f.inject(sim::Fault::Late, 2, 12);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        sim.device().clearRequests();
        sim.device().withFaults([&](sim::FaultPlan& f) {
            f.clear();
            c.inject(f);
        });
        state.random.Init(7);
        treeCommand("CN TMEK 0", 42);

        EXPECT_EQ(messages.texts(),
                  std::vector<std::string>{"Properties reading has successfully completed!"});
        EXPECT_EQ(framesOf(EXP_CMD_READ_ROM), cleanReads + 1);  // the block was asked for again
        EXPECT_EQ(std::memcmp(clean.get(), &model(), sizeof(SystemModel)), 0);
        EXPECT_EQ(model().JammingLevel, 0x31);
    }
}

// Line noise that frames as a whole answer with a wrong checksum (AD 00 37 00) before every tenth long block
// answer, the answer 30 to 60 ms after it, from a device that takes 10 ms over a block once it gets to it,
// and 150 ms over the request after a noisy answer (so the retry's own answer comes after the retry's reader
// has had the answer before it, and after the next request went out): the noise pays no request's debt, so no
// block is read as another's; the reading ends with its success and the model a clean reading gives.
TEST_F(ConfigProgram, NoiseThatFramesAsAnAnswerBeforeEveryTenthLongAnswerLeavesTheReadingExact) {
    const auto clean = cleanReadingOfDistinctBlocks();
    ASSERT_TRUE(clean);

    messages.clear();
    constexpr int kLongAnswers = 400;  // more than the reading asks for
    sim.device().withFaults([](sim::FaultPlan& f) {
        f.clear();
        f.scriptTakes = [](std::span<const std::uint8_t> request) {
            return request.size() == 7 && request[2] == EXP_CMD_READ_ROM && request[5] >= 32;
        };
        for (int i = 0; i < kLongAnswers; ++i) {
            // The request after a noisy answer (its retry) is answered 150 ms after the device gets to it.
            sim::AnswerFate fate = test::queuedBy(i % 10 == 0 ? 150 : 10);
            if (i % 10 == 9) {
                fate.noiseBefore = {0xAD, 0x00, 0x37, 0x00};
                fate.noiseLeadMs = 30 + static_cast<std::uint32_t>(i * 7 % 31);
            }
            f.script.push_back(fate);
        }
    });
    state.random.Init(7);
    treeCommand("CN TMEK 0", 42);

    const std::size_t left = sim.device().withFaults([](sim::FaultPlan& f) {
        f.scriptTakes = nullptr;
        return std::exchange(f.script, {}).size();
    });
    ASSERT_LE(left + 30, static_cast<std::size_t>(kLongAnswers)) << "the noise fell on few answers";
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Properties reading has successfully completed!"});
    EXPECT_EQ(std::memcmp(clean.get(), &model(), sizeof(SystemModel)), 0);
    EXPECT_EQ(model().JammingLevel, 0x31);
}

// A device that answers its requests in order, some late past the link's time-out (up to the 1000 ms an
// answer may come), some cut or never heard: the reading ends with its success and the model a clean
// reading gives, or with a failure and the model as it was (the same); never a success with another
// block's bytes.
TEST_F(ConfigProgram, AReadingAnsweredLateInAPatternEndsWholeAndExactOrFails) {
    const auto clean = cleanReadingOfDistinctBlocks();
    ASSERT_TRUE(clean);

    using sim::AnswerFate;
    using test::cutAfter;
    using test::kLost;
    using test::lateBy;
    const auto repeated = [](std::size_t n, const AnswerFate& fate) { return test::Fates(n, fate); };
    enum class End { Success, Either };
    const struct {
        const char* what;
        test::Fates fates;  // after the connection's requests
        End end;
    } cases[] = {
        {"a block's tries 120 and 200 ms late, the next block 60 ms late",
         {lateBy(120), lateBy(200), lateBy(60)},
         End::Success},
        // An answer that comes between two tries is dropped with what the line holds before the next one.
        {"eight requests in a row 300 ms late", repeated(8, lateBy(300)), End::Either},
        {"five requests in a row 1000 ms late", repeated(5, lateBy(1000)), End::Either},
        {"twelve requests in a row 1000 ms late", repeated(12, lateBy(1000)), End::Either},
        {"a lost request, then answers in time", {kLost, {}, {}, {}}, End::Success},
        {"a cut answer, then one 700 ms late, then a lost request",
         {cutAfter(10), lateBy(700), kLost, lateBy(400)},
         End::Success},
        {"lateness, cuts, noise and losses mixed",
         test::mixedFates({12345, 40, 66, 90, 989, {0x00, 0x11, 0x22}}), End::Either},
    };
    // The poll, the login and the identity reads of the connection.
    constexpr std::size_t kConnection = 9;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        sim.device().clearRequests();
        sim.device().withFaults([&](sim::FaultPlan& f) {
            f.clear();
            f.script.assign(kConnection, AnswerFate{});
            f.script.insert(f.script.end(), c.fates.begin(), c.fates.end());
        });
        state.random.Init(7);
        treeCommand("CN TMEK 0", 42);

        const bool played =
            sim.device().withFaults([](sim::FaultPlan& f) { return std::exchange(f.script, {}); }).empty();
        const auto shown = messages.shown();
        ASSERT_FALSE(shown.empty());
        const bool success =
            shown.size() == 1 && shown[0].text == "Properties reading has successfully completed!";
        EXPECT_TRUE(success || c.end == End::Either) << shown[0].text;
        if (success) {
            EXPECT_TRUE(played) << "the pattern fell on the reading";
        } else {
            EXPECT_EQ(shown[0].text, "No response from device!");
            EXPECT_EQ(shown[0].icon, MsgIcon::Error);
            for (const auto& m : shown) EXPECT_EQ(m.text.find("success"), std::string::npos) << m.text;
        }
        // Either way the model is the one a clean reading gives: the failed reading kept it.
        EXPECT_EQ(std::memcmp(clean.get(), &model(), sizeof(SystemModel)), 0);
        EXPECT_FALSE(state.comPort.IsOpen());
        EXPECT_FALSE(state.linkBusy.isBusy());
    }
}

// A block of settings memory whose first try's answer comes late and cut after `cut` of its 68 bytes, and
// whose retry's answer is cut after the rest (68 - cut bytes): the two parts make a 68-byte frame with the
// answer's header and count, and a checksum that holds when the bytes between the two cuts XOR to nothing
// (always at 34; elsewhere one byte of the block is set so that they do). Such a frame may be two answers
// spliced, so it is never taken: the reading ends with its success and the model a clean reading of the same
// memory gives, or with a failure and a message; never "successfully" with another model. Twenty readings,
// each on another block of the reading, cuts at 34 and elsewhere, the first answer 110 to 260 ms late.
TEST_F(ConfigProgram, TwoAnswersCutSoThatTheyFrameAsOneAreNeverTakenForTheBlock) {
    centralNodeOfDistinctBlocks(sim, model());
    openTab();
    state.random.Init(7);
    sim.device().clearRequests();
    treeCommand("CN TMEK 0", 42);
    ASSERT_EQ(messages.texts(), std::vector<std::string>{"Properties reading has successfully completed!"});
    // The reading's whole blocks, by address.
    std::vector<std::uint16_t> blocks;
    sim.settle();
    for (const auto& f : sim.device().requests())
        if (f.size() == 7 && f[2] == EXP_CMD_READ_ROM && f[5] == 64)
            blocks.push_back(static_cast<std::uint16_t>(f[3] << 8 | f[4]));
    constexpr int kRuns = 20;
    ASSERT_GE(blocks.size(), static_cast<std::size_t>(kRuns));

    struct Run {
        std::uint16_t block;
        std::size_t cut;
        std::uint32_t lateMs;
    };
    constexpr std::size_t kCuts[] = {34, 34, 20, 47, 34, 9, 60};
    std::vector<Run> runs;
    for (int run = 0; run < kRuns; ++run) {
        // Seven steps through the blocks, a number prime to theirs, so every run has a block of its own.
        runs.push_back({blocks[static_cast<std::size_t>(run * 7 + 3) % blocks.size()],
                        kCuts[static_cast<std::size_t>(run) % std::size(kCuts)],
                        run % 3 == 0 ? 143 : 110 + static_cast<std::uint32_t>(run * 37 % 151)});
    }
    // In each block the frame's bytes from index `cut` up to 68 - cut (or the other way round) XOR to
    // nothing: one data byte among them takes up the rest.
    sim.device().withState([&](sim::ExpanderState& s) {
        for (const Run& r : runs) {
            const std::size_t from = std::min(r.cut, 68 - r.cut), to = std::max(r.cut, 68 - r.cut);
            std::uint8_t x = 0;
            for (std::size_t i = from; i < to; ++i)
                x ^= s.memory.rom(static_cast<std::uint32_t>(r.block + i - 3));
            if (from == to) continue;
            const auto at = static_cast<std::uint32_t>(r.block + from - 3);
            s.memory.setRom(at, static_cast<std::uint8_t>(s.memory.rom(at) ^ x));
        }
    });
    messages.clear();
    state.random.Init(7);
    treeCommand("CN TMEK 0", 42);
    ASSERT_EQ(messages.texts(), std::vector<std::string>{"Properties reading has successfully completed!"});
    const auto clean = std::make_unique<SystemModel>(model());

    int successes = 0, failures = 0, wrongModels = 0;
    for (const Run& r : runs) {
        SCOPED_TRACE(testing::Message() << "block " << std::hex << r.block << std::dec << ", cut after "
                                        << r.cut << ", " << r.lateMs << " ms late");
        messages.clear();
        sim.device().clearRequests();
        sim.device().withFaults([&](sim::FaultPlan& f) {
            f.clear();
            f.scriptTakes = [block = r.block](std::span<const std::uint8_t> request) {
                return request.size() == 7 && request[2] == EXP_CMD_READ_ROM && request[5] == 64 &&
                       (request[3] << 8 | request[4]) == block;
            };
            f.script = {sim::AnswerFate{false, r.lateMs, r.cut, {}}, test::cutAfter(68 - r.cut)};
        });
        state.random.Init(7);
        treeCommand("CN TMEK 0", 42);

        const bool played = sim.device().withFaults([](sim::FaultPlan& f) {
            f.scriptTakes = nullptr;
            return std::exchange(f.script, {}).empty();
        });
        EXPECT_TRUE(played) << "the cuts fell on the block";
        const auto shown = messages.shown();
        ASSERT_FALSE(shown.empty());
        const bool success =
            shown.size() == 1 && shown[0].text == "Properties reading has successfully completed!";
        const bool sameModel = std::memcmp(clean.get(), &model(), sizeof(SystemModel)) == 0;
        if (success) {
            ++successes;
            EXPECT_TRUE(sameModel) << "a success with another model";
            wrongModels += !sameModel;
            // The two cut tries and one more.
            int asked = 0;
            for (const auto& f : sim.device().requests())
                asked +=
                    f.size() == 7 && f[2] == EXP_CMD_READ_ROM && f[5] == 64 && (f[3] << 8 | f[4]) == r.block;
            EXPECT_GE(asked, 3);
        } else {
            ++failures;
            for (const auto& m : shown) EXPECT_EQ(m.text.find("success"), std::string::npos) << m.text;
        }
    }
    std::printf("%d readings: %d successes with the clean model, %d with another, %d failures\n", kRuns,
                successes - wrongModels, wrongModels, failures);
    EXPECT_EQ(wrongModels, 0);
}

TEST_F(ConfigProgram, CollectingAllPropertiesOfAnotherSystemForgetsItsTexts) {
    test::setDynamic(model(), false);
    test::addExpander(model(), 0, 0);
    test::setComment(model(), 0, 3, "hall");
    wireAsNode(sim, model(), 0, 0x58);
    sim.device().withState([](sim::ExpanderState& s) { s.setSystemCode(0x5678); });
    state.titleBuffer = "/tmp/site.sts";
    messages.answer(MsgAnswer::Yes);  // read the other system's CN
    openTab();
    treeCommand("System", 44);
    EXPECT_EQ(captions, std::vector<std::string>{"Read the properties of Ostra 0"});
    const auto texts = messages.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "System properties reading has successfully completed!");
    EXPECT_EQ(systemCode16(model()), 0x5678);
    EXPECT_EQ(model().Comments[0][3][0], '\0');
    EXPECT_EQ(state.titleBuffer, "New...");
    EXPECT_TRUE(state.untouchedNew);
}

TEST_F(ConfigProgram, CollectionEndsWithoutSuccessWhenAReadingFailsPartWay) {
    test::setDynamic(model(), false);
    test::addExpander(model(), 0, 0);
    test::addExpander(model(), 1, 0x100);
    wireAsNode(sim, model(), 0, 0x58);
    // The CN's reading loses the line after its connections and a few blocks: its window still ends with OK.
    sim.device().injectFault(sim::Fault::Silence, sim::FaultPlan::kAlways, 9 + 5);
    ExpanderHeaderBits::Present::assign(model().Expanders[0].ExpanderHeader, 0);
    openTab();
    treeCommand("System", 44);
    EXPECT_EQ(captions, std::vector<std::string>{"Read the properties of Ostra 0"});
    // Set for the reading and kept: the window ended with OK, so this was no unreachable CN.
    EXPECT_TRUE(isExpanderPresent(model(), 0));
    for (const auto& text : messages.texts())
        EXPECT_NE(text, "System properties reading has successfully completed!");
    EXPECT_FALSE(state.linkBusy.isBusy());
}

TEST_F(ConfigProgram, RemovingAProgrammedExpanderClearsItInTheExpanderFirst) {
    test::setDynamic(model(), false);
    test::addExpander(model(), 0, 0);
    test::addExpander(model(), 1, 0x100);
    storeAccessCode(model().Expanders[1].AccessCode, makeAccessCode(0x1357));
    wireAsNode(sim, model(), 1, 0x18);
    openTab();
    // Remove? Clear it first? Then the engine's confirmation.
    for (int k = 0; k < 3; ++k) messages.answer(MsgAnswer::Yes);
    test::clickItem(tree, tree->findItems("TMEK 1", Qt::MatchStartsWith | Qt::MatchRecursive).front());
    test::DialogScript script;
    script.then([this](QDialog* d) { captions.push_back(d->windowTitle().toStdString()); });
    tab->OnCommand(26);
    EXPECT_EQ(captions, std::vector<std::string>{"Expander 1 memory clearing is in progress"});
    sim.device().withState([](sim::ExpanderState& s) {
        EXPECT_EQ(s.systemCode(), 0xFF00);
        EXPECT_EQ(s.accessCode, kDefaultAccessCode);
    });
    EXPECT_EQ(messages.texts().back(), "Expander clearing is successfully completed!");
    EXPECT_FALSE(isExpanderPresent(model(), 1));
}

TEST_F(ConfigProgram, ClearFromTheListClearsTheRowsExpander) {
    test::setDynamic(model(), false);
    test::addExpander(model(), 0, 0);
    wireAsNode(sim, model(), 0, 0x58);
    openTab();
    test::clickItem(tree, tree->topLevelItem(0));
    ASSERT_GE(list->rowCount(), 1);
    test::clickCell(list, 0);
    messages.answer(MsgAnswer::Yes);
    test::DialogScript script;
    script.then([this](QDialog* d) { captions.push_back(d->windowTitle().toStdString()); });
    tab->OnCommand(30);
    EXPECT_EQ(captions, std::vector<std::string>{"Expander 0 memory clearing is in progress"});
    EXPECT_EQ(messages.texts().back(), "Expander clearing is successfully completed!");
    sim.device().withState([](sim::ExpanderState& s) { EXPECT_EQ(s.systemCode(), 0xFF00); });
}

TEST_F(ConfigProgram, ServiceKeysDumpTheMemoryAndOpenTheRamRomTool) {
    test::TempDir dir;
    state.programDir = dir.dir();
    sim.device().withState([](sim::ExpanderState& s) { s.setIdentity(0x58); });
    openTab();
    tab->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tab.get()));
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "ROM_RAM.hex"), 8192u);
    EXPECT_FALSE(state.linkBusy.isBusy());

    bool busyInside = false;
    for (int opening = 0; opening < 2; ++opening) {
        test::DialogScript script;
        script.then([&, opening](QDialog* d) {
            busyInside = state.linkBusy.isBusy();
            EXPECT_EQ(d->objectName().toStdString(), "dialog178");
            auto* address = d->findChild<QLineEdit*>("1001");
            if (opening == 0) {
                QTest::keyClicks(address, "6000");
                test::clickButton(d->findChild<QRadioButton*>("1008"));
                test::clickButton(d->findChild<QPushButton*>("1010"));
            } else {
                EXPECT_EQ(address->text().toStdString(), "06000");  // remembered from the first opening
                EXPECT_TRUE(d->findChild<QRadioButton*>("1008")->isChecked());
            }
            test::clickButton(d->findChild<QPushButton*>("2"));
        });
        tab->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tab.get()));
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    }
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(state.linkBusy.isBusy());
    EXPECT_EQ(framesOf(EXP_CMD_READ_ROM), 128 + 1);  // the dump's blocks and the tool's read
}

// ---------------------------------------------------------------- system devices in the CN

using Bytes = std::vector<std::uint8_t>;

class ConfigSystemDevices : public ConfigProgram {
protected:
    ConfigSystemDevices() {
        test::setDynamic(model(), false);
        test::addExpander(model(), 0, 0);
        wireAsNode(sim, model(), 0, 0x58);
    }

    QTreeWidgetItem* itemWithData(std::uint32_t data) const {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, CConfig::kItemDataRole).toUInt() == data) return *it;
        return nullptr;
    }

    // Chooses command `id` in the menu of the tree item with this data (the caller's script drives the
    // dialogs).
    void itemCommand(std::uint32_t data, int id) {
        QTreeWidgetItem* item = itemWithData(data);
        ASSERT_NE(item, nullptr) << data;
        test::onNextMenu([id](QMenu* menu) { test::choose(menu, id); });
        tab->OnTreeContextMenu(tree->visualItemRect(item).center());
    }

    Bytes cnRom(std::uint16_t address, std::size_t count) {
        sim.settle();
        Bytes out;
        sim.device().withState([&](const sim::ExpanderState& s) {
            for (std::size_t k = 0; k < count; ++k) out.push_back(s.memory.rom(address + k));
        });
        return out;
    }
};

TEST_F(ConfigSystemDevices, ADialerIsAddedProgrammedAndRemovedFromTheCn) {
    openTab();
    {
        test::DialogScript script;
        script
            .then([](QDialog* d) {
                EXPECT_EQ(d->objectName().toStdString(), "dialog138");
                auto* list = d->findChild<QListWidget*>("1005");
                ASSERT_EQ(list->count(), 7);
                test::clickCell(list, 1);  // Velcor-PSTN v.1
                d->accept();
            })
            .then([](QDialog* d) {
                EXPECT_EQ(d->windowTitle().toStdString(), "Device properties");
                d->reject();
            });
        itemCommand(kTreeRootData, 50);
    }
    EXPECT_EQ(model().SystemDevices[0].TypeByte, 0x0C);
    EXPECT_EQ(model().SystemDevices[0].BlockByte, 0x20);
    ASSERT_NE(itemWithData(0x801), nullptr);

    {
        test::DialogScript script;
        script.then([this](QDialog* d) { captions.push_back(d->windowTitle().toStdString()); });
        itemCommand(0x801, 53);
    }
    EXPECT_EQ(captions, std::vector<std::string>{"Programming progress"});
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Properties programming has successfully completed!"});
    EXPECT_EQ(cnRom(0x67D0, 2), (Bytes{0x0C, 0x20}));
    EXPECT_EQ(cnRom(0x6720 + 32, 5), (Bytes{0x6B, 0x6C, 0x00, 0x00, 0xFF}));
    EXPECT_FALSE(state.comPort.IsOpen());

    messages.clear();
    messages.answer(MsgAnswer::Yes);
    messages.answer(MsgAnswer::Yes);
    {
        test::DialogScript script;
        script.then([this](QDialog* d) { captions.push_back(d->windowTitle().toStdString()); });
        itemCommand(0x801, 52);
    }
    EXPECT_EQ(captions.back(), "Deletion progress");
    EXPECT_EQ(cnRom(0x67D0, 2), (Bytes{0x00, 0x00}));
    EXPECT_EQ(cnRom(0x6720, 64), Bytes(64, 0xFF));
    EXPECT_EQ(model().SystemDevices[0].TypeByte, 0);
    EXPECT_EQ(itemWithData(0x801), nullptr);
    EXPECT_FALSE(state.comPort.IsOpen());
}

TEST_F(ConfigSystemDevices, DeleteOnAKeypadItemRemovesItFromTheModelAlone) {
    model().SystemDevices[1] = {0x08, 0};
    openTab();
    test::clickItem(tree, itemWithData(0x802));
    messages.answer(MsgAnswer::Yes);
    messages.answer(MsgAnswer::No);  // not from the expander's memory
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(messages.texts().at(1), "Delete from expander memory?");
    EXPECT_EQ(model().SystemDevices[1].TypeByte, 0);
    EXPECT_EQ(itemWithData(0x802), nullptr);
    EXPECT_TRUE(sim.device().requests().empty());
}

TEST_F(ConfigSystemDevices, ARemovalThatFailsLeavesTheModelsSlot) {
    model().SystemDevices[2] = {0x2C, 0x21};
    sim.device().withState([](sim::ExpanderState& s) { s.setSystemCode(0x5678); });  // another system's CN
    openTab();
    messages.answer(MsgAnswer::Yes);
    messages.answer(MsgAnswer::Yes);
    {
        test::DialogScript script;
        script.then([](QDialog*) {});
        itemCommand(0x803, 52);
    }
    EXPECT_EQ(model().SystemDevices[2].TypeByte, 0x2C);
    EXPECT_NE(itemWithData(0x803), nullptr);
}

TEST_F(ConfigSystemDevices, ATerminalAndAStationSetUpInTheirSheetsAreProgrammedIntoTheCn) {
    openTab();
    // Adds a device of this kind and confirms its sheet after `steps`.
    const auto add = [this](const char* kind, const test::DialogScript::Step& steps) {
        test::DialogScript script;
        script
            .then([kind](QDialog* d) {
                auto* list = d->findChild<QListWidget*>("1005");
                const auto found = list->findItems(kind, Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1) << kind;
                test::clickItem(list, found[0]);
                d->accept();
            })
            .then([&steps](QDialog* d) {
                steps(d);
                d->accept();
            });
        itemCommand(kTreeRootData, 50);
    };
    add("QV-10 (Ethernet)", [](QDialog* d) {
        QTest::keyClicks(d->findChild<IpAddressEdit*>("1094"), "192.168.1.10");
        QTest::keyClicks(d->findChild<QLineEdit*>("1016"), "102");
    });
    add("RF station SPI ''Vessari-Monitoring''", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Properties of station  ''Vessari-Monitoring''");
        test::clickButton(d->findChild<QCheckBox*>("1030"));  // no tampers
    });
    ASSERT_EQ(model().SystemDevices[0].TypeByte, 0x8C);
    ASSERT_EQ(model().SystemDevices[1].TypeByte, 0xAC);
    for (std::uint32_t data : {0x801u, 0x802u}) {
        test::DialogScript script;
        script.then([](QDialog*) {});
        itemCommand(data, 53);
    }
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>(2, "Properties programming has successfully completed!"));
    EXPECT_EQ(cnRom(0x67D0, 4), (Bytes{0x8C, 0x20, 0xAC, 0x21}));
    EXPECT_EQ(cnRom(0x6720, 16),
              (Bytes{0xC0, 0xA8, 0x01, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x13, 0x89, 0x00, 0x01}));
    EXPECT_EQ(cnRom(0x6720 + 24, 2), (Bytes{0xA1, 0x02}));
    EXPECT_EQ(cnRom(0x6720 + 48, 1), Bytes{0x09});
    EXPECT_EQ(cnRom(0x7A80 + 64, 3), (Bytes{0x01, 0x00, 0x7F}));  // block 1
    EXPECT_FALSE(state.comPort.IsOpen());
}

}  // namespace
}  // namespace vessari
