// Event records: lines of a record, event texts, cell texts and the thermistor curve.
#include <gtest/gtest.h>

#include <cmath>

#include "monitor/event_records.h"
#include "monitor/event_texts.h"
#include "tests/editor/test_models.h"

namespace vessari {
namespace {

using test::addExpander;
using test::emptyModel;

// Partition (or relay, group) byte of each line.
std::vector<int> lineParameters(const LogEvent& record) {
    // EventLines returns one record per line, and byte 2 of each holds that line's partition,
    // relay or group.
    std::vector<int> out;
    for (const auto& line : EventLines(record)) out.push_back(line[2]);
    return out;
}

TEST(EventLines, RecordsSplitPerPartitionRelayOrGroup) {
    struct Case {
        LogEvent record;
        std::vector<int> parameters;
    };
    // Each set bit of byte 2 gives one line, numbered bit index plus one: 0x05 gives partitions 1
    // and 3. Byte 1's 0x40 bit adds 8, giving 9 and 11. Relays (0x60) count from 0, and code 0x62
    // with byte 2 equal to 0 gives no line.
    const Case cases[] = {
        {{0x10, 0x80, 0x05, 0, 0x00, 0, 0, 0}, {1, 3}},
        {{0x10, 0xC0, 0x05, 0, 0x00, 0, 0, 0}, {9, 11}},
        {{0x10, 0x80, 0x80, 0, 0x00, 0, 0, 0}, {8}},
        {{0x60, 0x02, 0x03, 0, 0x30, 0, 0, 0}, {}},      // expander 3 is not byte 1's 2: no line
        {{0x60, 0x03, 0x03, 0, 0x30, 0, 0, 0}, {0, 1}},  // relays R1, R2
        {{0x61, 0x00, 0x12, 0, 0x30, 0, 0, 0}, {1, 4}},
        {{0x62, 0x00, 0x00, 0, 0x00, 0, 0, 0}, {}},
        {{0x62, 0x00, 0x06, 0, 0x00, 0, 0, 0}, {2, 3}},
        {{0x00, 0x01, 0x00, 0, 0x00, 0, 0, 0}, {0}},
        {{0x84, 0x05, 0x57, 0, 0x20, 0, 0, 0}, {}},
        {{0x8F, 0x05, 0x57, 0, 0x20, 0, 0, 0}, {}},
        {{0x30, 0x05, 0x57, 0, 0x20, 0, 0, 0}, {0x57}},  // single-line codes keep byte 2
        {{0x46, 0x05, 0x3F, 0, 0x20, 0, 0, 0}, {0x3F}},
        {{0x05, 0x05, 0x21, 0, 0x20, 0, 0, 0}, {0x21}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lineParameters(c.record), c.parameters) << std::hex << int(c.record[0]);
    }
    // The split lines copy every other byte of the record, and only byte 2 is replaced: 0x05
    // becomes 0x03 in the second line.
    const auto lines = EventLines({0x10, 0x80, 0x05, 0x01, 0x20, 0x0B, 0x8A, 0x07});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], (LogEvent{0x10, 0x80, 0x03, 0x01, 0x20, 0x0B, 0x8A, 0x07}));
}

TEST(EventLines, ContaminationRecordStoresItsLevel) {
    auto monitor = std::make_unique<MonitorState>();
    ResetMonitorState(*monitor, 0);
    // Code 0x84 stores the level and the given time at [3][5] and touches only time slot 2. Code
    // 0x83 is refused and returns false.
    EXPECT_TRUE(StoreContamination({0x84, 0x25, 0x57, 0, 0x30, 0, 0, 0}, *monitor, 777));
    EXPECT_EQ(monitor->ContaminationLevel[3][5], 0x54);
    EXPECT_EQ(monitor->AnalogTimes[3][5][2], 777u);
    EXPECT_EQ(monitor->AnalogTimes[3][5][0], 0u);
    EXPECT_FALSE(StoreContamination({0x83, 0x25, 0x57, 0, 0x30, 0, 0, 0}, *monitor, 1));
}

TEST(EventTexts, CodesVariantsAndUnrecognized) {
    struct Case {
        bool dynamic;
        std::uint8_t type;
        std::uint8_t code;
        bool isNew;
        const char* text;
    };
    // isNew chooses between the event text and its restoration text, and the type byte chooses the
    // variant in parentheses. An unknown code prints its hex value with "new" or "restored".
    // Dynamic routing adds "/router" only to a new 0x41.
    const Case cases[] = {
        {false, 0x01, 0x10, true, "Security alarm"},
        {false, 0x01, 0x10, false, "Reset security alarm to its normal functioning"},
        {false, 0x43, 0x16, false, "Reestablish techn. alarm (by temperature mode)"},
        {false, 0x23, 0x16, true, "Technological alarm (water leakage)"},
        {false, 0x6D, 0x16, false, "Call signal reset"},
        {false, 0x83, 0x16, true, "Technological alarm (gas leakage)"},
        {false, 0x03, 0x16, true, "Technological alarm"},
        {false, 0x83, 0x14, true, "Elevated gas concentration"},
        {false, 0x83, 0x24, false, "Gas detector norm"},
        {false, 0x00, 0x18, true, "Unrecognized event (code 18,new)"},
        {false, 0x00, 0xAB, false, "Unrecognized event (code ab,restored)"},
        {true, 0x00, 0x41, true, "Expander programming/router"},
        {true, 0x00, 0x41, false, "Expander programming"},
        {false, 0x00, 0x41, true, "Expander programming"},
        {false, 0x00, 0x05, false, "Enter user key"},
        {false, 0x00, 0x45, false, "Child device removing "},
        {false, 0x00, 0x62, true, "Disactivation of output modules group "},
        {false, 0x00, 0x34, true, "Link break with ''Sorvel-512'' SL"},
    };
    // Texts are compared exactly, including the trailing spaces some of them keep.
    for (const auto& c : cases) EXPECT_EQ(EventText(c.dynamic, c.type, c.code, c.isNew), c.text);
}

TEST(EventCells, SecurityAlarmLine) {
    auto m = emptyModel();
    setFieldText(m->Comments[0][5], sizeof m->Comments[0][5], "Hall");
    // The detector cell is the address followed by the comment stored for expander 0 at that
    // address.
    const EventCells cells = EventLineCells({0x10, 0x85, 0x01, 0x01, 0x00, 0x0B, 0x8A, 0x07}, *m);
    EXPECT_EQ(cells.time, "02 Jan 14:10:07");
    EXPECT_EQ(cells.event, "Security alarm");
    EXPECT_EQ(cells.expander, "0");
    EXPECT_EQ(cells.partition, "1");
    EXPECT_EQ(cells.detector, "5 (Hall)");
    EXPECT_EQ(cells.type, "Tamrel-R");
}

struct CellCase {
    LogEvent line;
    const char* partition;
    const char* detector;
    const char* type;
};

TEST(EventCells, CellTextsByCode) {
    auto m = emptyModel();
    // Expander 0 is passed an extra argument of 1 that expander 2 is not; the expected type cells
    // such as "TMEF (NKV-TL)" follow from it.
    addExpander(*m, 0, 0, 1);
    addExpander(*m, 2, 0x100);  // branch 1 of the CN
    setFieldText(m->UserNames[0][2], sizeof m->UserNames[0][2], "Ann");
    setFieldText(m->Comments[0][3], sizeof m->Comments[0][3], "Door");
    // The same record bytes give different cell texts by code and by the top bit of byte 1, which
    // switches between the user form and the comment form. Byte 3 names the device type, and type
    // 9 with subtype 1 has no name, so that type cell is a single space.
    const CellCase cases[] = {
        {{0x00, 0x03, 0x00, 0x00, 0x00, 0, 0, 0}, "0", "User: 3 (Ann)", "TMEF (NKV-TL)"},
        {{0x00, 0x03, 0x01, 0x29, 0x00, 0, 0, 0}, "1", "User: 3 (Ann)", " "},  // type 9 subtype 1: no name
        {{0x01, 0x07, 0x01, 0x24, 0x00, 0, 0, 0}, "1", "Nolba-R: 7", "Nolba-R"},
        {{0x02, 0x07, 0x01, 0x04, 0x00, 0, 0, 0}, "1", "GYT: 7", "GYT"},
        {{0x02, 0x07, 0x01, 0x08, 0x00, 0, 0, 0}, "1", "User: 7", "KM-R"},
        {{0x00, 0x07, 0x01, 0x01, 0x00, 0, 0, 0}, "1", "", "Tamrel-R"},
        {{0x13, 0x83, 0x01, 0x00, 0x00, 0, 0, 0}, "1", "3 (Door)", "TMEF (NKV-TL)"},
        {{0x13, 0x03, 0x01, 0x00, 0x00, 0, 0, 0}, "1", "User:3 (Ann)", "TMEF (NKV-TL)"},
        {{0x05, 0x03, 0x3A, 0x01, 0x00, 0, 0, 0}, "Key:3, reg.comb.:10", "3 (Door)", "Tamrel-R"},
        {{0x15, 0x43, 0x20, 0x01, 0x00, 0, 0, 0}, "Temperature:32", "3 (Door)", "Tamrel-R"},
        {{0x15, 0x03, 0x20, 0x01, 0x00, 0, 0, 0}, "Smoke:32", "3 (Door)", "Tamrel-R"},
        {{0x17, 0x03, 0x20, 0x01, 0x00, 0, 0, 0}, "", "3 (Door)", "Tamrel-R"},
        {{0x17, 0x03, 0x08, 0x43, 0x00, 0, 0, 0}, "Temp.:8  (?°C)", "3 (Door)", "Fenmor-R"},
        {{0x30, 0x83, 0x00, 0x00, 0x00, 0, 0, 0}, " ", "3 (level)", "TMEF (NKV-TL)"},
        {{0x30, 0x03, 0x00, 0x00, 0x50, 0, 0, 0}, " ", " ", "Ostra (expander)"},
        {{0x35, 0x81, 0x00, 0x00, 0x00, 0, 0, 0}, " ", "Exp: 2", "TMEF (NKV-TL)"},
        {{0x35, 0x82, 0x00, 0x00, 0x00, 0, 0, 0}, " ", "Branch: 2", "TMEF (NKV-TL)"},
        {{0x41, 0x00, 0x02, 0x00, 0x00, 0, 0, 0}, " ", " ", "by using a PC (remote)"},
        {{0x41, 0x00, 0x00, 0x00, 0x00, 0, 0, 0}, " ", " ", "by using a PC"},
        {{0x44, 0x02, 0x07, 0x00, 0x00, 0, 0, 0}, " ", "7", "Using syst. dev. 2"},
        {{0x44, 0x09, 0x07, 0x00, 0x00, 0, 0, 0}, " ", "7", ""},
        {{0x46, 0x03, 0x25, 0x00, 0x00, 0, 0, 0}, "TM Key: 5", "3 (Door)", "TMEF (NKV-TL)"},
        {{0x61, 0x03, 0x04, 0x00, 0x00, 0, 0, 0}, "SA-relay", "3 (Door)", "TMEF (NKV-TL)"},
        {{0x62, 0x03, 0x02, 0x00, 0x00, 0, 0, 0}, "Group: 2", "User: 3 (Ann)", "TMEF (NKV-TL)"},
        {{0x63, 0x03, 0x07, 0x00, 0x00, 0, 0, 0}, "Message: 3", "3 (Door)", "TMEF (NKV-TL)"},
        {{0x70, 0x03, 0x07, 0x00, 0x00, 0, 0, 0}, " ", "  (Door)", "TMEF (NKV-TL)"},
        {{0x70, 0x03, 0x07, 0x01, 0x00, 0, 0, 0}, "7", "3 (Door)", "Tamrel-R"},
    };
    for (const auto& c : cases) {
        const EventCells cells = EventLineCells(c.line, *m);
        // The trace labels each failure with the code and byte 1 in hex, since all cases share one
        // test.
        SCOPED_TRACE(testing::Message() << std::hex << int(c.line[0]) << " " << int(c.line[1]));
        EXPECT_EQ(cells.partition, c.partition);
        EXPECT_EQ(cells.detector, c.detector);
        EXPECT_EQ(cells.type, c.type);
    }
}

TEST(EventCells, ExpanderProgrammedAndMonthNames) {
    auto m = emptyModel();
    // For code 0x41, the expander cell is taken from byte 2 rather than from byte 4.
    EXPECT_EQ(EventLineCells({0x41, 0, 0x07, 0, 0x20, 0, 0, 0}, *m).expander, "7");
    // The month follows byte 4: 0x2B gives "dec" in lower case, while 0x2C and 0x2F give "Jan" and
    // "Apr".
    EXPECT_EQ(EventLineCells({0x10, 0, 0x07, 0, 0x2B, 0, 0, 0}, *m).time.substr(3, 3), "dec");
    EXPECT_EQ(EventLineCells({0x10, 0, 0x07, 0, 0x2C, 0, 0, 0}, *m).time.substr(3, 3), "Jan");
    EXPECT_EQ(EventLineCells({0x10, 0, 0x07, 0, 0x2F, 0, 0, 0}, *m).time.substr(3, 3), "Apr");
}

TEST(EventCells, ChildExpanderInDynamicRoutingAndAtTheDeepestLevel) {
    auto m = emptyModel();
    test::setDynamic(*m, true);
    EXPECT_EQ(EventLineCells({0x35, 0x85, 0, 0, 0x00, 0, 0, 0}, *m).detector, "Exp: 5");
    // In dynamic routing, byte 1 values 0x85 and 0x93 are labelled "Exp" and "rout-r"
    // respectively.
    EXPECT_EQ(EventLineCells({0x35, 0x93, 0, 0, 0x00, 0, 0, 0}, *m).detector, "rout-r: 3");
    auto s = emptyModel();
    // An expander at depth 5, the deepest level, still labels child 0x82 as "Branch: 2".
    addExpander(*s, 4, 0x155);  // 1.1.1.1.1: depth 5
    EXPECT_EQ(EventLineCells({0x35, 0x82, 0, 0, 0x40, 0, 0, 0}, *s).detector, "Branch: 2");
}

TEST(Thermistor, CurveAndSinglePrecisionLine) {
    // ThermistorTemperature(128) must equal this closed form to within 1e-9, which works out to
    // about 41.84 °C.
    EXPECT_NEAR(ThermistorTemperature(128), 1024179.6 / (3435 + 298.16 * std::log(0.54)) - 273.16, 1e-9);
    EXPECT_NEAR(ThermistorTemperature(128), 41.84, 0.01);
    auto m = emptyModel();
    // The value is padded to three characters, so 9 is followed by two spaces, and a value of 128
    // is followed by its temperature to one decimal.
    EXPECT_EQ(EventLineCells({0x17, 0, 128, 0x43, 0, 0, 0, 0}, *m).partition, "Temp.:128(41.8°C)");
    EXPECT_EQ(EventLineCells({0x17, 0, 9, 0x43, 0, 0, 0, 0}, *m).partition.substr(0, 9), "Temp.:9  ");
}

}  // namespace
}  // namespace vessari
