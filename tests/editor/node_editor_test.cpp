// Adding and removing the CN, expanders and routers: capacity rules, addresses, copies, marks and questions.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files/program_settings.h"
#include "core/model/model_defaults.h"
#include "editor/config_tree.h"
#include "editor/node_editor.h"
#include "tests/editor/test_models.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

using test::addDevice;
using test::addExpander;
using test::addRouter;
using test::setComment;
using test::setDynamic;
using test::staticAddr;

// Records what the editor asked of the tab and answers as the test says.
class FakeNodeEditorUi final : public NodeEditorUi {
public:
    // Each call records how many kinds were offered and whether a quantity was asked, then returns
    // the scripted choice; resetting choice to empty makes the chooser count as cancelled.
    std::optional<NodeKindChoice> ChooseKind(std::span<const NodeKindEntry> entries,
                                             bool askQuantity) override {
        chooserSizes.push_back(static_cast<int>(entries.size()));
        quantityAsked.push_back(askQuantity);
        return choice;
    }
    // The onSheet hook runs before the answer is returned, so a test can edit the new record as a
    // user would inside the sheet and then check what the editor does with those edits.
    bool ExpanderProperties(std::uint32_t address) override {
        sheets.push_back(address);
        if (onSheet) onSheet(address);
        return confirm;
    }
    // Router sheets are recorded in the same list as expander sheets, but they have no hook, so
    // nothing can be edited during them.
    bool RouterProperties(std::uint32_t address) override {
        sheets.push_back(address);
        return confirm;
    }
    // Records the tree item data chosen for selection after a rebuild; tests compare it with
    // kTreeRootData, a parent's data or a router's data.
    void ShowTree(std::uint32_t selectData) override { selected.push_back(selectData); }
    // Counts full rebuilds, so a test can check that a removal rebuilds exactly once and that a
    // refused one does not rebuild.
    void ShowTreeAndList() override { ++rebuilds; }
    // Records the node number and caption of each clearing run; clearingOk set to false makes the
    // run fail, and the removal then stops.
    bool RunClearing(int node, const std::string& caption) override {
        clearings.push_back({node, caption});
        return clearingOk;
    }

    // Code 0 with quantity 1, the plain first kind, unless a test sets another choice.
    std::optional<NodeKindChoice> choice = NodeKindChoice{0, 1};
    bool confirm = true;
    bool clearingOk = true;
    std::function<void(std::uint32_t)> onSheet;
    std::vector<int> chooserSizes;
    std::vector<bool> quantityAsked;
    std::vector<std::uint32_t> sheets;
    std::vector<std::uint32_t> selected;
    int rebuilds = 0;
    std::vector<std::pair<int, std::string>> clearings;
};

// Each editor() call builds a new NodeEditor over the fixture's model, random sequence, settings,
// messages and UI, so everything a test checks lives in the model and the fakes, not in the editor
// object.
class NodeEditing : public ::testing::Test {
protected:
    // A new system in the routing asked for, with nothing added yet.
    void newSystem(bool dynamic, std::uint32_t flags = kDefaultSettingsFlags) {
        // Kept so every later editor() call sees the same settings flags that NewSystemModel used,
        // as the LinkAllRelays test needs.
        settingsFlags = flags;
        NewSystemModel(*model, random, flags, monitor);
        setDynamic(*model, dynamic);
    }
    NodeEditor editor() { return NodeEditor(*model, random, settingsFlags, messages, ui); }
    // Sets the choice first because AddCentralNode reads it from the fake chooser; quantity is
    // always 1 here.
    void addCn(int code = 0) {
        ui.choice = NodeKindChoice{code, 1};
        editor().AddCentralNode();
    }
    // parentData is tree item data, not a bare address: an expander's address with its record
    // number shifted left by 12, as in staticAddr(1) | 1 << 12 for expander 1.
    void addUnder(std::uint32_t parentData, int code = 0, int quantity = 1) {
        ui.choice = NodeKindChoice{code, quantity};
        editor().AddExpander(parentData);
    }
    std::uint32_t header(int i) const { return model->Expanders[i].ExpanderHeader; }
    std::uint32_t addressOf(int i) const { return ExpanderHeaderBits::Address::get(header(i)); }

    // The seeded random sequence keeps the generated link codes the same on every run.
    std::unique_ptr<SystemModel> model = test::emptyModel();
    CRandomSequence random{77};
    std::uint32_t settingsFlags = kDefaultSettingsFlags;
    MonitorState monitor;
    test::ScriptedMessages messages;
    FakeNodeEditorUi ui;
};

// In static routing the CN takes address 0 and its children take the next free branch: 0x100 for
// branch 1 and 0x200 for branch 2. Each child's first link code is a copy of the parent's link
// code for that branch.
TEST_F(NodeEditing, StaticSystemGrowsUnderTheCnWithLinkCodesOfTheBranches) {
    newSystem(false);
    addCn();
    EXPECT_TRUE(isExpanderPresent(*model, 0));
    EXPECT_EQ(addressOf(0), 0u);
    EXPECT_EQ(ui.chooserSizes, (std::vector<int>{5}));
    EXPECT_EQ(ui.quantityAsked, (std::vector<bool>{false}));
    EXPECT_EQ(ui.selected, (std::vector<std::uint32_t>{kTreeRootData}));
    EXPECT_EQ(ui.sheets, (std::vector<std::uint32_t>{0u}));

    // Sets the saved flag and clears the CN's Changed mark, so that the following adds are shown
    // to set both marks and clear the saved flag.
    setSaved(*model, true);
    ExpanderStateBits::Changed::assign(model->Expanders[0].ExpanderState, 0);
    addUnder(0);
    addUnder(0);
    EXPECT_EQ(addressOf(1), 0x100u);
    EXPECT_EQ(addressOf(2), 0x200u);
    // Link codes are compared as 8 bytes: expander 1 at branch 1 must hold the CN's LinkCodes[1].
    EXPECT_EQ(0, std::memcmp(model->Expanders[1].LinkCodes[0], model->Expanders[0].LinkCodes[1], 8));
    EXPECT_EQ(0, std::memcmp(model->Expanders[2].LinkCodes[0], model->Expanders[0].LinkCodes[2], 8));
    EXPECT_EQ(model->ExpanderIdentity[1], 0x11);
    EXPECT_TRUE(ExpanderStateBits::Changed::test(model->Expanders[1].ExpanderState));
    EXPECT_TRUE(ExpanderStateBits::Changed::test(model->Expanders[0].ExpanderState));
    EXPECT_FALSE(isSaved(*model));
    EXPECT_EQ(ui.sheets, (std::vector<std::uint32_t>{0u, 0x100u, 0x200u}));
    EXPECT_EQ(ui.quantityAsked.back(), false);  // no quantity in static routing
    // After a child is added, the tree selects the parent's item; for the CN that item's data is
    // 0.
    EXPECT_EQ(ui.selected.back(), 0u);          // the parent's item, the CN
    EXPECT_TRUE(messages.shown().empty());
}

// Each chooser code writes its own type, identity and subtype. Codes 0, 3 and 4 keep SorvelSupport
// and set both no-arm flags; codes 1 and 2 clear SorvelSupport and both flags.
TEST_F(NodeEditing, CentralNodeKindsWriteTheirRows) {
    struct Case {
        int code;
        int type;
        std::uint8_t identity;
        std::uint32_t subtype;
        bool sorvel;
        bool arming;
    };
    const Case cases[] = {
        {0, 0, 0x11, 0x00, true, true},  {3, 0, 0x11, 0x20, false, true}, {4, 0, 0x11, 0x10, false, true},
        {1, 1, 0x21, 0x00, true, false}, {2, 2, 0x31, 0x00, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        newSystem(true);
        // Both bits are set before the add, so a false expectation proves the add cleared them
        // rather than leaving them unset.
        SystemFlagsBits::SorvelSupport::assign(model->SystemFlags, 1);
        ExpanderHeaderBits::NoArmOnFault::assign(model->Expanders[0].ExpanderHeader, 1);
        addCn(c.code);
        // In dynamic routing the CN's address is 0x80, not 0.
        EXPECT_EQ(addressOf(0), 0x80u);
        EXPECT_EQ(ExpanderHeaderBits::ExpanderType::get(header(0)), static_cast<std::uint32_t>(c.type));
        EXPECT_EQ(model->ExpanderIdentity[0], c.identity);
        EXPECT_EQ(model->ExpanderSubtype[0], c.subtype);
        EXPECT_EQ(SystemFlagsBits::SorvelSupport::test(model->SystemFlags), c.sorvel);
        EXPECT_EQ(ExpanderHeaderBits::NoArmOnTamper::test(header(0)), c.arming);
        EXPECT_EQ(ExpanderHeaderBits::NoArmOnFault::test(header(0)), c.arming);
        EXPECT_EQ(ui.sheets.back(), 0x80u);
        EXPECT_FALSE(isSaved(*model));
    }
}

// A cancelled chooser must leave the model byte-for-byte unchanged. Once a CN exists,
// AddCentralNode returns without opening the chooser at all.
TEST_F(NodeEditing, CnIsAddedOnlyOnceAndACancelledChooserChangesNothing) {
    newSystem(false);
    ui.choice.reset();
    const auto before = *model;
    editor().AddCentralNode();
    EXPECT_EQ(0, std::memcmp(&before, model.get(), sizeof before));
    addCn();
    ui.chooserSizes.clear();
    editor().AddCentralNode();
    EXPECT_TRUE(ui.chooserSizes.empty());
}

// Each case builds a model already at one limit. The add must show exactly one error with the
// caption "Maximum capacity", open no chooser and leave every byte of the model as it was.
TEST_F(NodeEditing, CapacityRefusalsShowTheirMessageAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(SystemModel&)> build;
        std::uint32_t parent;  // 0xFFFF: add a router
        const char* text;
    };
    const Case cases[] = {
        {"depth 5",
         [](SystemModel& m) {
             addExpander(m, 0, 0);
             addExpander(m, 1, staticAddr(1, 1, 1, 1, 1));
         },
         staticAddr(1, 1, 1, 1, 1), "Maximum quantity of layers in the network - 6"},
        {"TMEF-240 beyond 8",
         [](SystemModel& m) {
             // The CN is made with type argument 2 and joined by seven expanders at distinct
             // addresses, so eight nodes already exist.
             addExpander(m, 0, 0, 2);
             for (int i = 1; i < 8; ++i)
                 addExpander(m, i, staticAddr(1, 1 + (i - 1) / 3, 0) | (i % 3 + 1) << 4);
         },
         0, "Maximum capacity of system with TMEF-240 - 8 expanders"},
        {"16 expanders",
         [](SystemModel& m) {
             // All sixteen dynamic expander numbers are taken, so there is no free slot even under
             // the CN at 0x80.
             setDynamic(m, true);
             for (int i = 0; i < 16; ++i) addExpander(m, i, dynamicAddress(i));
         },
         0x80, "Maximum system capacity - 16 expanders"},
        {"three branches",
         [](SystemModel& m) {
             // The CN's branches 1, 2 and 3 are all in use.
             addExpander(m, 0, 0);
             for (int b = 1; b <= 3; ++b) addExpander(m, b, staticAddr(b));
         },
         0, "Maximum quantity of branches in node - 3"},
        {"16 routers",
         [](SystemModel& m) {
             // All sixteen router slots are filled; the 0xFFFF parent makes the loop call
             // AddRouter instead.
             setDynamic(m, true);
             addExpander(m, 0, 0x80);
             for (int r = 0; r < 16; ++r) addRouter(m, r);
         },
         0xFFFF, "Maximum quantity of routers in the system is 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty model, not NewSystemModel, so only what build adds is
        // present.
        model = test::emptyModel();
        c.build(*model);
        messages.clear();
        ui.chooserSizes.clear();
        const auto before = *model;
        if (c.parent == 0xFFFF) {
            editor().AddRouter();
        } else {
            editor().AddExpander(c.parent);
        }
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, c.text);
        EXPECT_EQ(messages.shown()[0].caption, "Maximum capacity");
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
        EXPECT_TRUE(ui.chooserSizes.empty());
        EXPECT_EQ(0, std::memcmp(&before, model.get(), sizeof before));
    }
}

// A CN made with code 0 allows a ninth expander, unlike the eight-expander limit of the code 2
// kind. Dynamic number 8 gives 0x80 | 8 << 2 = 0xA0.
TEST_F(NodeEditing, ATmekCnTakesANinthExpander) {
    newSystem(true);
    addCn();
    for (int i = 1; i < 8; ++i) addExpander(*model, i, dynamicAddress(i));
    addUnder(0x80);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(isExpanderPresent(*model, 8));
    EXPECT_EQ(addressOf(8), 0xA0u);
}

// The parent at branch 1 already has children at branches 1 and 3. The first free branch, 2, is
// taken, and its link code is copied from the parent's LinkCodes[2].
TEST_F(NodeEditing, StaticParentWithBranchesOneAndThreeGetsBranchTwo) {
    newSystem(false);
    addCn();
    addExpander(*model, 1, staticAddr(1));
    addExpander(*model, 2, staticAddr(1, 1));
    addExpander(*model, 3, staticAddr(1, 3));
    addUnder(staticAddr(1) | 1 << 12);
    EXPECT_EQ(addressOf(4), staticAddr(1, 2));
    EXPECT_EQ(0, std::memcmp(model->Expanders[4].LinkCodes[0], model->Expanders[1].LinkCodes[2], 8));
    EXPECT_EQ(ui.selected.back(), staticAddr(1) | 1 << 12);
}

// With quantity 5, the sheet opens only for the first new expander, number 3 (0x80 | 3 << 2 =
// 0x8C), because 1 and 2 are taken. Whatever the sheet left in number 3 is then copied into
// numbers 4 to 7.
TEST_F(NodeEditing, DynamicQuantityFivePlacesCopiesOfTheConfirmedExpander) {
    newSystem(true);
    addCn();
    addUnder(0x80);
    addUnder(0x80);
    // A global keyfob on the CN is mirrored into every new expander with its subtype.
    addDevice(*model, 0, 50, 4, 1).DeviceOptions = kDeviceOptionGlobal;
    // A nonzero block byte on the original shows that the mirrors are made with the block byte
    // cleared.
    model->Expanders[0].Devices[50].DeviceBlockByte = 0x27;
    // Acts as the user's edits in the sheet: a comment, the control period, a partition name and a
    // rearm time, all of which must appear in every copy.
    ui.onSheet = [this](std::uint32_t address) {
        ASSERT_EQ(address, 0x8Cu);
        setComment(*model, 3, 0, "hall");
        ExpanderHeaderBits::ControlPeriod::assign(model->Expanders[3].ExpanderHeader, 2);
        setFieldText(model->PartitionComments[3][4], 16, "stairs");
        model->AutoRearmTime[3][2] = 9;
    };
    addUnder(0x80, 1, 5);
    EXPECT_EQ(ui.quantityAsked.back(), true);
    for (int j = 3; j <= 7; ++j) {
        SCOPED_TRACE(j);
        ASSERT_TRUE(isExpanderPresent(*model, j));
        // Dynamic number j maps to 0x80 | j << 2; for example, j = 5 gives 0x94.
        EXPECT_EQ(addressOf(j), 0x80u | static_cast<std::uint32_t>(j) << 2);
        EXPECT_EQ(ExpanderHeaderBits::ExpanderType::get(header(j)), 1u);
        EXPECT_EQ(ExpanderHeaderBits::ControlPeriod::get(header(j)), 2u);
        EXPECT_EQ(model->ExpanderIdentity[j], 0x21);
        EXPECT_STREQ(model->Comments[j][0], "hall");
        EXPECT_STREQ(model->PartitionComments[j][4], "stairs");
        EXPECT_EQ(model->AutoRearmTime[j][2], 9);
        EXPECT_TRUE((model->ExpanderOptionMaskB >> j) & 1u);
        const auto& mirror = model->Expanders[j].Devices[50];
        EXPECT_TRUE(isDevicePresent(mirror));
        EXPECT_EQ(mirror.DeviceOptions, kDeviceOptionGlobal);
        EXPECT_EQ(mirror.DeviceBlockByte, 0);
        EXPECT_EQ(model->DeviceSubtypes[j][50], 1);
        EXPECT_EQ(0, std::memcmp(model->Expanders[j].Partitions, model->Expanders[3].Partitions,
                                 sizeof model->Expanders[3].Partitions));
    }
    EXPECT_FALSE(isExpanderPresent(*model, 8));
}

// A CN made with code 2 plus expanders 1 to 5 makes six nodes, so a request for five more stops
// after 6 and 7, at eight in all.
TEST_F(NodeEditing, SeveralExpandersAtOnceStopAtTheTmef240Limit) {
    newSystem(true);
    addCn(2);
    for (int i = 1; i < 6; ++i) addExpander(*model, i, dynamicAddress(i));
    addUnder(0x80, 0, 5);
    EXPECT_TRUE(isExpanderPresent(*model, 6));
    EXPECT_TRUE(isExpanderPresent(*model, 7));
    for (int j = 8; j < 16; ++j) EXPECT_FALSE(isExpanderPresent(*model, j)) << j;
}

// Numbers 2 and 4 are in use, so three new expanders take the free numbers 1, 3 and 5, and 6 stays
// empty.
TEST_F(NodeEditing, QuantitySkipsNumbersInUse) {
    newSystem(true);
    addCn();
    addExpander(*model, 2, dynamicAddress(2));
    addExpander(*model, 4, dynamicAddress(4));
    addUnder(0x80, 0, 3);
    for (int j : {1, 3, 5}) EXPECT_EQ(addressOf(j), dynamicAddress(j)) << j;
    EXPECT_FALSE(isExpanderPresent(*model, 6));
}

// Even with LinkAllRelays in the settings, a code 3 expander (subtype 0x20) gets no own or CN
// relay links. Its relay words have their low 12 bits cleared, a format of 1 and no delay, and its
// partitions have their low 10 bits cleared.
TEST_F(NodeEditing, TmekMExpanderHasNoRelayLinks) {
    newSystem(false, kDefaultSettingsFlags | SettingsFlags::LinkAllRelays::kMask);
    addCn();
    addUnder(0, 3);
    const auto& e = model->Expanders[1];
    EXPECT_EQ(model->ExpanderSubtype[1], 0x20u);
    EXPECT_EQ(ExpanderHeaderBits::OwnRelays::get(e.ExpanderHeader), 0u);
    EXPECT_EQ(ExpanderHeaderBits::CnRelays::get(e.ExpanderHeader), 0u);
    for (const auto& relay : e.Relays) {
        EXPECT_EQ(relay.Word0 & 0xFFFu, 0u);
        EXPECT_EQ(RelayBits::Format::get(relay.Word0), 1u);  // "N.O."
        EXPECT_EQ(relay.Delay, 0);
    }
    for (const auto& partition : e.Partitions) EXPECT_EQ(partition.Word0 & 0x3FFu, 0u);
    // A plain TMEK under the same settings keeps the links the settings gave it.
    addUnder(0, 0);
    EXPECT_NE(ExpanderHeaderBits::OwnRelays::get(header(2)), 0u);
}

// When the sheet is cancelled, the new record is not present, its type and identity go back to the
// defaults, the saved flag is restored and the tree is not rebuilt.
TEST_F(NodeEditing, CancelledSheetReturnsTheNewRecordToItsDefaults) {
    newSystem(false);
    addCn();
    setSaved(*model, true);
    ui.confirm = false;
    addUnder(0, 1);
    EXPECT_FALSE(isExpanderPresent(*model, 1));
    EXPECT_EQ(ExpanderHeaderBits::ExpanderType::get(header(1)), 0u);
    EXPECT_EQ(model->ExpanderIdentity[1], 0x11);
    EXPECT_TRUE(isSaved(*model));
    EXPECT_EQ(ui.selected.size(), 1u);  // only the CN's add rebuilt the tree
}

// In static routing, AddRouter opens no chooser; the only chooser call is the CN's. In dynamic
// routing, with router 1 present, a quantity of 3 fills slots 0, 2 and 3 at dynamicAddress(16 +
// r), opens the sheet for the first and marks the CN Changed.
TEST_F(NodeEditing, RoutersAreAddedInDynamicRoutingOnly) {
    newSystem(false);
    addCn();
    editor().AddRouter();
    EXPECT_EQ(ui.chooserSizes.size(), 1u);

    newSystem(true);
    addCn();
    addRouter(*model, 1);
    ui.choice = NodeKindChoice{0, 3};
    editor().AddRouter();
    for (int r : {0, 2, 3}) {
        SCOPED_TRACE(r);
        const std::uint32_t flags = model->Routers[r].RouterFlags;
        EXPECT_TRUE(RouterFlagsBits::Present::test(flags));
        EXPECT_TRUE(RouterFlagsBits::Changed::test(flags));
        EXPECT_EQ(RouterFlagsBits::Address::get(flags), dynamicAddress(16 + r));
    }
    EXPECT_FALSE(RouterFlagsBits::Present::test(model->Routers[4].RouterFlags));
    EXPECT_EQ(ui.sheets.back(), dynamicAddress(16));
    // Router item data carries 0x10000 on top of the address; here the record number is 0.
    EXPECT_EQ(ui.selected.back(), dynamicAddress(16) | 0x10000u);
    EXPECT_TRUE(ExpanderStateBits::Changed::test(model->Expanders[0].ExpanderState));

    // A cancelled router sheet leaves the next free slot, 4, absent.
    ui.confirm = false;
    editor().AddRouter();
    EXPECT_FALSE(RouterFlagsBits::Present::test(model->Routers[4].RouterFlags));
}

// A static expander with a child is refused with an error. The child itself is removed after a
// Yes, and only then can the parent go.
TEST_F(NodeEditing, StaticRemovalWaitsForTheChildExpanders) {
    newSystem(false);
    addCn();
    addUnder(0);
    addUnder(staticAddr(1) | 1 << 12);
    ASSERT_EQ(addressOf(2), staticAddr(1, 1));
    setSaved(*model, true);

    editor().RemoveExpander(staticAddr(1));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Expander has child expanders, which should be deleted first.");
    EXPECT_EQ(messages.shown()[0].caption, "Deletion error");
    EXPECT_TRUE(isExpanderPresent(*model, 1));

    messages.clear();
    // Scripted answers are given to the questions in the order they are set.
    messages.answer(MsgAnswer::Yes);
    editor().RemoveExpander(staticAddr(1, 1));
    // The expander was never marked Programmed, so only the confirmation is asked and no clearing
    // question follows.
    ASSERT_EQ(messages.shown().size(), 1u);  // never programmed: no clearing question
    EXPECT_EQ(
        messages.shown()[0].text,
        "Are you sure you want to remove the information about\n 2 expander with the address 1.1.0.0.0?");
    EXPECT_EQ(messages.shown()[0].caption, "Deletion confirmation");
    EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::YesNo);
    EXPECT_FALSE(isExpanderPresent(*model, 2));
    // Removal also zeroes the identity, so the slot does not keep its old kind.
    EXPECT_EQ(model->ExpanderIdentity[2], 0);
    EXPECT_FALSE(isSaved(*model));
    EXPECT_EQ(ui.rebuilds, 1);

    messages.answer(MsgAnswer::Yes);
    editor().RemoveExpander(staticAddr(1));
    EXPECT_FALSE(isExpanderPresent(*model, 1));
}

// With no answer scripted, the confirmation does not count as Yes, so the expander and its comment
// stay.
TEST_F(NodeEditing, AnsweringNoKeepsTheExpander) {
    newSystem(true);
    addCn();
    addUnder(0x80);
    setComment(*model, 1, 0, "kept");
    editor().RemoveExpander(dynamicAddress(1));
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"Are you sure you want to remove information about expander № 1?"}));
    EXPECT_TRUE(isExpanderPresent(*model, 1));
    EXPECT_STREQ(model->Comments[1][0], "kept");
}

// A dynamic CN can be removed only when no expander and no router is present. Routers at index 0
// and index 15 both block it, and the message is the same child-expanders text.
TEST_F(NodeEditing, DynamicCnGoesOnlyWithoutExpandersAndRouters) {
    struct Case {
        const char* name;
        bool expander;
        int router;  // -1: none
        bool removed;
    };
    const Case cases[] = {
        {"expander", true, -1, false},
        {"router", false, 0, false},
        {"last router", false, 15, false},
        {"alone", false, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        newSystem(true);
        addCn();
        if (c.expander) addUnder(0x80);
        if (c.router >= 0) addRouter(*model, c.router, false);
        messages.answer(MsgAnswer::Yes);
        editor().RemoveExpander(0x80);
        EXPECT_EQ(isExpanderPresent(*model, 0), !c.removed);
        if (c.removed) continue;
        EXPECT_EQ(messages.texts(),
                  (std::vector<std::string>{"Expander has child expanders, which should be deleted first."}));
        if (c.router >= 0) {
            EXPECT_TRUE(RouterFlagsBits::Present::test(model->Routers[c.router].RouterFlags));
        }
    }
}

// A programmed expander gets a second, Yes/No/Cancel question after the confirmation. Yes runs the
// clearing and removes the expander only if the clearing succeeds. No removes it without clearing.
// Cancel does neither.
TEST_F(NodeEditing, ProgrammedExpanderOffersClearingFirst) {
    struct Case {
        MsgAnswer answer;
        bool clearingOk;
        bool cleared;
        bool removed;
    };
    const Case cases[] = {
        {MsgAnswer::Yes, true, true, true},
        {MsgAnswer::Yes, false, true, false},
        {MsgAnswer::No, true, false, true},
        {MsgAnswer::Cancel, true, false, false},
    };
    for (const Case& c : cases) {
        // The trace number packs the answer times 10 plus the clearingOk flag, so each case is
        // told apart in failures.
        SCOPED_TRACE(static_cast<int>(c.answer) * 10 + c.clearingOk);
        newSystem(true);
        addCn();
        addUnder(0x80);
        ExpanderStateBits::Programmed::assign(model->Expanders[1].ExpanderState, 1);
        messages.clear();
        ui.clearings.clear();
        ui.clearingOk = c.clearingOk;
        messages.answer(MsgAnswer::Yes);
        messages.answer(c.answer);
        editor().RemoveExpander(dynamicAddress(1));
        ASSERT_EQ(messages.shown().size(), 2u);
        EXPECT_EQ(messages.shown()[1].text,
                  "This expander was programmed.\nIts total clearing is recommended first.\nFor cleaning is "
                  "required to be connected to a PC.\nShould we do full clearing?");
        EXPECT_EQ(messages.shown()[1].caption, "Expander clearing necessity request");
        EXPECT_EQ(messages.shown()[1].buttons, MsgButtons::YesNoCancel);
        if (c.cleared) {
            ASSERT_EQ(ui.clearings.size(), 1u);
            EXPECT_EQ(ui.clearings[0].first, 1);
            EXPECT_EQ(ui.clearings[0].second, "Expander 1 memory clearing is in progress");
        } else {
            EXPECT_TRUE(ui.clearings.empty());
        }
        EXPECT_EQ(isExpanderPresent(*model, 1), !c.removed);
        if (c.removed) {
            // A removed record also loses its Programmed mark, so a later expander in the same
            // slot is not taken as programmed.
            EXPECT_FALSE(ExpanderStateBits::Programmed::test(model->Expanders[1].ExpanderState));
        }
    }
}

// The router is called number 2 in the confirmation but 18 (16 + 2) in the clearing. Removing it
// marks the CN Changed and rebuilds once.
TEST_F(NodeEditing, ProgrammedRouterIsClearedAsARouter) {
    newSystem(true);
    addCn();
    addRouter(*model, 2, true);
    messages.answer(MsgAnswer::Yes);
    messages.answer(MsgAnswer::Yes);
    editor().RemoveRouter(dynamicAddress(18));
    EXPECT_EQ(messages.texts()[0], "Are you sure you want to remove information about router № 2?");
    EXPECT_EQ(
        messages.texts()[1],
        "This router was programmed.\nIts total clearing is recommended first.\nFor cleaning is required "
        "to be connected to a PC.\nShould we do full clearing?");
    ASSERT_EQ(ui.clearings.size(), 1u);
    EXPECT_EQ(ui.clearings[0].first, 18);
    EXPECT_EQ(ui.clearings[0].second, "Router 18 memory clearance is in progress");
    EXPECT_FALSE(RouterFlagsBits::Present::test(model->Routers[2].RouterFlags));
    EXPECT_TRUE(ExpanderStateBits::Changed::test(model->Expanders[0].ExpanderState));
    EXPECT_EQ(ui.rebuilds, 1);
}

// Expander 1 sits at 2.1 with nothing at 2.0.0.0.0. Removing that placeholder address shows
// nothing and changes nothing.
TEST_F(NodeEditing, PlaceholderAddressesAreLeftAlone) {
    newSystem(false);
    addCn();
    addExpander(*model, 1, staticAddr(2, 1));  // its parent 2.0.0.0.0 is missing
    const auto before = *model;
    editor().RemoveExpander(staticAddr(2));
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(0, std::memcmp(&before, model.get(), sizeof before));
    // A child of the placeholder keeps its own random link code: there is no parent record to copy from.
    addUnder(staticAddr(2) | 0xF000u);
    EXPECT_EQ(addressOf(2), staticAddr(2, 2));
}

}  // namespace
}  // namespace vessari
