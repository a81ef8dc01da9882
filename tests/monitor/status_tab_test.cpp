// The Status tab and the devices status window offscreen, against a simulated CN with expander 5: colours
// at their places, what pointing shows, menus, group buttons, and the status reading of the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolTip>
#include <QTreeWidget>

#include <cstdlib>
#include <memory>

#include "core/model/model_defaults.h"
#include "monitor/ui/ccontrol_page.h"
#include "monitor/ui/cpartition_state.h"
#include "platform/code_page.h"
#include "platform/virtual_clock.h"
#include "sim/control_requests.h"
#include "sim/sim_network.h"
#include "sim/simulated_expander.h"
#include "tests/core/ui/null_main_window.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/test_models.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

// The model takes this code as two bytes, 0x12 in SystemCode and 0x34 in SystemCodeLow, and the
// simulated network takes it whole.
constexpr std::uint16_t kStatusSystemCode = 0x1234;

class StatusTab : public ::testing::Test {
protected:
    StatusTab() {
        // The settings point the port at the simulator's pty before a system is opened.
        setFieldText(state.settings.PortPath, sizeof state.settings.PortPath, sim.portPath());
        state.newSystem();
        SystemModel& m = model();
        m.SystemCode = kStatusSystemCode >> 8;
        m.SystemCodeLow = kStatusSystemCode & 0xFF;
        test::setDynamic(m, false);
        test::addExpander(m, 0, 0);
        test::addExpander(m, 5, 0x140);
        // The model gives the CN identity 0x11, unlike the simulated device's 0x58, while expander
        // 5 carries 0x58; only expander 5 offers local menus.
        m.ExpanderIdentity[0] = 0x11;
        m.ExpanderIdentity[5] = 0x58;
        sim.device().withState([](sim::ExpanderState& s) { s.setIdentity(0x58); });
        network = std::make_unique<sim::SimNetwork>(sim.device(), sim::Routing::Static, kStatusSystemCode);
        // Expander 5 joins the simulated network at the same address, 0x140, that it has in the
        // model.
        network->addExpander(5, 0x140);
        {
            std::lock_guard lock(state.monitor.mutex);
            // Every partition is marked as having its link present, under the monitor mutex,
            // before the page is built.
            for (auto& p : state.monitor.ExpanderPartitions) p.status = kPartitionStatusLinkPresent;
        }
        page = std::make_unique<CControlPage>(state, mainWindow);
        page->resize(720, 640);
        page->show();
    }

    template <class F>
    void withMonitor(F&& f) {
        // Runs f on the monitor state with its mutex held.
        std::lock_guard lock(state.monitor.mutex);
        f(state.monitor);
    }
    QColor pixel(const QRect& r) {
        // A tick first brings the page up to date with the monitor state; the page is then drawn
        // onto a white image, and the colour at the centre of r is read.
        page->OnTimer();
        QImage image(page->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        page->render(&image);
        return image.pixelColor(r.center());
    }
    // Sends a mouse move with no buttons held and then a tick, after which the tests read the
    // fields and tooltip for the point.
    void moveTo(const QPoint& pos) {
        QMouseEvent move(QEvent::MouseMove, pos, page->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(page.get(), &move);
        page->OnTimer();
    }
    QString text(const char* id) { return page->findChild<QLineEdit*>(id)->text(); }
    // Opens the context menu at pos: the names of its entries, choosing `id` (0: none). Empty: no menu.
    std::vector<std::string> menuAt(const QPoint& pos, int id = 0) {
        std::vector<std::string> entries;
        // The zero-delay timer fires once the menu runs its own event loop inside sendEvent; it
        // records the entries, chooses `id` if one is given and closes the menu. With no popup
        // open it does nothing, and the result stays empty.
        QTimer::singleShot(0, [&entries, id] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                entries = test::menuEntries(menu);
                if (id != 0) test::choose(menu, id);
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, page->mapToGlobal(pos));
        QApplication::sendEvent(page.get(), &event);
        QApplication::processEvents();
        return entries;
    }
    ChildDeviceRecord& device(int e, int a, int type, int partition) {
        auto& d = test::addDevice(model(), e, a, type);
        // Sets the device word's partition field to `partition`, a 0-based index (1 shows as
        // "Partition 2"), and recalculates the monitor's partition masks from the model.
        d.DeviceWord |= DeviceWordBits::Partition::set(0, static_cast<std::uint32_t>(partition));
        RecalcPartitionMasks(model(), state.monitor);
        return d;
    }

    SystemModel& model() { return state.model(); }

    VirtualClock clock;
    test::ScriptedMessages messages;
    AppState state{clock, messages};
    sim::SimulatedExpander sim{clock};
    std::unique_ptr<sim::SimNetwork> network;
    test::NullMainWindow mainWindow;
    std::unique_ptr<CControlPage> page;
    std::vector<std::string> captions;
};

QColor rgb(StatusColour colour) {
    // Dereferences ColourRgb's result, so each colour asked for here must have an RGB value.
    const auto c = *ColourRgb(colour);
    return {c.r, c.g, c.b};
}

// The offscreen surface keeps colours to 5 or 6 bits a channel.
bool near(const QColor& a, const QColor& b) {
    // Allows 4 per channel, half the step of a 5-bit channel.
    return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4 &&
           std::abs(a.blue() - b.blue()) <= 4;
}

TEST_F(StatusTab, SquaresAreDrawnInTheirColoursWhereTheGeometrySaysButGlobalsOnlyWithDevices) {
    withMonitor([](MonitorState& s) {
        auto& p = s.ExpanderPartitions[5];
        // Bit n stands for partition n: partitions 0 to 3 have devices, 0, 1 and 3 are armed, 0
        // has a fire warning and 1 an alarm, and partition 4 has none of these.
        p.withDevices = 0x000F;
        p.armed = 0x000B;
        p.fireWarning = 0x0001;
        p.active = 0x0002;
        p.alarm = 0x0002;
    });
    // Squares are 15 pixels and expander rows 18 apart: for expander 5, partition 2's square sits
    // at x = 80 + 40 = 120 and y = 90 + 50 + 90 = 230.
    EXPECT_EQ(page->localSquare(5, 2), QRect(80, 90 + 50 + 18 * 5, 15, 15).translated(40, 0));
    // The fire warning and the alarm show over the armed state of partitions 0 and 1.
    EXPECT_TRUE(near(pixel(page->localSquare(5, 0)), rgb(StatusColour::FireWarning)));
    EXPECT_TRUE(near(pixel(page->localSquare(5, 1)), rgb(StatusColour::Alarm)));
    // Partition 2 has devices but no armed bit.
    EXPECT_TRUE(near(pixel(page->localSquare(5, 2)), rgb(StatusColour::Disarmed)));
    EXPECT_TRUE(near(pixel(page->localSquare(5, 3)), rgb(StatusColour::Armed)));
    EXPECT_TRUE(near(pixel(page->localSquare(5, 4)), rgb(StatusColour::NoDevices)));
    // Rows of absent expanders stay empty, and no global partition has devices: no global squares.
    EXPECT_FALSE(near(pixel(page->localSquare(4, 0)), rgb(StatusColour::NoDevices)));
    EXPECT_FALSE(near(pixel(page->globalSquare(1)), rgb(StatusColour::Disarmed)));
    withMonitor([](MonitorState& s) {
        s.GlobalPartitions.withDevices = 0x0002;
        s.GlobalPartitions.armed = 0x0002;
    });
    // Bit 1 of the global masks gives global square 1 devices and the armed state.
    EXPECT_TRUE(near(pixel(page->globalSquare(1)), rgb(StatusColour::Armed)));
    // A partition without devices shows its state with "show partitions without devices".
    state.settings.Flags |= 1u << 8;
    // Partition 4 has no devices and no armed bit.
    EXPECT_TRUE(near(pixel(page->localSquare(5, 4)), rgb(StatusColour::Disarmed)));
}

TEST_F(StatusTab, PointingShowsTheValuesAndTheTooltipOfEachItem) {
    // A device of type 1 at address 17 of expander 5, in partition index 1.
    device(5, 17, 1, 1);
    withMonitor([](MonitorState& s) {
        s.ExpanderPartitions[5].armed = 0x0002;
        s.ExpanderPartitions[5].tamper = 0x0002;
    });
    // Pointing at partition 1 of expander 5, armed and with its tamper bit set, fills the fields
    // and labels with that partition's values.
    moveTo(page->localSquare(5, 1).center());
    EXPECT_EQ(text("1001"), "Armed");
    EXPECT_EQ(text("1002"), "Norm");
    EXPECT_EQ(text("1005"), "+");
    EXPECT_EQ(text("1015"), "Partition 2");
    EXPECT_EQ(page->findChild<QLabel*>("1064")->text(), "Security");
    // The tooltip item is expander × 16 + partition: 5 × 16 + 1 = 81.
    EXPECT_EQ(page->tooltipItem(), 5 * 16 + 1);
    EXPECT_EQ(page->tooltipTitle(), "Ostra 5, Partition 2");

    // Pointing at the expander's label shows the expander's own values, and field 1015 names it
    // alone.
    moveTo(page->expanderLabel(5).center());
    EXPECT_EQ(page->findChild<QLabel*>("1068")->text(), "Addresses bypass");
    EXPECT_EQ(text("1003"), "-");
    EXPECT_EQ(text("1015"), "Ostra 5");
    EXPECT_EQ(page->tooltipTitle(), "Ostra 5");

    // Pointing at an empty place sets the item to -1 and empties the fields.
    moveTo(QPoint(5, 5));
    EXPECT_EQ(page->tooltipItem(), -1);
    EXPECT_EQ(text("1001"), "");
    EXPECT_EQ(text("1015"), "");
}

TEST_F(StatusTab, LocalMenusNeedAnExpanderThatTakesThem) {
    device(0, 3, 1, 0);
    device(5, 3, 1, 0);
    page->OnTimer();
    EXPECT_TRUE(menuAt(page->localSquare(0, 0).center()).empty());  // identity 0x11
    // Each entry's number holds a command above the low byte and expander << 4 | partition in it:
    // 3664 is 0x0E50, expander 5, partition 0, and 0x0E00 is the arming command used below.
    EXPECT_EQ(menuAt(page->localSquare(5, 0).center()),
              (std::vector<std::string>{"cmd3664", "cmd3920", "cmd4176", "cmd4688"}));
}

// The tooltip of a square stands where its menu opens: it goes when the menu opens and does not come back,
// neither when the next tick finds the cursor on another square nor when the pointer rests, until the menu
// is closed.
TEST_F(StatusTab, NoTooltipOverAPartitionMenu) {
    // Partitions 1 and 2 of expander 5 get a device each, so both squares offer menus.
    device(5, 3, 1, 1);
    device(5, 4, 1, 2);
    page->OnTimer();
    // The tick after the move shows partition 1's tooltip.
    moveTo(page->localSquare(5, 1).center());
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains("Ostra 5, Partition 2"));

    // On to the next square and a right click there before the page's next tick.
    const QPoint at = page->localSquare(5, 2).center();
    // The pointer goes straight to partition 2's square, and no tick follows before the right
    // click.
    QMouseEvent move(QEvent::MouseMove, at, page->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(page.get(), &move);
    std::vector<std::string> entries;
    std::vector<bool> tipShown;
    // Runs inside the menu's loop: the tooltip is checked as the menu opens, after a tick, and
    // after a tooltip event for the pointer resting on the square, and the menu must still be open
    // after all three.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        entries = test::menuEntries(menu);
        tipShown.push_back(QToolTip::isVisible());
        page->OnTimer();
        tipShown.push_back(QToolTip::isVisible());
        QHelpEvent rest(QEvent::ToolTip, at, page->mapToGlobal(at));
        QApplication::sendEvent(page.get(), &rest);
        tipShown.push_back(QToolTip::isVisible());
        EXPECT_TRUE(menu->isVisible());
        menu->close();
    });
    test::rightClick(page.get(), at);
    // 3666 is 0x0E52, so the menu is that of partition 2, where the click happened.
    EXPECT_EQ(entries, (std::vector<std::string>{"cmd3666", "cmd3922", "cmd4178", "cmd4690"}));
    EXPECT_EQ(tipShown, (std::vector<bool>{false, false, false}));

    // With the menu closed, pointing shows tooltips again.
    moveTo(page->expanderLabel(5).center());
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains("Ostra 5"));
}

TEST_F(StatusTab, ArmingFromTheMenuArmsThePartitionOfTheSimulatedExpander) {
    // Partition index 1 of expander 5.
    device(5, 3, 1, 1);
    page->OnTimer();
    test::DialogScript script;
    script.then([this](QDialog* d) { captions.push_back(d->windowTitle().toStdString()); });
    // Chooses 0x0E51, arming partition 1 of expander 5.
    menuAt(page->localSquare(5, 1).center(), 0x0E00 | 5 << 4 | 1);
    EXPECT_EQ(captions, std::vector<std::string>{"Partition N 2, Ostra 5 arming is in progress"});
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Partition supervision has successfully completed!"});
    // Once the simulator has handled the request, bit 1 of expander 5's armed word is set.
    sim.settle();
    sim.device().withState(
        [](const sim::ExpanderState& s) { EXPECT_EQ(sim::partitionWord(s, sim::kRamArmed, 5), 0x0002); });
}

// The simulator started without a network stands for the CN of the open system, static or dynamic.
TEST(StatusTabAlone, DisarmingFromTheMenuDisarmsTheLoneSimulatedExpander) {
    // Each routing gets its own clock, state, simulator and page, so nothing carries over between
    // the two passes.
    for (const bool dynamic : {false, true}) {
        SCOPED_TRACE(dynamic ? "dynamic routing" : "static routing");
        VirtualClock clock;
        test::ScriptedMessages messages;
        AppState state{clock, messages};
        sim::SimulatedExpander sim{clock};
        sim::addLoneMailbox(sim.device());
        sim.device().withState([](sim::ExpanderState& s) {
            s.setSystemCode(kStatusSystemCode);
            s.setIdentity(0x58);
            s.memory.setRam(sim::kRamArmed, 0x03);  // partitions 1 and 2 of the CN armed
        });
        setFieldText(state.settings.PortPath, sizeof state.settings.PortPath, sim.portPath());
        state.newSystem();
        SystemModel& m = state.model();
        m.SystemCode = kStatusSystemCode >> 8;
        m.SystemCodeLow = kStatusSystemCode & 0xFF;
        test::setDynamic(m, dynamic);
        // Under dynamic routing the CN takes its dynamic address.
        test::addExpander(m, 0, dynamic ? dynamicAddress(0) : 0);
        m.ExpanderIdentity[0] = 0x58;
        // The device sits in partition index 1, which the simulated device starts with armed.
        test::addDevice(m, 0, 3, 1).DeviceWord |= DeviceWordBits::Partition::set(0, 1);
        RecalcPartitionMasks(m, state.monitor);
        {
            std::lock_guard lock(state.monitor.mutex);
            for (auto& p : state.monitor.ExpanderPartitions) p.status = kPartitionStatusLinkPresent;
        }
        test::NullMainWindow mainWindow;
        CControlPage page(state, mainWindow);
        page.resize(720, 640);
        page.show();
        page.OnTimer();

        test::DialogScript script;
        std::vector<std::string> captions;
        script.then([&captions](QDialog* d) { captions.push_back(d->windowTitle().toStdString()); });
        const QPoint at = page.localSquare(0, 1).center();
        QTimer::singleShot(0, [] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                // 0x0F01 is the disarming command for expander 0, partition 1.
                test::choose(menu, 0x0F00 | 0 << 4 | 1);
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, page.mapToGlobal(at));
        QApplication::sendEvent(&page, &event);
        QApplication::processEvents();
        // One progress dialog opens for the command.
        ASSERT_EQ(captions.size(), 1u);
        EXPECT_EQ(messages.texts(),
                  std::vector<std::string>{"Partition supervision has successfully completed!"});
        sim.settle();
        // Disarming clears bit 1 and leaves partition 0 armed: 0x03 becomes 0x01.
        sim.device().withState(
            [](const sim::ExpanderState& s) { EXPECT_EQ(sim::partitionWord(s, sim::kRamArmed, 0), 0x0001); });
    }
}

TEST_F(StatusTab, GroupNumbersAndTheDoubleClickOnOn) {
    // Ticks, then tells whether label 1088 + k has a red background.
    const auto red = [this](int k) {
        page->OnTimer();
        return page->findChild<QLabel*>(QString::number(1088 + k))->palette().color(QPalette::Window) ==
               Qt::red;
    };
    withMonitor([](MonitorState& s) { s.OutputGroupsState = 0x01; });
    // With the current level at 0, no group label is red.
    EXPECT_FALSE(red(1));  // the exchange is off
    withMonitor([](MonitorState& s) { s.CurrentLevel = 30; });
    EXPECT_FALSE(red(0));
    // With a level set, bit 0 of the groups state lights label 1089, red(1), while label 1088
    // stays unlit.
    EXPECT_TRUE(red(1));
    EXPECT_TRUE(page->findChild<QPushButton*>("1013")->isChecked());

    // Group 1 is on: a double click on "On" switches every group off.
    sim.device().withState([](sim::ExpanderState& s) { s.memory.setRam(sim::kRamOutputGroups, 0xFF); });
    test::DialogScript script;
    script.then([this](QDialog* d) { captions.push_back(d->windowTitle().toStdString()); });
    // The simulated RAM holds every group on before the double click on label 1097.
    auto* on = page->findChild<QLabel*>("1097");
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), on->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &click);
    // One progress dialog names the deactivation; once the simulator settles, its groups byte is
    // 0.
    EXPECT_EQ(captions, std::vector<std::string>{"Groups disactivation is in progress"});
    sim.settle();
    sim.device().withState(
        [](const sim::ExpanderState& s) { EXPECT_EQ(s.memory.ram(sim::kRamOutputGroups), 0); });
}

TEST_F(StatusTab, DevicesStatusWindowReadsItsExpanderAndFollowsTheSelection) {
    device(5, 17, 2, 1);  // smoke detector, partition 2
    device(5, 40, 4, 3);  // keyfob, partition 4
    network->withNode(5, [](sim::ExpanderState& s) {
        // Status bytes for addresses 17 and 40 in expander 5's RAM.
        s.memory.setRam(sim::kRamDeviceStatus + 17, 0x08);
        s.memory.setRam(sim::kRamDeviceStatus + 40, 0x01);
    });
    // The window is built for expander 5 but reads nothing until it is shown.
    CPartitionState window(*page, false, 1, 5, 0, page.get());
    auto* tree = window.findChild<QTreeWidget*>("1002");
    window.show();  // once on screen it reads its expander and builds the tree
    test::DialogScript script;
    // Three dialog steps, one for each progress dialog the window opens below.
    for (int k = 0; k < 3; ++k)
        script.then([this](QDialog* d) { captions.push_back(d->windowTitle().toStdString()); });
    QApplication::processEvents();
    EXPECT_EQ(captions, std::vector<std::string>{"Reading of expander 5 properties"});
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), "Partition 2");
    EXPECT_TRUE(tree->currentItem()->font(0).bold());
    // Only the group of slot 17 was read through the CN.
    EXPECT_EQ(network->taken().size(), 1u);

    // Selecting the keyfob of partition 4 reads that partition's devices and selects it.
    const auto found = tree->findItems("5.40", Qt::MatchStartsWith | Qt::MatchRecursive);
    // Exactly one tree item starts with "5.40", the keyfob.
    ASSERT_EQ(found.size(), 1);
    // Clicking it opens the second progress dialog, moves the window to partition index 3 and
    // makes the network take a second request.
    test::clickItem(tree, found.front());
    EXPECT_EQ(captions.size(), 2u);
    EXPECT_EQ(window.windowState().partition, 3);
    EXPECT_EQ(network->taken().size(), 2u);
    EXPECT_EQ(tree->currentItem()->text(0).left(4), "5.40");
    // The text after the first "\r\n-" holds no "Norm".
    const std::string text = window.statusText();
    EXPECT_EQ(text.substr(text.find("\r\n-")).find("Norm"), std::string::npos);  // a tampered keyfob
    EXPECT_TRUE(window.findChild<QPlainTextEdit*>("1001")->toPlainText().startsWith("5.40 "));

    // Its commands take the partition's index as the Status tab does: arming local partition 4 of 5.
    window.OnCommand(0x0E00 | 5 << 4 | 3);
    // 0x0E53 arms partition index 3 of expander 5, and the caption counts partitions from 1.
    ASSERT_EQ(captions.size(), 3u);
    EXPECT_EQ(captions[2], "Partition N 4, Ostra 5 arming is in progress");
    // The last mailbox bytes the network took are this arming request.
    const sim::MailboxBytes arm{0x09, 0x50, 0x00, 0x03, 0x08, 0x00, 0x01};
    EXPECT_EQ(network->taken().back(), arm);

    // Each click on check box 1013 flips auto updating.
    test::clickButton(window.findChild<QCheckBox*>("1013"));
    EXPECT_TRUE(window.autoUpdating());
    test::clickButton(window.findChild<QCheckBox*>("1013"));
    EXPECT_FALSE(window.autoUpdating());
}

TEST_F(StatusTab, GlobalFormOpensFromItsSquareAndReadsNothing) {
    device(5, 17, 2, 1);
    // Sets the global partition field of partition index 1 of expander 5 to 1, then recalculates
    // the masks, so the global square has a member with devices.
    model().Expanders[5].Partitions[1].Word0 = PartitionBits::GlobalPartition::set(0, 1);
    RecalcPartitionMasks(model(), state.monitor);
    page->OnTimer();
    std::vector<std::string> root;
    test::DialogScript script;
    // The step lets pending events run, collects the tree's item texts and closes the form.
    script.then([&root](QDialog* d) {
        QApplication::processEvents();
        auto* tree = d->findChild<QTreeWidget*>("1002");
        for (QTreeWidgetItemIterator it(tree); *it; ++it) root.push_back((*it)->text(0).toStdString());
        d->reject();
    });
    // Global square 0 is the one whose form opens with "Glob. 1".
    const QPoint pos = page->globalSquare(0).center();
    QMouseEvent click(QEvent::MouseButtonDblClick, pos, page->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page.get(), &click);
    // Only dialog 218 opens, with no progress dialog before it.
    EXPECT_EQ(script.shown(), std::vector<std::string>{"dialog218"});
    // The tree lists four items: the global partition first and its member partition third.
    ASSERT_EQ(root.size(), 4u);
    EXPECT_EQ(root[0], "Glob. 1");
    EXPECT_EQ(root[2], "Partition 2");
    sim.settle();
    // The simulated device received no request, so the form read nothing.
    EXPECT_TRUE(sim.device().requests().empty());
}

}  // namespace
}  // namespace vessari
