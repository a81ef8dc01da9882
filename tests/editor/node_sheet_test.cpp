// The expander and router sheets' rules: sheet kinds, the General page's values and layout, the comparison.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files/program_settings.h"
#include "core/model/model_defaults.h"
#include "editor/compare_model_part.h"
#include "editor/config_menus.h"
#include "editor/config_tree.h"
#include "editor/general_page_layout.h"
#include "editor/general_page_values.h"
#include "editor/node_sheet_layout.h"
#include "tests/editor/test_models.h"

namespace vessari {
namespace {

using test::addExpander;
using test::addRouter;
using test::setDynamic;
using test::staticAddr;

// A new system with a CN and expanders 1-3, as the defaults make them.
std::unique_ptr<SystemModel> newSystem(bool dynamic) {
    // Makes a default system, then forces records 0 to 3 present: in dynamic routing at
    // dynamicAddress(i), and in static routing the CN at 0 with children at branches 1 to 3. Their
    // type is left as the defaults made it.
    auto m = test::emptyModel();
    CRandomSequence random(5);
    MonitorState monitor;
    NewSystemModel(*m, random, kDefaultSettingsFlags, monitor);
    setDynamic(*m, dynamic);
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t address = dynamic ? dynamicAddress(i) : (i == 0 ? 0 : staticAddr(i));
        ExpanderHeaderBits::Address::assign(m->Expanders[i].ExpanderHeader, address);
        ExpanderHeaderBits::Present::assign(m->Expanders[i].ExpanderHeader, 1);
    }
    return m;
}

// Writes the type into the header bits and the subtype into the separate subtype table; tests call
// it to choose a sheet kind.
void setKind(SystemModel& m, int i, int type, std::uint32_t subtype = 0) {
    ExpanderHeaderBits::ExpanderType::assign(m.Expanders[i].ExpanderHeader, static_cast<std::uint32_t>(type));
    m.ExpanderSubtype[i] = subtype;
}

// ---------------------------------------------------------------- comparison

TEST(CompareModelPart, ResultsAndTheMarksTheySet) {
    // Result bits seen in the cases: 2 alone for names and comments of expander 2; 3 for changes
    // to its record or to shared system tables; a 4 added when the CN must also be marked. Changes
    // that belong to another expander give 0.
    struct Case {
        const char* name;
        std::function<void(SystemModel&)> change;
        int result;
    };
    const Case cases[] = {
        {"nothing", [](SystemModel&) {}, 0},
        {"partition name", [](SystemModel& m) { m.PartitionComments[2][3][0] = 'x'; }, 2},
        {"user name", [](SystemModel& m) { m.UserNames[2][29][15] = 'x'; }, 2},
        {"device comment", [](SystemModel& m) { m.Comments[2][17][0] = 'x'; }, 2},
        {"other expander's comment", [](SystemModel& m) { m.Comments[3][0][0] = 'x'; }, 0},
        {"header", [](SystemModel& m) { m.Expanders[2].ExpanderHeader ^= 1u << 15; }, 3},
        {"another expander's relay groups", [](SystemModel& m) { m.RelayGroups[9] = 1; }, 3},
        {"rearm time of expander 0", [](SystemModel& m) { m.AutoRearmTime[0][0] = 1; }, 3},
        {"mask A", [](SystemModel& m) { m.ExpanderOptionMaskA ^= 0x8000; }, 3},
        {"system option bit 0", [](SystemModel& m) { m.SystemOptions ^= 1; }, 3},
        {"system option bit 1", [](SystemModel& m) { m.SystemOptions ^= 2; }, 0},
        {"CN options", [](SystemModel& m) { m.CnOptions = 4; }, 3},
        {"lobby mask and a name",
         [](SystemModel& m) {
             m.Expanders[2].Partitions[1].Word0 ^= 1u << 12;
             m.UserNames[2][0][0] = 'x';
         },
         3},
        {"global partition",
         [](SystemModel& m) {
             PartitionBits::GlobalPartition::assign(m.Expanders[2].Partitions[5].Word0, 4);
         },
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = newSystem(false);
        setSaved(*before, true);
        // The Changed marks are cleared first, so afterwards they show only what ApplyCompareMarks
        // set.
        for (int i = 0; i < 4; ++i) ExpanderStateBits::Changed::assign(before->Expanders[i].ExpanderState, 0);
        auto after = std::make_unique<SystemModel>(*before);
        c.change(*after);
        const int result = CompareModelPart(2, *before, *after);
        EXPECT_EQ(result, c.result);
        // ApplyCompareMarks reports true for any nonzero result. Bit 1 marks the expander, bit 4
        // marks the CN, and any nonzero result clears the saved flag; bit 2 alone marks nothing.
        EXPECT_EQ(ApplyCompareMarks(*after, 2, result), result != 0);
        EXPECT_EQ(ExpanderStateBits::Changed::test(after->Expanders[2].ExpanderState), (result & 1) != 0);
        EXPECT_EQ(ExpanderStateBits::Changed::test(after->Expanders[0].ExpanderState), (result & 4) != 0);
        EXPECT_EQ(isSaved(*after), result == 0);
    }
}

// Node 17 is router 1 (16 + 1). RouterExtra is not compared, but the router record is. Node 18
// compares router 2, which did not change.
TEST(CompareModelPart, RoutersCompareTheirRecordOnly) {
    auto before = newSystem(true);
    setSaved(*before, true);
    auto after = std::make_unique<SystemModel>(*before);
    after->RouterExtra[1][0] = 1;
    EXPECT_EQ(CompareModelPart(17, *before, *after), 0);
    after->Routers[1].NewAccessCode[0] ^= 1;
    EXPECT_EQ(CompareModelPart(17, *before, *after), 3);
    EXPECT_EQ(CompareModelPart(18, *before, *after), 0);
    EXPECT_TRUE(ApplyCompareMarks(*after, 17, 3));
    EXPECT_TRUE(RouterFlagsBits::Changed::test(after->Routers[1].RouterFlags));
    EXPECT_FALSE(isSaved(*after));
}

// ---------------------------------------------------------------- sheet kinds

TEST(NodeSheetLayout, KindsCaptionsAndPages) {
    using P = NodePage;
    struct Case {
        int cnType;
        std::uint32_t cnSubtype;
        int node;
        int type;
        std::uint32_t subtype;
        NodeSheetKind kind;
        const char* caption;
        std::vector<NodePage> pages;
    };
    // The kind follows the type and subtype. Subtype 0x30 falls back to the plain kind, type 3
    // gives no sheet, and the Relay page is dropped whenever the CN has subtype 0x10. The type 2
    // caption carries no number.
    const Case cases[] = {
        {0,
         0,
         3,
         0,
         0x00,
         NodeSheetKind::Tmek,
         "Properties of expander TMEK 3",
         {P::General, P::Partitions, P::Relay, P::Users}},
        {0,
         0,
         3,
         0,
         0x10,
         NodeSheetKind::TmekI,
         "Properties of expander TMEK-I 3",
         {P::General, P::Partitions, P::Relay, P::Users}},
        {0,
         0x10,
         3,
         0,
         0x10,
         NodeSheetKind::TmekI,
         "Properties of expander TMEK-I 3",
         {P::General, P::Partitions, P::Users}},
        {0,
         0x10,
         0,
         0,
         0x10,
         NodeSheetKind::TmekI,
         "Properties of expander TMEK-I 0",
         {P::General, P::Partitions, P::Users}},
        {0,
         0x20,
         2,
         0,
         0x20,
         NodeSheetKind::TmekM,
         "Properties of expander TMEK-M 2",
         {P::General, P::Partitions, P::Users}},
        {0,
         0,
         1,
         0,
         0x30,
         NodeSheetKind::Tmek,
         "Properties of expander TMEK 1",
         {P::General, P::Partitions, P::Relay, P::Users}},
        {0,
         0,
         1,
         1,
         0,
         NodeSheetKind::Tmef,
         "Properties of expander TMEF 1",
         {P::General, P::TmefPartitions}},
        {2,
         0,
         0,
         2,
         0,
         NodeSheetKind::Tmef240,
         "Properties of expander TMEF-240",
         {P::General, P::TmefPartitions}},
        {0, 0, 1, 3, 0, NodeSheetKind::None, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        auto m = newSystem(false);
        setKind(*m, 0, c.cnType, c.cnSubtype);
        if (c.node != 0) setKind(*m, c.node, c.type, c.subtype);
        const NodeSheetLayout layout = NodeSheetLayoutOf(*m, c.node);
        EXPECT_EQ(layout.kind, c.kind);
        EXPECT_EQ(layout.caption, c.caption);
        EXPECT_EQ(layout.pages, c.pages);
    }
    // Node 21 is router 5, whose sheet has only the General page.
    auto m = newSystem(true);
    const NodeSheetLayout router = NodeSheetLayoutOf(*m, 21);
    EXPECT_EQ(router.kind, NodeSheetKind::Router);
    EXPECT_EQ(router.caption, "Properties of router Ostra-M 5");
    EXPECT_EQ(router.pages, std::vector<NodePage>{NodePage::General});
}

// ---------------------------------------------------------------- General page values

TEST(GeneralPageValues, CodeTextsReadAsHexadecimal) {
    // Reads at most four hex digits and stops at the first non-hex character: "12345" gives 0x1234
    // and "12z4" gives 0x0012. A "0x" prefix and a leading space are accepted, bad or empty text
    // gives 0, and "-1" gives 0xFFFF.
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"1234", 0x1234}, {"12", 0x0012}, {"", 0},          {"zz", 0},        {"12345", 0x1234},
        {"abcd", 0xABCD}, {" 7", 0x0007}, {"0x1f", 0x001F}, {"12z4", 0x0012}, {"-1", 0xFFFF},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ParseCodeText(text), value) << text;
    // Only the first two bytes are shown, as lowercase hex: 0x47, 0x2A gives "472a".
    const std::uint8_t code[4] = {0x47, 0x2A, 0xA5, 0x5A};
    EXPECT_EQ(CodeText(code), "472a");
}

// OK without an edit: every kind in either routing writes back exactly what it loaded.
TEST(GeneralPageValues, UnchangedPageLeavesTheModelAsItWas) {
    struct Kind {
        int type;
        std::uint32_t subtype;
    };
    // Pairs of type and subtype covering the five sheet kinds, each run in both routings with
    // supervision values 1 to 3.
    const Kind kinds[] = {{0, 0}, {0, 0x10}, {0, 0x20}, {1, 0}, {2, 0}};
    for (bool dynamic : {false, true}) {
        for (const Kind& k : kinds) {
            for (std::uint32_t supervision = 1; supervision <= 3; ++supervision) {
                SCOPED_TRACE(testing::Message()
                             << dynamic << " " << k.type << " " << k.subtype << " " << supervision);
                auto m = newSystem(dynamic);
                setKind(*m, 2, k.type, k.subtype);
                auto& h = m->Expanders[2].ExpanderHeader;
                ExpanderHeaderBits::SupervisionPeriod::assign(h, supervision);
                ExpanderHeaderBits::OwnRelays::assign(h, k.type == 1 ? 0 : 0x15);  // a TMEF has no own relays
                ExpanderHeaderBits::CnRelays::assign(h, 0x0A);
                ExpanderHeaderBits::NoArmOnFault::assign(h, k.type == 0);
                ExpanderHeaderBits::ControlPeriod::assign(h, 2);
                m->ExpanderOptionMaskA = 0x0004;
                // Bytes after the terminator must survive too, because the check compares the
                // whole model, not just the string.
                std::memcpy(m->Comments[2][0], "hall\0garbage", 12);
                const auto before = *m;
                const NodeSheetKind kind = NodeSheetLayoutOf(*m, 2).kind;
                StoreGeneralPage(*m, 2, kind, LoadGeneralPage(*m, 2));
                EXPECT_EQ(0, std::memcmp(&before, m.get(), sizeof before));
            }
        }
    }
}

// In dynamic routing an expander's address text is its number. A stored supervision of 3 is shown
// as index 2.
TEST(GeneralPageValues, AddressTextsAndShownSupervision) {
    auto m = newSystem(true);
    ExpanderHeaderBits::SupervisionPeriod::assign(m->Expanders[3].ExpanderHeader, 3);
    GeneralPageValues v = LoadGeneralPage(*m, 3);
    EXPECT_EQ(v.address, "3");
    EXPECT_EQ(v.supervision, 2);  // "15 min" is the third entry of the shorter list
    EXPECT_EQ(v.currentCode, "4725");
    EXPECT_FALSE(v.changeCode);
    EXPECT_EQ(v.newCode, "");
    setKind(*m, 3, 1);
    // After setKind changes expander 3's type, the same record shows a dotted address instead.
    EXPECT_EQ(LoadGeneralPage(*m, 3).address, "0.2.0.3.0");  // TMEF shows the digits of its address

    auto s = newSystem(false);
    // A static address shows all five digits, padding the unused ones with zeros.
    ExpanderHeaderBits::Address::assign(s->Expanders[3].ExpanderHeader, staticAddr(3, 2, 1));
    EXPECT_EQ(LoadGeneralPage(*s, 3).address, "3.2.1.0.0");
}

// With the check on, "1234" sets the pending flag and writes 0x12, 0x34 into the first two
// new-code bytes, leaving the rest and the current code as they were.
TEST(GeneralPageValues, AccessCodeChange) {
    auto m = newSystem(false);
    auto& e = m->Expanders[1];
    GeneralPageValues v = LoadGeneralPage(*m, 1);
    v.changeCode = true;
    v.newCode = v.confirmCode = "1234";
    StoreGeneralPage(*m, 1, NodeSheetKind::Tmek, v);
    EXPECT_TRUE(ExpanderStateBits::CodeChangePending::test(e.ExpanderState));
    EXPECT_EQ(e.NewAccessCode[0], 0x12);
    EXPECT_EQ(e.NewAccessCode[1], 0x34);
    EXPECT_EQ(e.NewAccessCode[2], 0xA5);  // the fixed bytes stay
    EXPECT_EQ(e.AccessCode[0], 0x47);

    // Reloading shows the pending new code in both boxes.
    v = LoadGeneralPage(*m, 1);
    EXPECT_EQ(v.newCode, "1234");
    EXPECT_EQ(v.confirmCode, "1234");
    v.changeCode = false;
    // "99" parses to 0x0099, which is stored as the bytes 0x00, 0x99.
    v.currentCode = "99";
    StoreGeneralPage(*m, 1, NodeSheetKind::Tmek, v);
    EXPECT_FALSE(ExpanderStateBits::CodeChangePending::test(e.ExpanderState));
    EXPECT_EQ(e.NewAccessCode[0], 0x12);  // kept, unused
    EXPECT_EQ(e.AccessCode[0], 0x00);
    EXPECT_EQ(e.AccessCode[1], 0x99);

    // Empty boxes with the check on arm the code 0000.
    v.changeCode = true;
    v.newCode = v.confirmCode = "";
    StoreGeneralPage(*m, 1, NodeSheetKind::Tmek, v);
    EXPECT_TRUE(ExpanderStateBits::CodeChangePending::test(e.ExpanderState));
    EXPECT_EQ(e.NewAccessCode[0], 0);
    EXPECT_EQ(e.NewAccessCode[1], 0);
}

// Own relays are written only for the plain kind. CN relays are written for every kind but type 2.
// Arming flags and option masks are written only for the three TMEK kinds. Period, supervision,
// power and comment are written for all.
TEST(GeneralPageValues, WhatEachKindWrites) {
    struct Case {
        NodeSheetKind kind;
        int type;
        std::uint32_t subtype;
        std::uint32_t own;
        std::uint32_t cn;
        bool arming;
        bool masks;
    };
    const Case cases[] = {
        {NodeSheetKind::Tmek, 0, 0, 0x1F, 0x1F, true, true},
        {NodeSheetKind::TmekI, 0, 0x10, 0x00, 0x1F, true, true},
        {NodeSheetKind::TmekM, 0, 0x20, 0x00, 0x1F, true, true},
        {NodeSheetKind::Tmef, 1, 0, 0x00, 0x1F, false, false},
        {NodeSheetKind::Tmef240, 2, 0, 0x00, 0x00, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        auto m = newSystem(false);
        setKind(*m, 1, c.type, c.subtype);
        auto& h = m->Expanders[1].ExpanderHeader;
        ExpanderHeaderBits::OwnRelays::assign(h, 0);
        ExpanderHeaderBits::CnRelays::assign(h, 0);
        ExpanderHeaderBits::NoArmOnTamper::assign(h, 0);
        m->ExpanderOptionMaskB = 0;
        GeneralPageValues v = LoadGeneralPage(*m, 1);
        v.ownRelays = v.cnRelays = 0x1F;
        v.noArmOnTamper = v.noArmOnFault = v.manualBypass = v.forcedBypass = true;
        v.period = 3;
        v.supervision = 0;
        v.secondaryPower = true;
        v.comment = std::string(40, 'c');
        StoreGeneralPage(*m, 1, c.kind, v);
        EXPECT_EQ(ExpanderHeaderBits::OwnRelays::get(h), c.own);
        EXPECT_EQ(ExpanderHeaderBits::CnRelays::get(h), c.cn);
        EXPECT_EQ(ExpanderHeaderBits::NoArmOnTamper::test(h), c.arming);
        EXPECT_EQ(ExpanderHeaderBits::NoArmOnFault::test(h), c.arming);
        // For expander 1 both masks become 0x0002, bit 1 for node 1, and only for the kinds that
        // keep masks.
        EXPECT_EQ(m->ExpanderOptionMaskB == 0x0002 && m->ExpanderOptionMaskA == 0x0002, c.masks);
        EXPECT_EQ(ExpanderHeaderBits::ControlPeriod::get(h), 3u);
        EXPECT_EQ(ExpanderHeaderBits::SupervisionPeriod::get(h), 0u);
        EXPECT_TRUE(ExpanderHeaderBits::SecondaryPower::test(h));
        // The 40-character comment is cut to 30 characters.
        EXPECT_EQ(std::string(m->Comments[1][0]), std::string(30, 'c'));
    }
}

// In dynamic routing the shown index is stored one higher for every CN type: shown 0 to 2 become 1
// to 3.
TEST(GeneralPageValues, DynamicSupervisionIsStoredOneUpForEveryKind) {
    for (int type : {0, 1, 2}) {
        auto m = newSystem(true);
        setKind(*m, 0, type);
        GeneralPageValues v = LoadGeneralPage(*m, 0);
        for (int shown = 0; shown < 3; ++shown) {
            v.supervision = shown;
            StoreGeneralPage(*m, 0, NodeSheetLayoutOf(*m, 0).kind, v);
            EXPECT_EQ(ExpanderHeaderBits::SupervisionPeriod::get(m->Expanders[0].ExpanderHeader),
                      static_cast<std::uint32_t>(shown + 1))
                << type;
        }
    }
}

// Node 20 is router 4. It has no comment, so the comment text is dropped and the comment table is
// left unchanged, while period, power and the code change are stored in its flags.
TEST(GeneralPageValues, RouterKeepsPeriodPowerAndCodesButNoComment) {
    auto m = newSystem(true);
    addRouter(*m, 4);
    GeneralPageValues v = LoadGeneralPage(*m, 20);
    EXPECT_EQ(v.address, "20");
    EXPECT_EQ(v.comment, "");
    v.period = 2;
    v.primaryPower = false;
    v.secondaryPower = true;
    v.comment = "lost";
    v.changeCode = true;
    v.newCode = "1234";
    const auto before = *m;
    StoreGeneralPage(*m, 20, NodeSheetKind::Router, v);
    const std::uint32_t flags = m->Routers[4].RouterFlags;
    EXPECT_EQ(RouterFlagsBits::ControlPeriod::get(flags), 2u);
    EXPECT_FALSE(RouterFlagsBits::PrimaryPower::test(flags));
    EXPECT_TRUE(RouterFlagsBits::SecondaryPower::test(flags));
    EXPECT_TRUE(RouterFlagsBits::CodeChangePending::test(flags));
    EXPECT_EQ(m->Routers[4].NewAccessCode[0], 0x12);
    EXPECT_EQ(0, std::memcmp(before.Comments, m->Comments, sizeof before.Comments));
}

// ---------------------------------------------------------------- General page layout

TEST(GeneralPageLayout, Visibility) {
    struct Case {
        const char* name;
        int cnType;
        std::uint32_t cnSubtype;
        int node;
        int type;
        std::uint32_t subtype;
        bool dynamic;
        // period enabled, supervision, power, own, CN, frame, arming, bypass
        std::array<bool, 8> shown;
    };
    // Across the cases, a CN never has the period enabled, dynamic routing hides supervision for a
    // non-CN expander, and a CN with subtype 0x10 hides power, own and CN relays and the frame for
    // its children.
    const Case cases[] = {
        {"CN TMEK", 0, 0, 0, 0, 0, false, {false, true, true, true, false, true, true, true}},
        {"CN TMEK, dynamic", 0, 0, 0, 0, 0, true, {false, true, true, true, false, true, true, true}},
        {"TMEK", 0, 0, 1, 0, 0, false, {true, true, true, true, true, true, true, true}},
        {"TMEK, dynamic", 0, 0, 1, 0, 0, true, {true, false, true, true, true, true, true, true}},
        {"TMEK-M under TMEK", 0, 0, 1, 0, 0x20, false, {true, true, true, false, true, true, true, true}},
        {"TMEK-M under TMEK-I",
         0,
         0x10,
         1,
         0,
         0x20,
         false,
         {true, true, false, false, false, false, true, true}},
        {"TMEF under TMEK", 0, 0, 1, 1, 0, false, {true, true, true, false, true, true, false, false}},
        {"TMEF under TMEF-240", 2, 0, 1, 1, 0, false, {true, true, true, false, false, false, false, false}},
        {"CN TMEF-240", 2, 0, 0, 2, 0, false, {false, true, true, false, false, false, false, false}},
        {"CN TMEK-I", 0, 0x10, 0, 0, 0x10, false, {false, true, false, false, false, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = newSystem(c.dynamic);
        setKind(*m, 0, c.cnType, c.cnSubtype);
        if (c.node != 0) setKind(*m, c.node, c.type, c.subtype);
        const GeneralPageLayout l = GeneralPageLayoutOf(*m, c.node);
        const std::array<bool, 8> shown = {l.periodEnabled,  l.supervisionShown, l.powerShown,
                                           l.ownRelaysShown, l.cnRelaysShown,    l.relayFrameShown,
                                           l.armingShown,    l.bypassShown};
        EXPECT_EQ(shown, c.shown);
        // Only the CN's layout asks for its CN relays to be cleared.
        EXPECT_EQ(l.clearCnRelays, c.node == 0);
        EXPECT_EQ(l.dynamicSupervision, c.dynamic);
    }
    // Router 0's layout has the period and power but no supervision, relays, arming or bypass.
    auto m = newSystem(true);
    addRouter(*m, 0);
    const GeneralPageLayout router = GeneralPageLayoutOf(*m, 16);
    EXPECT_TRUE(router.periodEnabled);
    EXPECT_FALSE(router.supervisionShown);
    EXPECT_TRUE(router.powerShown);
    EXPECT_FALSE(router.relayFrameShown || router.ownRelaysShown || router.cnRelaysShown);
    EXPECT_FALSE(router.armingShown || router.bypassShown);
}

// Expander 2 at 1.3 has expander 1 as its static parent. The parent's supervision of 1 allows two
// period entries, so a period of 3 is lowered to 1 and written into the header.
TEST(GeneralPageLayout, PeriodListFollowsTheParentsSupervision) {
    auto m = newSystem(false);
    ExpanderHeaderBits::Address::assign(m->Expanders[2].ExpanderHeader, staticAddr(1, 3));
    ExpanderHeaderBits::SupervisionPeriod::assign(m->Expanders[1].ExpanderHeader, 1);
    ExpanderHeaderBits::ControlPeriod::assign(m->Expanders[2].ExpanderHeader, 3);
    GeneralPageLayout l = GeneralPageLayoutOf(*m, 2);
    EXPECT_EQ(StaticParentOf(*m, 2), 1);
    EXPECT_EQ(l.periodEntries, 2);
    int period = 3;
    ApplyPeriodCap(*m, 2, l, period);
    EXPECT_EQ(period, 1);
    EXPECT_EQ(ExpanderHeaderBits::ControlPeriod::get(m->Expanders[2].ExpanderHeader), 1u);

    EXPECT_EQ(GeneralPageLayoutOf(*m, 1).periodEntries, 4);  // under the CN's "15 min"
    // The CN has no parent: it gets no period entries and a cap of -1.
    l = GeneralPageLayoutOf(*m, 0);
    EXPECT_EQ(l.periodEntries, 0);
    EXPECT_EQ(l.periodCap, -1);
    // With no expander at 2.0.0.0.0, expander 3 at 2.1 has no parent and gets no entries.
    ExpanderHeaderBits::Address::assign(m->Expanders[3].ExpanderHeader, staticAddr(2, 1));  // parent missing
    EXPECT_EQ(GeneralPageLayoutOf(*m, 3).periodEntries, 0);
}

// In dynamic routing the CN's supervision caps both expander 2 and router 1 (node 17). Both still
// list four entries, yet a period of 2 is lowered to 1 in their own records, while the CN's own
// period stays 3.
TEST(GeneralPageLayout, DynamicPeriodIsCappedByTheCnsSupervision) {
    auto m = newSystem(true);
    addRouter(*m, 1);
    ExpanderHeaderBits::SupervisionPeriod::assign(m->Expanders[0].ExpanderHeader, 1);
    ExpanderHeaderBits::ControlPeriod::assign(m->Expanders[0].ExpanderHeader, 3);
    for (int node : {2, 17}) {
        const GeneralPageLayout l = GeneralPageLayoutOf(*m, node);
        EXPECT_EQ(l.periodEntries, 4);
        int period = 2;
        ApplyPeriodCap(*m, node, l, period);
        EXPECT_EQ(period, 1);
    }
    EXPECT_EQ(RouterFlagsBits::ControlPeriod::get(m->Routers[1].RouterFlags), 1u);
    EXPECT_EQ(ExpanderHeaderBits::ControlPeriod::get(m->Expanders[2].ExpanderHeader), 1u);
    EXPECT_EQ(ExpanderHeaderBits::ControlPeriod::get(m->Expanders[0].ExpanderHeader), 3u);
}

// ---------------------------------------------------------------- menus

std::vector<int> ids(const std::vector<MenuEntry>& entries) {
    // Keeps only the ids so whole menus can be compared. Id 0 appears both between entries and on
    // the Programming submenu entry.
    std::vector<int> out;
    for (const auto& e : entries) out.push_back(e.id);
    return out;
}

// A system-device slot set to 0x2C lists two more entries than one set to 0x08. When slots 1 to 8
// are all filled, the folder's menu is empty, and the root menu drops entry 50.
TEST(ConfigMenus, EntriesOfTheSystemDeviceCommands) {
    auto m = newSystem(true);
    test::setSystemDevice(*m, 1, 0x08);
    test::setSystemDevice(*m, 2, 0x2C);
    EXPECT_EQ(ids(TreeMenuEntries(*m, kTreeSystemDevicesData | 1, true)), (std::vector<int>{53, 0, 52}));
    EXPECT_EQ(ids(TreeMenuEntries(*m, kTreeSystemDevicesData | 2, true)),
              (std::vector<int>{53, 0, 52, 0, 51}));
    // No free slot: nothing to add.
    for (int s = 3; s <= 8; ++s) test::setSystemDevice(*m, s, 0x08);
    EXPECT_TRUE(TreeMenuEntries(*m, kTreeSystemDevicesData, true).empty());
    EXPECT_EQ(ids(TreeMenuEntries(*m, kTreeRootData, true)), (std::vector<int>{17, 0, 44, 0, 12}));
}

// The third argument changes the root menu: false adds 11, true adds 50. The dynamic CN's menu
// holds 54 and 31, which the static expander's menu lacks. Router data adds 0x10000.
TEST(ConfigMenus, EntriesOfTheNodeCommands) {
    auto m = newSystem(true);
    EXPECT_EQ(ids(TreeMenuEntries(*m, kTreeRootData, false)), (std::vector<int>{17, 11, 0, 44, 0, 12}));
    EXPECT_EQ(ids(TreeMenuEntries(*m, kTreeRootData, true)), (std::vector<int>{17, 0, 50, 0, 44, 0, 12}));
    EXPECT_EQ(ids(TreeMenuEntries(*m, 0x80, true)),
              (std::vector<int>{13, 54, 16, 0, 21, 42, 0, 30, 26, 31, 0, 14}));
    EXPECT_EQ(ids(TreeMenuEntries(*m, dynamicAddress(18) | 2 << 12 | 0x10000, true)),
              (std::vector<int>{13, 54, 0, 56, 57, 0, 58, 55, 0, 59}));
    EXPECT_EQ(ids(TreeMenuEntries(*m, kTreeSystemDevicesData, true)), (std::vector<int>{50}));
    auto s = newSystem(false);
    EXPECT_EQ(ids(TreeMenuEntries(*s, staticAddr(1) | 1 << 12, true)),
              (std::vector<int>{13, 16, 0, 21, 42, 0, 30, 26, 0, 14}));

    // List item data packs the row number in the low bits, the address shifted left by 6 and 1 <<
    // 16 on top.
    EXPECT_EQ(ids(ListMenuEntries(*s, staticAddr(1) << 6 | 1 << 16)),
              (std::vector<int>{19, 43, 0, 30, 25, 0, 37, 18}));
    // A device row: the "Programming" submenu, then comment and sheet; "Reinitiate" only while the device's
    // radio settings count as delivered.
    test::addDevice(*s, 1, 5, 1);
    // Device 5 under expander 1: row 5 in the low bits of the list data.
    const auto device = ListMenuEntries(*s, 5 | staticAddr(1) << 6 | 1 << 16);
    EXPECT_EQ(ids(device), (std::vector<int>{0, 0, 37, 0, 18}));
    EXPECT_STREQ(device[0].text, "Programming");
    EXPECT_EQ(ids(device[0].submenu), (std::vector<int>{20, 32, 0, 45, 0, 27}));
    DeviceWordBits::RadioPending::assign(s->Expanders[1].Devices[5].DeviceWord, 1);
    EXPECT_EQ(ids(ListMenuEntries(*s, 5 | staticAddr(1) << 6 | 1 << 16)[0].submenu),
              (std::vector<int>{20, 0, 45, 0, 27}));
    // The mirror of a global keyfob under another expander is only read or deleted.
    test::addDevice(*s, 1, 50, 4).DeviceOptions = kDeviceOptionGlobal;
    const auto mirror = ListMenuEntries(*s, 50 | staticAddr(1) << 6 | 1 << 16);
    ASSERT_EQ(mirror.size(), 1u);
    EXPECT_EQ(ids(mirror[0].submenu), (std::vector<int>{45, 0, 27}));
}

}  // namespace
}  // namespace vessari
