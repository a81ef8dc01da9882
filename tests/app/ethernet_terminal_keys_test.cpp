// Keys pressed in the octets of the Ethernet terminal's address controls, in Talvoro's real window: what
// an octet does not use goes on to the sheet (Escape, Return) or to the program (Ctrl+S).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/cmain_dlg.h"
#include "editor/config_tree.h"
#include "editor/system_device_slots.h"
#include "editor/ui/cconfig.h"
#include "editor/ui/ip_address_edit.h"
#include "platform/virtual_clock.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/test_models.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

constexpr std::uint8_t kTerminalSlot = 0x8C;  // type 12, subtype 4
// Object names of the three address controls, each made of four octet boxes.
constexpr const char* kAddressIds[] = {"1094", "1095", "1106"};

// Where a key should end up: the sheet stays open, is rejected, is accepted, or stays open while
// the program saves.
enum class Outcome { StaysOpen, Rejected, Accepted, Saved };

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Outcome outcome;
};

// Each entry becomes one test case, named by its first field. Enter carries KeypadModifier as the
// keypad sends it.
const KeyCase kKeys[] = {
    {"Escape", Qt::Key_Escape, Qt::NoModifier, Outcome::Rejected},
    {"Return", Qt::Key_Return, Qt::NoModifier, Outcome::Accepted},
    {"Enter", Qt::Key_Enter, Qt::KeypadModifier, Outcome::Accepted},
    {"Left", Qt::Key_Left, Qt::NoModifier, Outcome::StaysOpen},
    {"Right", Qt::Key_Right, Qt::NoModifier, Outcome::StaysOpen},
    {"Up", Qt::Key_Up, Qt::NoModifier, Outcome::StaysOpen},
    {"Down", Qt::Key_Down, Qt::NoModifier, Outcome::StaysOpen},
    {"F1", Qt::Key_F1, Qt::NoModifier, Outcome::StaysOpen},
    {"CtrlA", Qt::Key_A, Qt::ControlModifier, Outcome::StaysOpen},
    {"CtrlS", Qt::Key_S, Qt::ControlModifier, Outcome::Saved},
};

class EthernetTerminalKeys : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_unique<AppState>(clock, messages);
        CMainDlg::StartOptions options;
        options.programDir = programDir.dir();
        options.executableDir = programDir.path();
        options.seed = 5;
        // Records each chooser call's save flag and always returns savedFile. This lets a test
        // check that Ctrl+S asked exactly once.
        options.chooseFile = [this](bool save) {
            chooserCalls.push_back(save);
            return savedFile.string();
        };
        window = std::make_unique<CMainDlg>(*state, options);
        window->show();
        // The window must be active for clicks and key presses to move focus in it.
        QApplication::setActiveWindow(window.get());
        // The Configuration page is built when its tab is first shown, from the model as it is then.
        test::clickTab(window->findChild<QTabWidget*>("1000"), 1);
        tab = window->findChild<CConfig*>();
        ASSERT_NE(tab, nullptr);
        // The system devices show in the tree beside a central node.
        test::addExpander(state->model(), 0, 0x80);
        ASSERT_TRUE(PlaceSystemDevice(state->model(), 0, kTerminalSlot));
        tab->FillTree();
        tree = tab->findChild<QTreeWidget*>("1002");
        ASSERT_NE(tree, nullptr);
    }

    // The terminal's sheet through "Properties" in its tree item's menu, with `steps` run on it.
    void openSheet(const test::DialogScript::Step& steps) {
        QTreeWidgetItem* item = nullptr;
        // The terminal's tree item is found by its data value. If several items match, the last
        // one is used.
        const std::uint32_t data = kTreeSystemDevicesData | 1;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, CConfig::kItemDataRole).toUInt() == data) item = *it;
        ASSERT_NE(item, nullptr);
        test::DialogScript script;
        script.then(steps);
        // The menu handler is registered before the right-click, and it picks entry 51
        // ("Properties") from the menu that opens.
        test::onNextMenu([](QMenu* menu) { test::choose(menu, 51); });
        // Scrolling first makes sure the item's rectangle is on screen before the click.
        tree->scrollToItem(item);
        test::rightClickAt(tree, tree->visualItemRect(item).center());
    }

    VirtualClock clock;
    test::ScriptedMessages messages;
    test::TempDir programDir;
    test::TempDir dataDir;
    std::filesystem::path savedFile = dataDir.path() / "site.sts";
    std::unique_ptr<AppState> state;
    std::unique_ptr<CMainDlg> window;
    CConfig* tab = nullptr;
    QTreeWidget* tree = nullptr;
    std::vector<bool> chooserCalls;
};

class EthernetTerminalKeyCases : public EthernetTerminalKeys,
                                 public ::testing::WithParamInterface<KeyCase> {};

// Octet k of control `id` as a person reaches it: a click into it.
QLineEdit* clickOctet(QDialog* d, const char* id, int k) {
    auto* control = d->findChild<IpAddressEdit*>(id);
    if (!control) return nullptr;
    const auto boxes = control->findChildren<QLineEdit*>();
    if (boxes.size() != 4) return nullptr;
    QLineEdit* box = boxes[k];
    // The dialog is activated first so the click actually gives the box focus.
    QApplication::setActiveWindow(d);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    return box;
}

TEST_P(EthernetTerminalKeyCases, AKeyInAnyOctetGoesWhereItBelongs) {
    const KeyCase& c = GetParam();
    for (const char* id : kAddressIds) {
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(std::string(id) + " octet " + std::to_string(k));
            // Each of the twelve runs (three controls × four octets) starts with no saved file and
            // no chooser calls.
            chooserCalls.clear();
            state->systemFile.clear();
            std::filesystem::remove(savedFile);
            bool stepRan = false;
            openSheet([&](QDialog* d) {
                stepRan = true;
                QLineEdit* box = clickOctet(d, id, k);
                ASSERT_NE(box, nullptr);
                // The key must go to the clicked octet, so focus is checked before the key is
                // pressed.
                ASSERT_EQ(QApplication::focusWidget(), box);
                QTest::keyClick(box, c.key, c.modifiers);
                switch (c.outcome) {
                    case Outcome::Rejected:
                        EXPECT_FALSE(d->isVisible());
                        EXPECT_EQ(d->result(), QDialog::Rejected);
                        break;
                    case Outcome::Accepted:
                        EXPECT_FALSE(d->isVisible());
                        EXPECT_EQ(d->result(), QDialog::Accepted);
                        break;
                    case Outcome::StaysOpen:
                    // Ctrl+S saves without closing the sheet or moving focus away from the octet.
                    case Outcome::Saved:
                        EXPECT_TRUE(d->isVisible());
                        EXPECT_EQ(QApplication::focusWidget(), box);
                        break;
                }
                // Closes a sheet that is still open so openSheet returns and the next octet can be
                // tried.
                if (d->isVisible()) d->reject();
            });
            // Shows that the sheet really opened and the step ran.
            EXPECT_TRUE(stepRan);
            if (c.outcome == Outcome::Saved) {
                EXPECT_EQ(chooserCalls, std::vector<bool>{true});  // saved once, not again on the way up
                EXPECT_TRUE(std::filesystem::exists(savedFile));
                EXPECT_EQ(state->systemFile, savedFile.string());
            } else {
                EXPECT_TRUE(chooserCalls.empty());
                EXPECT_FALSE(std::filesystem::exists(savedFile));
            }
            // No key, in any octet, may raise a message.
            EXPECT_TRUE(messages.texts().empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, EthernetTerminalKeyCases, ::testing::ValuesIn(kKeys),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// Tab and Shift+Tab move between the octets and on to the next control as anywhere else.
TEST_F(EthernetTerminalKeys, TabMovesOnFromEveryOctet) {
    for (const char* id : kAddressIds) {
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(std::string(id) + " octet " + std::to_string(k));
            openSheet([&](QDialog* d) {
                QLineEdit* box = clickOctet(d, id, k);
                ASSERT_NE(box, nullptr);
                // The octet boxes in order, used to check which box Tab moves to.
                const auto boxes = d->findChild<IpAddressEdit*>(id)->findChildren<QLineEdit*>();
                QTest::keyClick(box, Qt::Key_Tab);
                QWidget* next = QApplication::focusWidget();
                EXPECT_NE(next, box);
                EXPECT_TRUE(d->isAncestorOf(next));
                // From the last octet, Tab may go to any other control in the dialog. Only the
                // first three octets must lead to the next box.
                if (k < 3) {
                    EXPECT_EQ(next, boxes[k + 1]);
                }
                // Shift+Tab must bring focus back to the box it came from.
                QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
                EXPECT_EQ(QApplication::focusWidget(), box);
                EXPECT_TRUE(d->isVisible());
                d->reject();
            });
        }
    }
}

}  // namespace
}  // namespace vessari
