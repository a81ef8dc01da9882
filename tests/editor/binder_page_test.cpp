// The generic page of a binding table, through its widgets: ids, write-through and on-OK, refusals.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <memory>

#include "editor/ui/binder_page.h"
#include "tests/editor/find_child.h"
#include "tests/editor/test_models.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

using test::child;

// Each accessor finds a row's storage from the context's node and item, so one table serves any
// partition.
WordRef word1(const PageContext& c) {
    return WordRef::of(c.model->Expanders[c.node].Partitions[c.item].Word1);
}
WordRef rearmTime(const PageContext& c) {
    return WordRef::of(c.model->AutoRearmTime[c.node][c.item]);
}
// A text field is handed over as its buffer plus its byte size, taken from the declared array.
TextRef comment(const PageContext& c) {
    return {c.model->PartitionComments[c.node][c.item], sizeof c.model->PartitionComments[c.node][c.item]};
}

// Combo items are matched by index: choosing item 2 writes arming value 2, and a stored value with
// no item, such as 9, shows no selection.
const char* const kDelays[] = {"0", "16 sec", "32 sec"};
const char* const kPair[] = {"off", "on"};

// Rows in order: a group captioned from the item (item 5 gives "Frame 6"), a check on bit 8 of
// Word1, a 4-bit combo on bits 0 to 3, and a radio pair on bit 10 whose second button means 1.
// Then come the group's end, an edit on the rearm time limited to 0..255 and enabled only while
// 1044 is ticked, and a 15-byte comment.
const Binding kRows[] = {
    {.id = 900,
     .kind = BindKind::Group,
     .text = "Frame",
     .caption = [](const PageBinder& b) { return "Frame " + std::to_string(b.context().item + 1); }},
    {.id = 1044, .kind = BindKind::Check, .text = "Warning", .word = word1, .lo = 8},
    {.id = 1025,
     .kind = BindKind::Combo,
     .text = "Arming",
     .word = word1,
     .lo = 0,
     .width = 4,
     .items = kDelays},
    {.id = 1040, .kind = BindKind::RadioPair, .word = word1, .lo = 10, .items = kPair, .id2 = 1041},
    {.kind = BindKind::EndGroup},
    {.id = 1001,
     .kind = BindKind::Edit,
     .word = rearmTime,
     .width = 8,
     .min = 0,
     .max = 255,
     .enabled = [](const PageBinder& b) { return b.value(1044) == 1; }},
    {.id = 1002, .kind = BindKind::Text, .text = "Comment", .textField = comment, .length = 15},
};

class BinderPageTest : public ::testing::Test {
protected:
    std::unique_ptr<BinderPage> open(BindMode mode) {
        // Node 2 and item 5 point every accessor at Expanders[2].Partitions[5],
        // AutoRearmTime[2][5] and PartitionComments[2][5]; ensureInitialised builds the widgets
        // before the test shows them.
        pageSpec = PageSpec{.rows = kRows, .mode = mode};
        auto page = std::make_unique<BinderPage>(
            "Test", "dialog999", pageSpec,
            PageContext{.model = model.get(), .node = 2, .item = 5, .messages = &messages});
        page->ensureInitialised();
        return page;
    }

    std::unique_ptr<SystemModel> model = test::emptyModel();
    test::ScriptedMessages messages;
    PageSpec pageSpec;
};

TEST_F(BinderPageTest, ControlsShowTheWordsAndWriteThroughAtOnce) {
    // The value 9 in bits 0 to 3 matches no combo item, so the combo opens at index -1; bit 10 set
    // checks 1041.
    model->Expanders[2].Partitions[5].Word1 = 9u | 1u << 10;  // arming 9: no item shows it
    model->AutoRearmTime[2][5] = 40;
    auto page = open(BindMode::WriteThrough);
    page->show();
    EXPECT_EQ(page->objectName(), "dialog999");
    EXPECT_EQ(child<QGroupBox>(page.get(), "900")->title(), "Frame 6");
    EXPECT_EQ(child<QComboBox>(page.get(), "1025")->currentIndex(), -1);
    EXPECT_TRUE(child<QRadioButton>(page.get(), "1041")->isChecked());
    auto* edit = child<QLineEdit>(page.get(), "1001");
    EXPECT_EQ(edit->text(), "40");
    EXPECT_FALSE(edit->isEnabled());

    // Ticking 1044 writes bit 8 at once in write-through mode and re-evaluates the edit's enabled
    // rule.
    test::clickButton(child<QCheckBox>(page.get(), "1044"));
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_EQ(model->Expanders[2].Partitions[5].Word1, 9u | 1u << 10 | 1u << 8);  // arming kept
    QTest::keyClicks(edit, "7");
    EXPECT_EQ(model->AutoRearmTime[2][5], 40);  // "407" is past the range: nothing is written
    EXPECT_EQ(edit->text(), "407");
    edit->backspace();
    EXPECT_EQ(model->AutoRearmTime[2][5], 40);
    // Clicking 1040 clears bit 10 and choosing item 2 replaces the arming bits, so 9 | 1<<10 |
    // 1<<8 becomes 2 | 1<<8.
    test::clickButton(child<QRadioButton>(page.get(), "1040"));
    test::choose(child<QComboBox>(page.get(), "1025"), 2);
    EXPECT_EQ(model->Expanders[2].Partitions[5].Word1, 2u | 1u << 8);
    // Text rows also write through on each keystroke, straight into the comment buffer.
    QTest::keyClicks(child<QLineEdit>(page.get(), "1002"), "Hall");
    EXPECT_STREQ(model->PartitionComments[2][5], "Hall");
}

// In on-OK mode, edits change only the page; OnOK validates, and WriteBack copies the page's
// values into whichever model it is given.
TEST_F(BinderPageTest, OnOkPageStoresOnlyAfterOkAndRefusesTextItCannotTake) {
    model->AutoRearmTime[2][5] = 40;
    auto page = open(BindMode::OnOk);
    page->show();
    test::clickButton(child<QCheckBox>(page.get(), "1044"));
    auto* edit = child<QLineEdit>(page.get(), "1001");
    // Typing "0" after "40" makes "400", which is outside 0..255, so OnOK refuses with the range
    // message and stores nothing.
    QTest::keyClicks(edit, "0");
    EXPECT_EQ(model->AutoRearmTime[2][5], 40);
    EXPECT_FALSE(page->OnOK());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Please enter an integer between 0 and 255."});
    // Two backspaces leave "4", and typing 9 then gives 49, which is in range.
    edit->backspace();
    edit->backspace();
    QTest::keyClicks(edit, "9");
    EXPECT_TRUE(page->OnOK());
    auto replaced = std::make_unique<SystemModel>(*model);
    page->WriteBack(*replaced);
    EXPECT_EQ(replaced->AutoRearmTime[2][5], 49);
    EXPECT_TRUE(replaced->Expanders[2].Partitions[5].Word1 & 1u << 8);
    // WriteBack went only into the copy; the page's own model still holds 40.
    EXPECT_EQ(model->AutoRearmTime[2][5], 40);
}

// A row whose control the page class supplies: it takes the row's place, label and id, and follows its rules.
TEST_F(BinderPageTest, ACustomRowHoldsThePageClassControl) {
    static const Binding rows[] = {
        {.id = 1044, .kind = BindKind::Check, .text = "Warning", .word = word1, .lo = 8},
        {.id = 1094,
         .kind = BindKind::Custom,
         .text = "Own control",
         .visible = [](const PageBinder& b) { return b.value(1044) == 1; }},
    };
    pageSpec = PageSpec{.rows = rows, .mode = BindMode::WriteThrough};
    BinderPage page("Test", "dialog999", pageSpec, PageContext{.model = model.get(), .node = 2, .item = 5});
    // Before setCustomControl the custom row has no control.
    EXPECT_EQ(page.control(1094), nullptr);
    auto* own = new QLineEdit;
    page.setCustomControl(1094, own);
    // Initialising after setCustomControl places the supplied widget in the row under the object
    // name "1094".
    page.ensureInitialised();
    page.show();
    EXPECT_EQ(page.control(1094), own);
    EXPECT_EQ(page.findChild<QWidget*>("1094"), own);
    // The row's visible rule reads 1044, which starts at 0, so the control stays hidden until the
    // check is ticked.
    EXPECT_FALSE(own->isVisible());
    test::clickButton(child<QCheckBox>(&page, "1044"));
    EXPECT_TRUE(own->isVisible());
    // Only the check's bit 8 is set, because the custom row has no word to store.
    EXPECT_EQ(model->Expanders[2].Partitions[5].Word1, 1u << 8);  // the custom row writes nothing
}

}  // namespace
}  // namespace vessari
