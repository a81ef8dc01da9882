// The RAM/ROM tool's window offscreen, executing against the simulated expander.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cstring>

#include "core/model/access_code.h"
#include "core/ui/cread_write_ramrom.h"
#include "tests/core/link/link_fixture.h"
#include "tests/support/person_input.h"

namespace vessari::test {
namespace {

// Each test zeroes a model, stores one access code in it, and builds the dialog on the base
// fixture's port. The tests then drive the dialog only through child widgets found by their
// numeric object names.
class RamRomDialogTest : public LinkTest {
protected:
    RamRomDialogTest() {
        // The model is zeroed before the default access code goes into the first expander, so
        // every other field starts at zero.
        std::memset(model.get(), 0, sizeof(SystemModel));
        storeAccessCode(model->Expanders[0].AccessCode, kDefaultAccessCode);
    }
    // Ends each test at once when the simulated expander did not come up, instead of letting every
    // request fail later.
    void SetUp() override { ASSERT_TRUE(sim.ok()); }

    template <class T>
    T* control(const char* id) {
        // A missing control records a failure that names the id, and the null pointer is still
        // returned to the caller.
        auto* c = dialog.findChild<T*>(id);
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    // Replaces what the box holds the way a person does: select all, then type.
    void typeOver(const char* id, const char* text) {
        auto* edit = control<QLineEdit>(id);
        // Ctrl+A selects the whole text first, so the typed text replaces what is there instead of
        // being appended after "0" or "16".
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }

    // Declared before dialog, so members initialise in this order and *model refers to a live
    // object when the dialog is constructed.
    std::unique_ptr<SystemModel> model = std::make_unique<SystemModel>();
    // Default inputs: the first test expects them to open as a read of RAM from address "0" with a
    // quantity of "16".
    CReadWriteRAMROM dialog{port, *model, RamRomInputs{}};
};

TEST_F(RamRomDialogTest, StartsFromTheRememberedInputsAsAReadOfRam) {
    dialog.show();
    EXPECT_EQ(dialog.objectName().toStdString(), "dialog178");
    EXPECT_EQ(dialog.windowTitle().toStdString(), "ReadingRAM");
    EXPECT_TRUE(control<QRadioButton>("1038")->isChecked());
    EXPECT_TRUE(control<QRadioButton>("1007")->isChecked());
    EXPECT_EQ(control<QLineEdit>("1001")->text().toStdString(), "0");
    EXPECT_EQ(control<QLineEdit>("1047")->text().toStdString(), "16");
    EXPECT_TRUE(control<QLineEdit>("1015")->isReadOnly());
    EXPECT_TRUE(control<QLineEdit>("1047")->isEnabled());
    EXPECT_EQ(control<QLineEdit>("1001")->maxLength(), 8);
    EXPECT_EQ(control<QLineEdit>("1047")->maxLength(), 2);
    EXPECT_EQ(control<QLineEdit>("1015")->maxLength(), 48);
    EXPECT_EQ(control<QCheckBox>("1013")->text().toStdString(), "1 sec");
    EXPECT_EQ(control<QPushButton>("1010")->text().toStdString(), "Execute");
}

TEST_F(RamRomDialogTest, WritesTypedBytesIntoTheSettingsMemory) {
    dialog.show();
    // 1037 and 1008 switch to writing the settings memory, which makes the data box editable and
    // disables the quantity box.
    test::clickButton(control<QRadioButton>("1037"));
    test::clickButton(control<QRadioButton>("1008"));
    EXPECT_EQ(dialog.windowTitle().toStdString(), "RecordROM");
    EXPECT_FALSE(control<QLineEdit>("1015")->isReadOnly());
    EXPECT_FALSE(control<QLineEdit>("1047")->isEnabled());
    // The box already holds "0", so typing appends to it; the byte that lands at 0x6001 shows
    // "06000" is read as 0x6000.
    QTest::keyClicks(control<QLineEdit>("1001"), "6000");  // "06000"
    QTest::keyClicks(control<QLineEdit>("1015"), "0a 1B 2");
    // The quantity follows the data box: "0a 1B 2" gives 2, and only the two complete bytes 0x0A
    // and 0x1B go out in the frame.
    EXPECT_EQ(control<QLineEdit>("1047")->text().toStdString(), "2");
    test::clickButton(control<QPushButton>("1010"));
    EXPECT_EQ(wire()[2], (Bytes{0xDA, 0x04, 0x03, 0x60, 0x00, 0x0A, 0x1B, 0xAC}));
    device().withState([](sim::ExpanderState& s) { EXPECT_EQ(s.memory.rom(0x6001), 0x1B); });
    // The dialog keeps the text exactly as typed, trailing "2" included, so it can reopen with
    // these inputs.
    const RamRomInputs kept = dialog.inputs();
    EXPECT_EQ(kept.operation, kRamRomWrite);
    EXPECT_EQ(kept.memory, kRamRomSettings);
    EXPECT_EQ(kept.address, "06000");
    EXPECT_EQ(kept.data, "0a 1B 2");
}

TEST_F(RamRomDialogTest, ReadsSixteenBytesForAQuantityOfTwenty) {
    device().withState([](sim::ExpanderState& s) { s.memory.setRam(0x0100, 0xC3); });
    dialog.show();
    typeOver("1001", "100");
    // A quantity of 20 goes out as 0x10, and the reply fills the data box with 16 lowercase hex
    // bytes, each followed by a space, starting with the 0xC3 set at 0x0100.
    typeOver("1047", "20");
    test::clickButton(control<QPushButton>("1010"));
    EXPECT_EQ(wire()[2], (Bytes{0xDA, 0x03, 0x00, 0x01, 0x00, 0x10, 0xC8}));
    EXPECT_EQ(control<QLineEdit>("1015")->text().toStdString(),
              "c3 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ");
}

TEST_F(RamRomDialogTest, RepeatRunsOnEachTickUntilAnExecutionFails) {
    dialog.show();
    auto* repeat = control<QCheckBox>("1013");
    auto* timer = dialog.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    // Ticking "1 sec" starts the dialog's timer at 1000 ms; each tick executes the current
    // operation.
    test::clickButton(repeat);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    // Calls the tick directly instead of waiting a second; after it, four frames are recorded on
    // the wire.
    dialog.OnTimer();
    EXPECT_EQ(wire().size(), 4u);
    // With the simulator silent, the next execution fails: the tick unticks repeat, stops the
    // timer and shows one message.
    device().injectFault(sim::Fault::Silence);
    dialog.OnTimer();
    EXPECT_FALSE(repeat->isChecked());
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from expander!"});
    // Unticked: a late tick runs nothing.
    device().clearRequests();
    dialog.OnTimer();
    // The record was cleared just before this tick, so an empty wire shows that the tick sent no
    // frame.
    EXPECT_TRUE(wire().empty());
}

}  // namespace
}  // namespace vessari::test
