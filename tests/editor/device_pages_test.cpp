// The detector, keypad and keyfob pages' tables: record bytes and a person's changes -> stored bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "editor/pages/detector_pages.h"
#include "editor/pages/device_kind_pages.h"
#include "editor/pages/fire_detector_pages.h"
#include "editor/pages/keypad_pages.h"
#include "editor/pages/zefr_pages.h"
#include "tests/editor/binder_checks.h"
#include "tests/editor/test_models.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

// R0, R1, R2 and `DeviceOptions`.
using DeviceBytes = std::array<std::uint8_t, 4>;

// One row of a store table. `what` labels the row in failure traces. The page is bound to device
// `slot` under expander `node`, with `subtype` as its form. `before` seeds the four bytes, each
// pair in `changes` is applied in order as a person's edit, and `after` is what the store must
// leave.
struct DeviceCase {
    const char* what;
    const PageSpec* page;
    int node;
    int slot;
    int subtype;
    DeviceBytes before;
    // Each pair is a control id and a value for userSet. The row fails if the page refuses either.
    std::vector<std::pair<int, int>> changes;
    DeviceBytes after;
};

// Packs the bytes in the order of `DeviceBytes`, so one EXPECT_EQ compares a whole row.
DeviceBytes deviceBytesOf(const ChildDeviceRecord& d) {
    return {d.RadioSettings[0], d.RadioSettings[1], d.RadioSettings[2], d.DeviceOptions};
}

// Builds a fresh model for each row, so no row sees bytes that another row stored. Expanders at
// nodes 0 and 2 let rows bind on either node.
std::unique_ptr<SystemModel> deviceModel(const DeviceCase& c) {
    auto m = test::emptyModel();
    test::addExpander(*m, 0, 0);
    // The rows "TUMX under TMEF keeps its type" and "KMD-R off the CN keeps global" bind here and
    // expect the options byte unchanged, where the same pages on node 0 rewrite it.
    test::addExpander(*m, 2, 0x200, 1);  // not of the TMEK family
    // Every row passes 1 as this argument; only the page and subtype vary from row to row.
    ChildDeviceRecord& d = test::addDevice(*m, c.node, c.slot, 1, c.subtype);
    d.RadioSettings[0] = c.before[0];
    d.RadioSettings[1] = c.before[1];
    d.RadioSettings[2] = c.before[2];
    d.DeviceOptions = c.before[3];
    return m;
}

// Loads the page, applies the edits and stores. It then checks the four bytes and also that
// DeviceWord is as it was, so a page that also wrote the word would fail every row.
void runDeviceCases(const std::vector<DeviceCase>& cases) {
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = deviceModel(c);
        // Read before load, so the last check covers load, userSet and store together.
        const std::uint32_t word = m->Expanders[c.node].Devices[c.slot].DeviceWord;
        test::ScriptedMessages messages;
        PageBinder page(
            *c.page,
            {.model = m.get(), .node = c.node, .item = c.slot, .form = c.subtype, .messages = &messages});
        // Edits start from the state that load shows for `before`. A row with no changes therefore
        // checks only what store rewrites on its own.
        page.load();
        for (const auto& [id, value] : c.changes) EXPECT_TRUE(page.userSet(id, value)) << id;
        page.store();
        EXPECT_EQ(deviceBytesOf(m->Expanders[c.node].Devices[c.slot]), c.after);
        EXPECT_EQ(m->Expanders[c.node].Devices[c.slot].DeviceWord, word);
    }
}

// Rows with no changes show store rules at work: Tamrel subtype 0 clears bit 1 of R1 (0xF2 to
// 0xF0), and Fenmor at slot 40 turns R0 0x40 into 0x80, dropping bit 6. Husta clears bit 7 of R0
// (0xFF to 0x7F) and Fenmor sets it (0x00 to 0xC0). From options 0xFB, TUMX changes only the low
// three bits: setting 1031 to 0 gives 0xF8 and to 2 gives 0xFC, so 0xF8 stays.
TEST(DetectorPages, StoreTheirBits) {
    runDeviceCases({
        {"Tamrel-ZR range item 0", &TamrelPage(3), 0, 5, 3, {0x00, 0x00, 0, 0}, {{1027, 0}}, {0x40, 0, 0, 0}},
        {"Tamrel-ZR control SL",
         &TamrelPage(3),
         0,
         5,
         3,
         {0x80, 0xF0, 0, 0},
         {{1016, 1}},
         {0x80, 0xF2, 0, 0}},
        {"Tamrel-R clears control SL", &TamrelPage(0), 0, 5, 0, {0xC3, 0xF2, 0, 0}, {}, {0xC3, 0xF0, 0, 0}},
        {"Tamrel-R reduced, no LEDs",
         &TamrelPage(1),
         0,
         5,
         1,
         {0x03, 0, 0, 0},
         {{1027, 2}, {1013, 0}, {1020, 0}},
         {0x80, 0, 0, 0}},
        {"Lisvar tamper checked", &kLisvarPage, 0, 7, 0, {0, 0, 0x21, 0}, {{1017, 1}}, {0, 0, 0x01, 0}},
        {"Lisvar sensitivity and glass",
         &kLisvarPage,
         0,
         7,
         0,
         {0, 0, 0, 0},
         {{1027, 3}, {1013, 1}, {1017, 0}},
         {0xC0, 0x01, 0x20, 0}},
        {"TUMX secure", &kTumxPage, 0, 9, 0, {0, 0, 0, 0xFB}, {{1031, 0}}, {0, 0, 0, 0xF8}},
        {"TUMX panic", &kTumxPage, 0, 9, 0, {0, 0, 0, 0xFB}, {{1031, 2}}, {0, 0, 0, 0xFC}},
        {"TUMX fire acknowledged",
         &kTumxPage,
         0,
         9,
         0,
         {0, 0, 0, 0x00},
         {{1031, 1}, {1025, 1}},
         {0, 0, 0, 0x03}},
        {"TUMX under TMEF keeps its type", &kTumxPage, 2, 9, 0, {0, 0, 0, 0x05}, {}, {0, 0, 0, 0x05}},
        {"TUMX checks",
         &kTumxPage,
         0,
         9,
         0,
         {0, 0, 0, 0},
         {{1026, 1}, {1027, 1}, {1029, 1}, {1028, 1}, {1030, 1}},
         {0xC0, 0x07, 0, 0}},
        {"KLAV", &kTumxPage, 0, 9, kKlavSubtype, {0, 0, 0, 0x01}, {{1028, 1}}, {0, 0x02, 0, 0x01}},
        {"Husta clears bit 7",
         &kHustaPage,
         0,
         4,
         1,
         {0xFF, 0, 0, 0},
         {{1016, 3}, {1017, 1}},
         {0x7F, 0, 0x30, 0x04}},
        {"Fenmor sets bit 7", &kFenmorPage, 0, 4, 2, {0x00, 0, 0, 0}, {{1031, 1}}, {0xC0, 0, 0, 0}},
        {"Fenmor at address 40", &kFenmorPage, 0, 40, 2, {0x40, 0, 0, 0}, {}, {0x80, 0, 0, 0}},
        {"Fenmor lower 30 lifts upper 27 to 35",
         &kFenmorPage,
         0,
         4,
         2,
         {0x80, 0x90, 0x07, 0},
         {{1019, 1}},
         {0x80, 0xB0, 0x0E, 0}},
    });
}

// Checks shown state rather than stored bytes, using one device at slot 40 under the node 2
// expander.
TEST(DetectorPages, ShownStateOfTheirControls) {
    auto m = test::emptyModel();
    test::addExpander(*m, 2, 0x200, 1);
    test::addDevice(*m, 2, 40, 3, 2);
    PageBinder tamrel(TamrelPage(3), {.model = m.get(), .node = 2, .item = 40, .form = 3});
    tamrel.load();
    EXPECT_EQ(tamrel.value(1027), PageBinder::kNoValue);  // bits 6-7 = 0 show no range
    EXPECT_EQ(TamrelPage(0).rows.size(), 4u);             // no "Control SL" on other subtypes

    PageBinder fenmor(kFenmorPage, {.model = m.get(), .node = 2, .item = 40, .form = 2});
    fenmor.load();
    // At slot 40 the analog control is disabled. This matches the store row where Fenmor at
    // address 40 loses bit 6 of R0.
    EXPECT_FALSE(fenmor.isEnabled(kFenmorAnalogId));

    PageBinder tumx(kTumxPage, {.model = m.get(), .node = 2, .item = 40, .form = 0});
    tumx.load();
    // Under the node 2 expander, loop type and acknowledge load disabled. This fits the node 2
    // store row, where the options byte is kept as loaded.
    EXPECT_FALSE(tumx.isEnabled(kTumxLoopTypeId));
    EXPECT_FALSE(tumx.isEnabled(kTumxAcknowledgeId));
    // The Zokt and Klav binders are never loaded: their rows' visibility and captions are read
    // from the form alone. One page thereby shows different rows and captions for each subtype.
    PageBinder zokt(kTumxPage, {.model = m.get(), .node = 2, .item = 40, .form = kZoktSubtype});
    EXPECT_FALSE(zokt.isVisible(1026));
    EXPECT_FALSE(zokt.isVisible(kTumxLoopTypeId));
    EXPECT_EQ(zokt.captionOf(*zokt.find(1028)), "Do not supervise wall tamper detector");
    PageBinder klav(kTumxPage, {.model = m.get(), .node = 2, .item = 40, .form = kKlavSubtype});
    EXPECT_TRUE(klav.isVisible(1026));
    EXPECT_EQ(klav.captionOf(*klav.find(1026)), "Do not supervise alarm");
    EXPECT_EQ(klav.captionOf(*klav.find(1140)), "Options");
}

TEST(DetectorPages, FenmorThresholdCoupling) {
    // Maps a threshold value back to its item index by a linear search over all items, and gives
    // -1 when no item has that value.
    auto upperAt = [](int value) {
        for (int i = 0; i < kThresholdItems; ++i)
            if (FenmorUpperValue(i) == value) return i;
        return -1;
    };
    auto lowerAt = [](int value) {
        for (int i = 0; i < kThresholdItems; ++i)
            if (FenmorLowerValue(i) == value) return i;
        return -1;
    };
    // One coupling call. `upperChanged` says which value the person moved; the other value is the
    // one the call may adjust.
    struct Coupling {
        int upper, lower;
        bool upperChanged;
        int upperAfter, lowerAfter;
    };
    // Traced through the rows: moving upper to 21 under lower 27 pushes lower down to 15, and
    // moving lower to 30 over upper 27 lifts upper to 35. With upper moved, 0/0 drops lower to -5
    // and -10/-10 drops it to -15. A 255 on either side, or an already ordered pair such as 40/35,
    // is left as it is.
    const Coupling cases[] = {
        {21, 27, true, 21, 15},    {27, 30, false, 35, 30}, {255, 27, true, 255, 27},
        {21, 255, false, 21, 255}, {0, 0, true, 0, -5},     {-10, -10, true, -10, -15},
        {40, 35, false, 40, 35},
    };
    for (const Coupling& c : cases) {
        const auto [upper, lower] =
            CoupleFenmorThresholds(upperAt(c.upper), lowerAt(c.lower), c.upperChanged);
        EXPECT_EQ(FenmorUpperValue(upper), c.upperAfter) << c.upper << " " << c.lower;
        EXPECT_EQ(FenmorLowerValue(lower), c.lowerAfter) << c.upper << " " << c.lower;
    }
}

// Without changes, Pelmis keeps R1 0x3F and Pelmis-KR keeps R2 0x07 as loaded. At slot 33, R0 goes
// from 0x43 to 0x03, while the slot 32 analog row stores 0x41, so bit 6 survives at 32 but not at
// 33. MQ-R with two controls cleared turns 0xFF, 0xFF into 0xFE, 0xFB, one bit in each byte.
TEST(FireDetectorPages, StoreTheirBits) {
    runDeviceCases({
        {"Pelmis low", &kPelmisPage, 0, 6, 0, {0, 0xFF, 0, 0}, {{1030, 2}}, {0, 0xEA, 0, 0}},
        {"Pelmis sensitivity 3 survives", &kPelmisPage, 0, 6, 0, {0, 0x3F, 0, 0}, {}, {0, 0x3F, 0, 0}},
        {"Pelmis thermal off", &kPelmisPage, 0, 6, 0, {0, 0, 0xFC, 0}, {{1025, 0}}, {0, 0, 0xF8, 0}},
        {"Pelmis thermal on, max-diff",
         &kPelmisPage,
         0,
         6,
         1,
         {0, 0, 0, 0},
         {{1025, 1}, {1027, 2}, {1026, 1}},
         {0, 0, 0x07, 0}},
        {"Pelmis-KR keeps its hidden channels", &kPelmisPage, 0, 6, 2, {0, 0, 0x07, 0}, {}, {0, 0, 0x07, 0}},
        {"Pelmis at address 33", &kPelmisPage, 0, 33, 0, {0x43, 0, 0, 0}, {}, {0x03, 0, 0, 0}},
        {"Pelmis analog", &kPelmisPage, 0, 32, 3, {0, 0, 0, 0}, {{1016, 1}, {1013, 1}}, {0x41, 0, 0, 0}},
        {"ZELTON",
         &kZeltonPage,
         0,
         6,
         4,
         {0, 0, 0, 0},
         {{1025, 1}, {1030, 3}, {1007, 1}, {1009, 1}, {1021, 1}},
         {0x80, 0x0F, 0x20, 0}},
        {"Drevik",
         &kDrevikPage,
         0,
         6,
         5,
         {0, 0, 0, 0},
         {{1013, 1}, {1023, 1}, {1030, 2}, {1031, 1}},
         {0x42, 0x42, 0, 0}},
        {"MQ-R", &kMqPage, 0, 6, 0, {0xFF, 0xFF, 0, 0}, {{1013, 0}, {1016, 0}}, {0xFE, 0xFB, 0, 0}},
    });
}

TEST(FireDetectorPages, PelmisTamperQuestionAndEnabling) {
    auto m = test::emptyModel();
    // R2 starts at zero, so bit 0x20, checked after the store below, begins clear.
    test::addDevice(*m, 0, 40, 2, 0).RadioSettings[2] = 0x00;
    test::ScriptedMessages messages;
    PageBinder page(kPelmisPage, {.model = m.get(), .node = 0, .item = 40, .messages = &messages});
    page.load();
    EXPECT_FALSE(page.isEnabled(kPelmisTypeId));  // thermal channel not processed
    EXPECT_FALSE(page.isEnabled(kPelmisAnalogId));
    // The scripted answer is set before userSet runs. Declining makes userSet return false, and
    // the store then leaves bit 0x20 of R2 clear.
    messages.answer(MsgAnswer::No);
    EXPECT_FALSE(page.userSet(kPelmisTamperId, 1));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Confirmation request.");
    page.store();
    EXPECT_EQ(m->Expanders[0].Devices[40].RadioSettings[2] & 0x20, 0);
    // After Yes the set goes through. The message count reaches two only through this
    // confirmation, since clearing shows none.
    messages.answer(MsgAnswer::Yes);
    EXPECT_TRUE(page.userSet(kPelmisTamperId, 1));
    EXPECT_TRUE(page.userSet(kPelmisTamperId, 0));  // clearing asks nothing
    EXPECT_EQ(messages.shown().size(), 2u);
    // Enabling follows the thermal control at once, with no store or reload in between.
    page.userSet(kPelmisThermalId, 1);
    EXPECT_TRUE(page.isEnabled(kPelmisTypeId));
    // Read without load, the KR form hides the type control and renames the analog one.
    PageBinder kr(kPelmisPage, {.model = m.get(), .node = 0, .item = 40, .form = kPelmisKrSubtype});
    EXPECT_FALSE(kr.isVisible(kPelmisTypeId));
    EXPECT_EQ(kr.captionOf(*kr.find(kPelmisAnalogId)), "Send smoke analogous value");
}

// Options 0xF9 with four indication checks set stores 0x81, while on node 2 options 0x02 survive a
// store with no changes. GYT rewrites R0's bits 0xC1, so 0xFF with blocking cleared becomes 0xBE.
// The Nolba subtype leaves R0 as loaded but still writes R1 (0x02 to 0x00).
TEST(KeypadPages, StoreTheirBits) {
    runDeviceCases({
        {"KMD-R all events indicated",
         &kKmdPage,
         0,
         3,
         0,
         {0, 0, 0, 0xF9},
         {{1020, 1}, {1021, 1}, {1023, 1}, {1024, 1}},
         {0, 0, 0, 0x81}},
        {"KMD-R global, 9 to 16", &kKmdPage, 0, 3, 0, {0, 0, 0, 0}, {{1037, 1}, {1039, 1}}, {0, 0, 0, 0x06}},
        {"KMD-R sound, backlight, time limit",
         &kKmdPage,
         0,
         3,
         0,
         {0xFF, 0xF4, 0, 0},
         {{1025, 1}, {1017, 1}, {1026, 1}, {1013, 1}},
         {0xFE, 0xFC, 0, 0}},
        {"KMD-R off the CN keeps global", &kKmdPage, 2, 3, 0, {0, 0, 0, 0x02}, {}, {0, 0, 0, 0x02}},
        {"GYT without blocking", &kGytPage, 0, 3, 0, {0xFF, 0, 0, 0}, {{1013, 0}}, {0xBE, 0, 0, 0}},
        {"GYT blocking, star kept",
         &kGytPage,
         0,
         3,
         0,
         {0x80, 0, 0, 0},
         {{1013, 1}, {1020, 1}},
         {0x40, 0, 0, 0}},
        {"GYT automatic blocking, consequent",
         &kGytPage,
         0,
         3,
         0,
         {0x40, 0, 0, 0},
         {{1016, 1}, {1007, 1}},
         {0x43, 0, 0, 0}},
        {"GYT battery and sound",
         &kGytPage,
         0,
         3,
         0,
         {0x80, 0x00, 0, 0},
         {{1054, 1}, {1025, 0}},
         {0x80, 0x03, 0, 0}},
        {"Nolba-R leaves byte 0",
         &kGytPage,
         0,
         3,
         kNolbaSubtype,
         {0x00, 0x02, 0, 0},
         {{1025, 1}},
         {0x00, 0x00, 0, 0}},
    });
}

TEST(KeypadPages, EnablingAndHiding) {
    auto m = test::emptyModel();
    test::addDevice(*m, 2, 3, 9);
    PageBinder kmd(kKmdPage, {.model = m.get(), .node = 2, .item = 3});
    kmd.load();
    // At slot 3 under node 2, the KMD indication control loads disabled.
    EXPECT_FALSE(kmd.isEnabled(kKmdIndicationId));
    PageBinder gyt(kGytPage, {.model = m.get(), .node = 2, .item = 3});
    gyt.load();
    EXPECT_FALSE(gyt.isEnabled(kGytCombinationId));
    // userSet updates enabling immediately: setting blocking enables both the combination and
    // keep-star controls.
    gyt.userSet(kGytBlockingId, 1);
    EXPECT_TRUE(gyt.isEnabled(kGytCombinationId));
    EXPECT_TRUE(gyt.isEnabled(kGytKeepStarId));
    PageBinder nolba(kGytPage, {.model = m.get(), .node = 2, .item = 3, .form = kNolbaSubtype});
    // Read without load, the Nolba form hides all six of these controls.
    for (int id : {1136, 1013, 1020, 1016, 1055, 1007}) EXPECT_FALSE(nolba.isVisible(id)) << id;
}

// Checks each type/subtype pair for its page and its stroke device; nullptr and an empty optional
// mean none. Pages are shared: TUMX serves subtypes 0, 3 and 4 of type 3, Pelmis serves 2/0 and
// 2/3, and the ZefR common page serves 14/0 and 14/3. Only the rows 4/0, 4/1 and 9/2 have a stroke
// device.
TEST(DevicePages, ChosenByTypeAndSubtype) {
    struct Kind {
        int type, subtype;
        const PageSpec* page;
        std::optional<StrokeDevice> strokes;
    };
    const Kind kinds[] = {
        {1, 0, &TamrelPage(0), {}},
        {1, 3, &TamrelPage(3), {}},
        {2, 0, &kPelmisPage, {}},
        {2, 3, &kPelmisPage, {}},
        {2, 4, &kZeltonPage, {}},
        {2, 5, &kDrevikPage, {}},
        {2, 6, nullptr, {}},
        {3, 0, &kTumxPage, {}},
        {3, 1, &kHustaPage, {}},
        {3, 2, &kFenmorPage, {}},
        {3, 3, &kTumxPage, {}},
        {3, 4, &kTumxPage, {}},
        {3, 5, nullptr, {}},
        {4, 0, &kGytPage, StrokeDevice::Gyt},
        {4, 1, &kGytPage, StrokeDevice::NolbaR},
        {5, 1, &kMqPage, {}},
        {12, 0, nullptr, {}},
        {7, 0, &kLisvarPage, {}},
        {9, 2, &kKmdPage, StrokeDevice::KmdR},
        {14, 0, &kZefRCommonPage, {}},
        {14, 3, &kZefRCommonPage, {}},
        {15, 0, nullptr, {}},
    };
    for (const Kind& k : kinds) {
        EXPECT_EQ(DeviceKindPage(k.type, k.subtype), k.page) << k.type << "/" << k.subtype;
        EXPECT_EQ(DeviceStrokePage(k.type, k.subtype), k.strokes) << k.type << "/" << k.subtype;
    }
}

// The sheet names a kind's page after its dialog, so tests and people find it by that id.
TEST(DevicePages, NamedAfterTheirDialog) {
    // Several kinds share a dialog, as 11/0 and 11/5 share 232 and 11/1 and 11/3 share 197. 12/0,
    // which has no page in the table above, maps to 0.
    const std::array<int, 3> cases[] = {
        {1, 0, 147},  {2, 0, 152},  {2, 4, 258},  {2, 5, 263},  {3, 0, 151},  {3, 1, 249},
        {3, 2, 250},  {4, 0, 148},  {5, 1, 185},  {6, 0, 186},  {7, 0, 193},  {9, 2, 196},
        {11, 0, 232}, {11, 5, 232}, {11, 1, 197}, {11, 3, 197}, {11, 4, 264}, {13, 0, 230},
        {13, 3, 261}, {13, 4, 262}, {14, 2, 241}, {12, 0, 0},
    };
    for (const auto& [type, subtype, dialog] : cases)
        EXPECT_EQ(DeviceKindDialog(type, subtype), dialog) << type << "/" << subtype;
}

// Byte offset of a device's RadioSettings inside SystemModel. It steps through the expander array,
// then the device array, then the field, so the masks below can address the model as raw bytes.
std::size_t radioOffset(int node, int slot) {
    return offsetof(SystemModel, Expanders) + static_cast<std::size_t>(node) * sizeof(ExpanderRecord) +
           offsetof(ExpanderRecord, Devices) + static_cast<std::size_t>(slot) * sizeof(ChildDeviceRecord) +
           offsetof(ChildDeviceRecord, RadioSettings);
}

// Each page is stored from three seeded starting states. The mask adds the bits a page's store
// rule writes on its own, beyond those its controls name, and an empty `ruleBits` allows only
// control-named bits.
TEST(DevicePages, StoreOnlyTheirBits) {
    struct Page {
        const PageSpec* pageSpec;
        int subtype;
        std::array<std::uint8_t, 4> ruleBits;  // R0, R1, R2, options the store rule writes
    };
    const Page pages[] = {
        {&TamrelPage(0), 0, {0, 0x02, 0, 0}},
        {&TamrelPage(3), 3, {}},
        {&kLisvarPage, 0, {}},
        {&kTumxPage, 0, {0, 0, 0, 0x07}},
        {&kHustaPage, 1, {0x80, 0, 0, 0}},
        {&kFenmorPage, 2, {0x80, 0, 0, 0}},
        {&kPelmisPage, 0, {0, 0x3C, 0x06, 0}},
        {&kZeltonPage, 4, {}},
        {&kDrevikPage, 5, {}},
        {&kMqPage, 0, {}},
        {&kKmdPage, 0, {}},
        {&kGytPage, 0, {0xC1, 0, 0, 0}},
    };
    constexpr int node = 3;
    constexpr int slot = 20;
    for (const Page& p : pages) {
        const std::size_t radio = radioOffset(node, slot);
        // Steps back from RadioSettings to the start of the same device, then forward to
        // DeviceOptions.
        const std::size_t options =
            radio - offsetof(ChildDeviceRecord, RadioSettings) + offsetof(ChildDeviceRecord, DeviceOptions);
        for (unsigned seed = 1; seed <= 3; ++seed) {
            test::expectStoresOnlyNamedBits(*p.pageSpec, {.node = node, .item = slot, .form = p.subtype},
                                            seed, [&](std::vector<std::uint8_t>& mask) {
                                                // R0 to R2 sit at radio+0, +1 and +2; the fourth
                                                // rule byte goes to the options offset.
                                                for (std::size_t k = 0; k < 3; ++k)
                                                    mask[radio + k] |= p.ruleBits[k];
                                                mask[options] |= p.ruleBits[3];
                                            });
        }
    }
}

}  // namespace
}  // namespace vessari
