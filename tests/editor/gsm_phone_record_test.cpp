// GSM telephone records: exact bytes of the default and of written records, the event list and the actions.
#include "editor/gsm_phone_record.h"

#include <gtest/gtest.h>

#include "tests/editor/test_models.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vessari {
namespace {

// Layout as the tests below bear out: bytes 0-1 partitions high byte first (0x0001), bytes 2-3
// events low byte first (0x8FF0), byte 4 the dialog's flags, bytes 5-8 the supervision control and
// bytes 9-15 the packed number, empty here.
const GsmPhoneRecord kDefault = {0x00, 0x01, 0xF0, 0x8F, 0x26, 0x01, 0x05, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0};

TEST(GsmPhoneRecord, DefaultRecordReadsAsDescribed) {
    EXPECT_EQ(DefaultGsmPhoneRecord(), kDefault);
    // With an empty number the record is not in use, whatever its other bytes hold.
    EXPECT_FALSE(IsGsmPhoneInUse(kDefault));

    const GsmPhoneFields f = OpenGsmPhone(kDefault);
    EXPECT_EQ(f.number, "");
    EXPECT_EQ(f.partitions, 0x0001);
    // Security and fire alarms, fire warnings, tampers, panics, duresses, both faults, technological alarms.
    EXPECT_EQ(f.events, 0x8FF0);
    EXPECT_FALSE(f.retransmit);
    EXPECT_TRUE(f.duplicate);
    EXPECT_EQ(f.mode, 1);
    EXPECT_EQ(f.textSignals, GsmTextSignals::CallWithoutAnswer);
    EXPECT_TRUE(f.terminalActivation);
    EXPECT_TRUE(f.noLink);

    const GsmPhoneControl c = OpenGsmPhoneControl(kDefault);
    EXPECT_EQ(
        c, (GsmPhoneControl{.action = 1, .expander = 0, .commands = 0x05, .local = false, .selection = 0}));
}

TEST(GsmPhoneRecord, DialogWritesByteFourAndTheNumberAndKeepsTheAction) {
    GsmPhoneRecord r = kDefault;
    // Bytes 5-8 get values that must come out unchanged: WriteGsmPhone writes bytes 0-4 and the
    // number only.
    r[5] = 0x3B;
    r[6] = 0x81;
    r[7] = 0x12;
    r[8] = 0x34;
    GsmPhoneFields f = OpenGsmPhone(r);
    f.number = "8-029-123";
    f.retransmit = true;
    f.duplicate = false;
    f.mode = 2;
    f.textSignals = GsmTextSignals::Sms;
    f.terminalActivation = false;
    f.noLink = false;
    // 0x8002 is written high byte first (0x80, 0x02) and the events 0x0003 low byte first (0x03,
    // 0x00).
    f.partitions = 0x8002;
    f.events = 0x0003;
    WriteGsmPhone(r, f);

    // "8-029-123" loses its dashes and packs low nibble first with 0 as 0xA: (8,0) 0xA8, (2,9)
    // 0x92, (1,2) 0x21, (3) 0x03; bits 4-5 of byte 4 read 11 for Sms in 0xF9, as they read 10 for
    // CallWithoutAnswer in the default 0x26.
    const GsmPhoneRecord expected = {0x80, 0x02, 0x03, 0x00, 0xF9, 0x3B, 0x81, 0x12,
                                     0x34, 0xA8, 0x92, 0x21, 0x03, 0x00, 0x00, 0x00};
    EXPECT_EQ(r, expected);
    EXPECT_TRUE(IsGsmPhoneInUse(r));
    // Reading back gives the number without dashes, so the comparison uses that form.
    f.number = "8029123";
    EXPECT_EQ(OpenGsmPhone(r), f);
}

TEST(GsmPhoneRecord, ANumberWithoutDialCharactersCountsAsEmpty) {
    // Dashes, spaces and letters alone make no number; a digit beside a letter, a lone '+' or 't'
    // does.
    for (const char* text : {"", "abc", "---", "  "}) EXPECT_FALSE(HasGsmPhoneNumber(text)) << text;
    for (const char* text : {"1", "a1", "+", "t"}) EXPECT_TRUE(HasGsmPhoneNumber(text)) << text;
}

TEST(GsmPhoneRecord, TextSignalsReadFromBitsFourAndFive) {
    const std::vector<std::pair<std::uint8_t, GsmTextSignals>> cases = {
        {0x00, GsmTextSignals::DoNotSend},
        {0x10, GsmTextSignals::DoNotSend},
        {0x20, GsmTextSignals::CallWithoutAnswer},
        {0x30, GsmTextSignals::Sms},
    };
    // Bit 4 alone selects nothing: 0x10 reads like 0x00.
    for (const auto& [byte4, expected] : cases) {
        GsmPhoneRecord r = kDefault;
        r[4] = byte4;
        EXPECT_EQ(OpenGsmPhone(r).textSignals, expected) << int{byte4};
    }
}

TEST(GsmPhoneRecord, RemovalRestoresTheDefaultAndKeepsTheName) {
    // The eight records start at byte 64 of data, 16 bytes each, so telephone 3 (index 2) is bytes
    // 96-111; extra holds the 16-byte name entries.
    std::vector<std::uint8_t> data(192, 0);
    std::vector<std::uint8_t> extra(512, 0);
    GsmPhoneRecords records = ReadGsmPhoneRecords(data);
    for (int i = 0; i < kGsmPhoneCount; ++i) {
        GsmPhoneFields f = OpenGsmPhone(records[i]);
        f.number = std::to_string(100 + i);
        WriteGsmPhone(records[i], f);
    }
    // Every record got a number, so all 8 are in use and there is no free one (-1).
    EXPECT_EQ(GsmPhonesInUse(records), 8);
    EXPECT_EQ(FirstFreeGsmPhone(records), -1);
    SetGsmPhoneName(extra, 2, "Guard");

    // Removal resets the record only; the freed index becomes the first free one.
    RemoveGsmPhone(records, 2);
    EXPECT_EQ(FirstFreeGsmPhone(records), 2);
    WriteGsmPhoneRecords(data, records);
    const std::vector<std::uint8_t> third(data.begin() + 96, data.begin() + 112);
    EXPECT_EQ(third, std::vector<std::uint8_t>(kDefault.begin(), kDefault.end()));
    // Telephone 1's "100" packs (1,0) as 0xA1 at byte 9 of its record.
    EXPECT_EQ(data[64 + 9], 0xA1);  // telephone 1 ("100") untouched
    EXPECT_EQ(GsmPhoneName(extra, 2), "Guard");

    // Removing all leaves every record equal to kDefault.
    RemoveAllGsmPhones(records);
    EXPECT_EQ(GsmPhonesInUse(records), 0);
    EXPECT_EQ(records[7], kDefault);
}

TEST(GsmPhoneRecord, NameEntryIsClearedAndTakesFifteenCharacters) {
    // The 0x55 filler shows which bytes a write touches.
    std::vector<std::uint8_t> extra(512, 0x55);
    SetGsmPhoneName(extra, 1, "A name far longer than fifteen");
    // Names are cut at 15 characters, and the entry's last byte (extra[31] for entry 1) is zero.
    EXPECT_EQ(GsmPhoneName(extra, 1), "A name far long");
    EXPECT_EQ(extra[31], 0x00);
    // A shorter name clears the rest of its 16-byte entry, so no tail of the longer one stays.
    SetGsmPhoneName(extra, 1, "Ann");
    EXPECT_EQ(std::vector<std::uint8_t>(extra.begin() + 16, extra.begin() + 32),
              (std::vector<std::uint8_t>{'A', 'n', 'n', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(extra[15], 0x55);  // neighbours untouched
    EXPECT_EQ(extra[32], 0x55);
    // An entry without a terminating zero still reads at most fifteen characters.
    EXPECT_EQ(GsmPhoneName(extra, 0), std::string(15, '\x55'));
}

TEST(GsmPhoneRecord, EventListRowsAndClicks) {
    // Each row maps to an event bit; the separator rows 4, 12 and 15 carry none, and toggling them
    // returns the mask unchanged.
    const auto rows = GsmEventRows();
    ASSERT_EQ(rows.size(), 19u);
    EXPECT_STREQ(rows[0].text, "arm/disarm");
    EXPECT_STREQ(rows[8].text, "Technological alarms");
    EXPECT_EQ(rows[8].bit, 15);
    EXPECT_STREQ(rows[18].text, "The remainder");
    EXPECT_EQ(rows[18].bit, 14);
    for (int separator : {4, 12, 15}) {
        EXPECT_STREQ(rows[separator].text, "--------");
        EXPECT_EQ(ToggleGsmEventRow(0x1234, separator), 0x1234);
    }
    // One row flips one bit: row 8 turns 0x0000 into 0x8000 and back.
    EXPECT_EQ(ToggleGsmEventRow(0x0000, 8), 0x8000);
    EXPECT_EQ(ToggleGsmEventRow(0x8000, 8), 0x0000);

    // Toggle-all follows bit 0, as the four cases show: set (0x0001, 0xFFFF) clears everything,
    // clear (0x8FF0, 0x0000) sets all sixteen bits.
    EXPECT_EQ(ToggleAllGsmEvents(0x0001), 0x0000);
    EXPECT_EQ(ToggleAllGsmEvents(0xFFFF), 0x0000);
    EXPECT_EQ(ToggleAllGsmEvents(0x8FF0), 0xFFFF);
    EXPECT_EQ(ToggleAllGsmEvents(0x0000), 0xFFFF);
}

TEST(GsmPhoneRecord, SupervisionWritesBytesFiveToEight) {
    GsmPhoneRecord r = kDefault;
    r[6] = 0x60;  // bits the dialog does not own are cleared
    // Action in the low nibble of byte 5 and expander in the high: 5 | 12 << 4 = 0xC5; commands
    // 0x1F in bits 0-4 of byte 6 plus 0x80 for local give 0x9F, dropping the 0x60 above; selection
    // 0x0301 goes low byte first into bytes 7-8.
    WriteGsmPhoneControl(r,
                         {.action = 5, .expander = 12, .commands = 0x1F, .local = true, .selection = 0x0301});
    EXPECT_EQ(r[5], 0xC5);
    EXPECT_EQ(r[6], 0x9F);
    EXPECT_EQ(r[7], 0x01);
    EXPECT_EQ(r[8], 0x03);
    // Bytes 4 and 9 lie outside the control and keep their values.
    EXPECT_EQ(r[4], 0x26);
    EXPECT_EQ(r[9], 0x00);
    EXPECT_EQ(
        OpenGsmPhoneControl(r),
        (GsmPhoneControl{.action = 5, .expander = 12, .commands = 0x1F, .local = true, .selection = 0x0301}));
}

TEST(GsmPhoneRecord, EachActionEnablesItsControls) {
    using C = GsmActionChecks;
    // Each case pairs an action and its local flag with the expected GsmActionControls; the last
    // member is 8 for the Groups cases and 16 otherwise.
    struct Case {
        int action;
        bool local;
        GsmActionControls controls;
    };
    const std::vector<Case> cases = {
        {0, false, {false, false, false, C::None, 16}},
        {1, false, {false, false, true, C::PartitionMask, 16}},
        {2, true, {true, false, true, C::PartitionMask, 16}},
        {3, false, {false, false, true, C::PartitionMask, 16}},
        {4, false, {true, true, false, C::None, 16}},
        {6, false, {true, true, false, C::None, 16}},
        {7, false, {false, false, false, C::Groups, 8}},
        {9, false, {false, false, false, C::Groups, 8}},
        {10, false, {false, false, false, C::OnePartition, 16}},
        {11, true, {true, false, true, C::PartitionMask, 16}},
        {11, false, {false, false, true, C::PartitionMask, 16}},
    };
    // Action 11 appears twice: with local set its first control is enabled, without it not.
    for (const Case& c : cases) {
        EXPECT_EQ(GsmActionControlsFor({.action = c.action, .local = c.local}), c.controls) << c.action;
    }
    EXPECT_STREQ(GsmCallActionText(0), "No");
    EXPECT_STREQ(GsmCallActionText(8), "Relay group On");
    EXPECT_STREQ(GsmCallActionText(11), "State request");
    // Past the last action the text is an empty string.
    EXPECT_STREQ(GsmCallActionText(12), "");
}

TEST(GsmPhoneRecord, ChoosingAnActionClearsWhatItDoesNotUse) {
    const GsmPhoneControl stored{
        .action = 0, .expander = 3, .commands = 0x05, .local = true, .selection = 0xABCD};
    // Every case starts from the same control with expander, local flag and selection filled,
    // changing only the action.
    const auto with = [&](int action) {
        GsmPhoneControl c = stored;
        c.action = action;
        return ApplyGsmAction(c);
    };
    // Action 0 clears expander, local and selection but keeps the commands.
    EXPECT_EQ(with(0), (GsmPhoneControl{.action = 0, .expander = 0, .commands = 0x05, .local = false}));
    // Action 5 keeps expander and selection but clears local.
    EXPECT_EQ(
        with(5),
        (GsmPhoneControl{.action = 5, .expander = 3, .commands = 0x05, .local = false, .selection = 0xABCD}));
    // Action 8 keeps only the selection's low byte, matching its eight checks: 0xABCD becomes
    // 0x00CD.
    EXPECT_EQ(
        with(8),
        (GsmPhoneControl{.action = 8, .expander = 3, .commands = 0x05, .local = true, .selection = 0x00CD}));
    EXPECT_EQ(
        with(1),
        (GsmPhoneControl{.action = 1, .expander = 3, .commands = 0x05, .local = true, .selection = 0xABCD}));
}

TEST(GsmPhoneRecord, ChecksToggleBitsAndPanicSelectsOnePartition) {
    // For action 1 a click toggles bit k of a mask: checks 2 and 4 give 0x04 | 0x10 = 0x0014, and
    // check 2 again leaves 0x0010.
    GsmPhoneControl c{.action = 1};
    c = ClickGsmCheck(c, 2);
    c = ClickGsmCheck(c, 4);
    EXPECT_EQ(c.selection, 0x0014);
    c = ClickGsmCheck(c, 2);
    EXPECT_EQ(c.selection, 0x0010);
    EXPECT_TRUE(GsmCheckSet(c, 4));
    EXPECT_FALSE(GsmCheckSet(c, 2));

    // Under panic the selection holds one partition's index rather than a mask, so the second
    // click replaces the first.
    GsmPhoneControl panic{.action = kGsmActionPanic};
    panic = ClickGsmCheck(panic, 2);  // partition 3
    panic = ClickGsmCheck(panic, 4);  // then partition 5
    EXPECT_EQ(panic.selection, 4);
    EXPECT_TRUE(GsmCheckSet(panic, 4));
    EXPECT_FALSE(GsmCheckSet(panic, 2));
    GsmPhoneRecord r = kDefault;
    WriteGsmPhoneControl(r, panic);
    // Byte 5 is 0x0A, action 10 on expander 0; the selection 4 fills byte 7 and leaves byte 8
    // zero.
    EXPECT_EQ(r[5], 0x0A);
    EXPECT_EQ(r[7], 0x04);
    EXPECT_EQ(r[8], 0x00);
}

TEST(GsmPhoneRecord, TableColumnsAndRows) {
    GsmPhoneRecords records;
    records.fill(kDefault);
    records[7][0] = 0x80;  // a free record's partitions make no column
    GsmPhoneFields f = OpenGsmPhone(kDefault);
    f.number = "555";
    f.partitions = 0x0204;  // partitions 3 and 10
    WriteGsmPhone(records[4], f);

    // Only records in use count: neither the defaults' partition 1 nor record 7's 0x8000 is
    // included.
    EXPECT_EQ(GsmReferencedPartitions(records), 0x0204);
    // Columns are the zero-based bits of the given mask joined with the referenced ones: 0x0003 |
    // 0x0204 gives 0, 1, 2 and 9.
    const std::vector<int> columns = GsmPartitionColumns(0x0003, GsmReferencedPartitions(records));
    EXPECT_EQ(columns, (std::vector<int>{0, 1, 2, 9}));
    // A row holds the telephone's number (index 4 plus one), its number, its name, then "+" or " "
    // per column: bits 2 and 9 are set, bits 0 and 1 not.
    EXPECT_EQ(GsmPhoneRowTexts(records[4], 4, "Desk", columns),
              (std::vector<std::string>{"5", "555", "Desk", " ", " ", "+", "+"}));
}

TEST(GsmPhoneRecord, RelayListOfAnExpander) {
    auto m = test::emptyModel();
    test::addExpander(*m, 0, 0, 0);
    test::addExpander(*m, 2, 0, 1);  // another family: output devices only
    test::addDevice(*m, 0, 60, 13, 3);
    test::addDevice(*m, 2, 3, 6);
    test::addDevice(*m, 2, 5, 2);  // no output device
    test::addDevice(*m, 2, 7, 11, 1);
    test::addDevice(*m, 2, 50, 11);  // past an expander's 48 slots

    // Expander 2 lists its output devices as "slot name" with slot << 8 | 1 (slot 3 gives 0x0301);
    // the devices in slots 5 and 50 are left out.
    EXPECT_EQ(GsmRelayEntries(*m, 2),
              (std::vector<GsmRelayEntry>{{"3 YT-R", 0x0301}, {"7 Kobrel-R", 0x0701}}));
    // Expander 0 lists R1, R2, R3, LA and SA as single bits 1 to 16 before its devices; its slot
    // 60 appears as 60 << 8 | 1 = 0x3C01.
    EXPECT_EQ(GsmRelayEntries(*m, 0),
              (std::vector<GsmRelayEntry>{
                  {"R1", 1}, {"R2", 2}, {"R3", 4}, {"LA", 8}, {"SA", 16}, {"60 Morrit-R", 0x3C01}}));
}

}  // namespace
}  // namespace vessari
