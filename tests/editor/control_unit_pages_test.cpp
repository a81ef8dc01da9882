// The output module, sounder, voice and light device pages' tables: record bytes and a person's changes ->
// stored bytes, and the bits the second (triggering) page owns stay as they were.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "editor/pages/device_kind_pages.h"
#include "editor/pages/output_pages.h"
#include "editor/pages/voice_light_pages.h"
#include "tests/editor/binder_checks.h"
#include "tests/editor/test_models.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

// R0, R1, R2, `DeviceOptions` and `DeviceBlockByte`.
using UnitBytes = std::array<std::uint8_t, 5>;

// One table case: the page and subtype to bind, the five bytes before loading, the control changes
// applied in order as (id, value) pairs, and the five bytes expected after storing.
struct UnitCase {
    const char* what;
    const PageSpec* page;
    // Used both as the device's subtype and as the page's form.
    int subtype;
    UnitBytes before;
    std::vector<std::pair<int, int>> changes;
    UnitBytes after;
};

// The CN, node 0, holds the device under test in slot 12.
constexpr int kUnitNode = 0;
constexpr int kUnitSlot = 12;

// Reads the record's bytes in UnitBytes order, so a case compares all five at once.
UnitBytes unitBytesOf(const ChildDeviceRecord& d) {
    return {d.RadioSettings[0], d.RadioSettings[1], d.RadioSettings[2], d.DeviceOptions, d.DeviceBlockByte};
}

// Builds a model with a static CN and a type-11 device of the case's subtype, then writes the
// case's before bytes. The page comes from the case rather than from the device's type, so the
// voice and light pages are bound to a type-11 record too.
std::unique_ptr<SystemModel> unitModel(const UnitCase& c) {
    auto m = test::emptyModel();
    test::addExpander(*m, kUnitNode, 0);
    ChildDeviceRecord& d = test::addDevice(*m, kUnitNode, kUnitSlot, 11, c.subtype);
    for (int k = 0; k < 3; ++k) d.RadioSettings[k] = c.before[static_cast<std::size_t>(k)];
    d.DeviceOptions = c.before[3];
    d.DeviceBlockByte = c.before[4];
    return m;
}

// For each case: load the page from the record, apply the changes as a person would, store, then
// compare the bytes.
void runUnitCases(const std::vector<UnitCase>& cases) {
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = unitModel(c);
        ChildDeviceRecord& d = m->Expanders[kUnitNode].Devices[kUnitSlot];
        // Saved before loading so that the check after storing proves the page leaves the device
        // word alone.
        const std::uint32_t word = d.DeviceWord;
        test::ScriptedMessages messages;
        PageBinder page(*c.page, {.model = m.get(),
                                  .node = kUnitNode,
                                  .item = kUnitSlot,
                                  .form = c.subtype,
                                  .messages = &messages});
        // Loading must come first: the changes act on controls filled from the record, and store
        // writes those controls back over the bytes.
        page.load();
        // userSet must accept every change; a rejected id or value fails with the id in the
        // message.
        for (const auto& [id, value] : c.changes) EXPECT_TRUE(page.userSet(id, value)) << id;
        page.store();
        EXPECT_EQ(unitBytesOf(d), c.after);
        EXPECT_EQ(d.DeviceWord, word);
    }
}

TEST(OutputPages, StoreTheirBits) {
    // From the first case: DeviceBlockByte 0x1B with group control 1030 set to 7 becomes 0xFB. The
    // group is held in bits 5-7 as 7 << 5 = 0xE0, while the low five bits, 0x1B, stay. Group 1
    // (value 0) turns 0xBB back into 0x1B. Pelmis-KVR's 1017 is stored inverted: 1 clears R0 bit 0
    // and 0 sets it. Storing with no changes can still rewrite bits, as YT-R2 subtype 5 clears R0
    // 0x80.
    runUnitCases({
        {"group 8 keeps the block index", &kYtRPage, 0, {0, 0, 0, 0, 0x1B}, {{1030, 7}}, {0, 0, 0, 0, 0xFB}},
        {"YT-R group 1", &kYtRPage, 0, {0, 0, 0, 0, 0xBB}, {{1030, 0}}, {0, 0, 0, 0, 0x1B}},
        {"YT-R unsupervised input keeps the prohibition",
         &kYtRPage,
         0,
         {0, 0x80, 0, 0, 0},
         {{1027, 1}},
         {0x40, 0x80, 0, 0, 0}},
        {"YT-R checks",
         &kYtRPage,
         0,
         {0, 0, 0, 0xFE, 0},
         {{1020, 1}, {1021, 1}, {1029, 1}, {1028, 1}, {1013, 1}},
         {0x83, 0x81, 0, 0xFE, 0}},
        {"YT-R2 output cleared",
         &kYtR2Page,
         0,
         {0x80, 0x03, 0x08, 0, 0},
         {{kYtR2ActivateId, 0}},
         {0x00, 0x02, 0x08, 0, 0}},
        {"YT-R2 stored without output", &kYtR2Page, 5, {0x80, 0x02, 0, 0, 0}, {}, {0x00, 0x02, 0, 0, 0}},
        {"YT-R2 output, 12 V, meander, line",
         &kYtR2Page,
         0,
         {0, 0, 0, 0, 0},
         {{kYtR2ActivateId, 1}, {1031, 1}, {1032, 1}, {kYtR2LineId, 1}, {1023, 3}},
         {0x80, 0x0F, 0x08, 0, 0}},
        {"Kobrel v.2 max pressure",
         &KobrelPage(3),
         3,
         {0, 0xE7, 0, 0, 0},
         {{kKobrelPressureId, 2}, {1023, 3}},
         {0, 0xF7, 0, 0, 0}},
        {"Kobrel pressure 3 survives",
         &KobrelPage(3),
         3,
         {0, 0x18, 0, 0, 0},
         {{1021, 1}},
         {0x40, 0x18, 0, 0, 0}},
        {"Kobrel-R keeps its hidden slider",
         &KobrelPage(1),
         1,
         {0, 0x08, 0, 0, 0},
         {{1023, 2}},
         {0, 0x0A, 0, 0, 0}},
        {"Pelmis-KVR max", &kPelmisKvrPage, 4, {0x01, 0, 0, 0, 0}, {{1017, 1}}, {0x00, 0, 0, 0, 0}},
        {"Pelmis-KVR min", &kPelmisKvrPage, 4, {0x00, 0, 0, 0, 0}, {{1017, 0}}, {0x01, 0, 0, 0, 0}},
        {"Pelmis-KVR table",
         &kPelmisKvrPage,
         4,
         {0, 0, 0, 0, 0},
         {{1020, 1}, {1021, 1}, {1027, 1}, {1024, 1}, {1025, 1}, {1031, 2}, {1023, 3}},
         {0x42, 0xCE, 0x08, 0, 0}},
    });
}

// Stores here are not plain copies of what was loaded. Calvine's 1021 ticked clears R0 0x40, and
// Morrit with no changes turns R1 0x01 into 0x81 and R2 0x03 into 0x01. Meanwhile a Vintor R1 of
// 0x07 is stored back as it was.
TEST(VoiceLightPages, StoreTheirBits) {
    runUnitCases({
        {"Calvine separation ticked", &kCalvinePage, 0, {0x40, 0, 0, 0, 0}, {{1021, 1}}, {0x00, 0, 0, 0, 0}},
        {"Calvine sliders and supplies",
         &kCalvinePage,
         1,
         {0, 0, 0x03, 0, 0},
         {{1017, 3}, {1024, 2}, {1023, 1}, {1019, 1}, {1025, 1}, {1026, 0}},
         {0x80, 0x93, 0x02, 0, 0}},
        {"Morrit without vibro stores intensity 1",
         &kMorritPage,
         3,
         {0x40, 0x01, 0x03, 0, 0},
         {},
         {0x40, 0x81, 0x01, 0, 0}},
        {"Morrit vibro intensity",
         &kMorritPage,
         3,
         {0x40, 0x01, 0x03, 0, 0},
         {{kMorritRedVibroId, 1}, {kMorritIntensityId, 3}},
         {0x40, 0x80, 0x03, 0, 0}},
        {"Morrit without link indication is once",
         &kMorritPage,
         3,
         {0, 0x00, 0, 0, 0},
         {},
         {0, 0x80, 0, 0, 0}},
        {"Morrit multiple with link indication",
         &kMorritPage,
         3,
         {0, 0x80, 0, 0, 0},
         {{kMorritNoLinkId, 1}, {kMorritOnceId, 1}, {1019, 1}, {1016, 0}, {1021, 1}},
         {0, 0x1E, 0x00, 0, 0}},
        {"Vintor on battery", &kVintorPage, 4, {0, 0x80, 0, 0, 0}, {}, {0, 0x00, 0, 0, 0}},
        {"Vintor very high",
         &kVintorPage,
         4,
         {0, 0x00, 0, 0, 0},
         {{kVintorBrightnessId, 0}},
         {0, 0x18, 0, 0, 0}},
        {"Vintor external, reserved, continuous",
         &kVintorPage,
         4,
         {0, 0x18, 0, 0, 0},
         {{kVintorSupplyId, 1}, {kVintorReserveId, 1}, {kVintorGlowId, 1}, {kVintorBrightnessId, 3}},
         {0, 0x85, 0, 0, 0}},
        {"Vintor glowing type 3 survives", &kVintorPage, 4, {0, 0x07, 0, 0, 0}, {}, {0, 0x07, 0, 0, 0}},
        {"Vintor battery clears the reserve",
         &kVintorPage,
         4,
         {0, 0x84, 0, 0, 0},
         {{kVintorSupplyId, 0}},
         {0, 0x00, 0, 0, 0}},
    });
}

TEST(ControlUnitPages, ShownStateOfTheirControls) {
    auto m = test::emptyModel();
    test::addExpander(*m, kUnitNode, 0);
    ChildDeviceRecord& d = test::addDevice(*m, kUnitNode, kUnitSlot, 11, 1);
    // R0 0x40 marks the input as not supervised, which disables YT-R's 1013 and YT-R2's 1027 and
    // 1031.
    d.RadioSettings[0] = 0x40;
    PageBinder ytr(kYtRPage, {.model = m.get(), .node = kUnitNode, .item = kUnitSlot});
    ytr.load();
    EXPECT_FALSE(ytr.isEnabled(1013));
    // These binders are never loaded, so 1017's visibility follows the page built for the subtype:
    // hidden on KobrelPage(1), shown on KobrelPage(3).
    EXPECT_FALSE(PageBinder(KobrelPage(1), {.model = m.get(), .item = kUnitSlot, .form = 1}).isVisible(1017));
    EXPECT_TRUE(PageBinder(KobrelPage(3), {.model = m.get(), .item = kUnitSlot, .form = 3}).isVisible(1017));
    EXPECT_EQ(KobrelPage(1).rows[5].items[3], std::string("manual choice"));

    PageBinder ytr2(kYtR2Page, {.model = m.get(), .node = kUnitNode, .item = kUnitSlot});
    ytr2.load();
    EXPECT_FALSE(ytr2.isEnabled(1031));
    EXPECT_FALSE(ytr2.isEnabled(1027));  // R0 bit 6: the input is not supervised

    d.RadioSettings[1] = 0x01;  // continuous glowing, battery
    PageBinder vintor(kVintorPage, {.model = m.get(), .node = kUnitNode, .item = kUnitSlot, .form = 4});
    vintor.load();
    // With continuous glowing on battery, the first life entry reads 6 h and the reserve control
    // is disabled.
    EXPECT_EQ(vintor.captionOf(*vintor.find(kVintorFirstLifeId)), "6 h");
    EXPECT_FALSE(vintor.isEnabled(kVintorReserveId));
    EXPECT_FALSE(VintorExternalSupply(vintor));
    // Changes update captions and enabled state at once, with no second load. After these two, the
    // fourth life entry reads 200 h and the reserve is enabled.
    vintor.userSet(kVintorGlowId, 0);
    vintor.userSet(kVintorSupplyId, 1);
    EXPECT_EQ(vintor.captionOf(*vintor.find(kVintorFirstLifeId + 3)), "200 h");
    EXPECT_TRUE(vintor.isEnabled(kVintorReserveId));
    EXPECT_TRUE(VintorExternalSupply(vintor));
}

// Maps a (type, subtype) pair to its page. 11/2 has no page and gets nullptr, and type 13's
// subtypes 0, 2, 5 and 7 share the Calvine page.
TEST(ControlUnitPages, ByKind) {
    const std::array<std::pair<std::array<int, 2>, const PageSpec*>, 13> kinds{{
        {{6, 0}, &kYtRPage},
        {{11, 0}, &kYtR2Page},
        {{11, 5}, &kYtR2Page},
        {{11, 1}, &KobrelPage(1)},
        {{11, 3}, &KobrelPage(3)},
        {{11, 4}, &kPelmisKvrPage},
        {{11, 2}, nullptr},
        {{13, 0}, &kCalvinePage},
        {{13, 2}, &kCalvinePage},
        {{13, 3}, &kMorritPage},
        {{13, 4}, &kVintorPage},
        {{13, 5}, &kCalvinePage},
        {{13, 7}, &kCalvinePage},
    }};
    // Comparing pointers also proves that KobrelPage returns the same object for the same subtype
    // on every call.
    for (const auto& [kind, page] : kinds)
        EXPECT_EQ(DeviceKindPage(kind[0], kind[1]), page) << kind[0] << "/" << kind[1];
    // The two Kobrel subtypes get separate page specs.
    EXPECT_NE(&KobrelPage(1), &KobrelPage(3));
}

// Byte offset of the device record at (node, slot) inside SystemModel, the same indexing the
// named-bit masks use.
std::size_t recordOffset(int node, int slot) {
    return offsetof(SystemModel, Expanders) + static_cast<std::size_t>(node) * sizeof(ExpanderRecord) +
           offsetof(ExpanderRecord, Devices) + static_cast<std::size_t>(slot) * sizeof(ChildDeviceRecord);
}

// Stores over random bytes change only the table's bits and the rules' own; none of them is a bit of the
// triggering page (options bits 1-7, R1 bit 5, R2 bits 0-2 and 4-5 of the output modules, R2 bits 2-5 of
// the type-13 devices, R1 bits 2-3 of the YT-R).
TEST(ControlUnitPages, StoreOnlyTheirBitsAndNoneOfTheSecondPage) {
    // secondPage holds, per byte, the bits the triggering page owns; none of them may appear among
    // the bits this page names.
    struct Page {
        const PageSpec* pageSpec;
        int subtype;
        std::array<std::uint8_t, 4> secondPage;  // R0, R1, R2, options
    };
    const Page pages[] = {
        {&kYtRPage, 0, {0, 0x2C, 0x37, 0xFE}},       {&kYtR2Page, 0, {0, 0x20, 0x37, 0xFE}},
        {&KobrelPage(1), 1, {0, 0x20, 0x37, 0xFE}},  {&KobrelPage(3), 3, {0, 0x20, 0x37, 0xFE}},
        {&kPelmisKvrPage, 4, {0, 0x20, 0x37, 0xFE}}, {&kCalvinePage, 0, {0, 0x20, 0x3C, 0xFE}},
        {&kMorritPage, 3, {0, 0x20, 0x3C, 0xFE}},    {&kVintorPage, 4, {0, 0x20, 0x3C, 0xFE}},
    };
    // A node and slot other than the table tests' ones, so the offsets depend on both.
    constexpr int node = 3;
    constexpr int slot = 20;
    const std::size_t record = recordOffset(node, slot);
    const std::size_t radio = record + offsetof(ChildDeviceRecord, RadioSettings);
    const std::size_t options = record + offsetof(ChildDeviceRecord, DeviceOptions);
    for (const Page& p : pages) {
        const PageContext context{.node = node, .item = slot, .form = p.subtype};
        // Three random fills per page, each checking that store changes only named bits.
        for (unsigned seed = 1; seed <= 3; ++seed)
            test::expectStoresOnlyNamedBits(*p.pageSpec, context, seed);
        auto m = test::emptyModel();
        PageContext at = context;
        at.model = m.get();
        // namedBits gives one mask per model byte, indexed by offset from the start of
        // SystemModel.
        const auto named = test::namedBits(*p.pageSpec, at);
        // R0, R1 and R2 lie one after another from RadioSettings; the options byte is checked
        // separately below.
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(named[radio + k] & p.secondPage[k], 0) << k;
        EXPECT_EQ(named[options] & p.secondPage[3], 0);
    }
}

}  // namespace
}  // namespace vessari
