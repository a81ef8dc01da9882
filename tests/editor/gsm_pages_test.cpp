// The GSM communicator's general page: a new device's values and the bytes each control writes.
#include "editor/pages/gsm_pages.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vessari {
namespace {

using GsmBlock = std::array<std::uint8_t, kGsmDataSize>;

// Only bytes 30, 31, 32, 36 and 37 are non-zero; the NewDeviceShowsItsDefaults tests load and
// store over this block and compare it with a fresh copy, so any control that rewrites its bits
// differently on an unchanged value shows up there.
GsmBlock newDevice() {
    GsmBlock b{};
    b[30] = 0xD6;
    b[31] = 0x03;
    b[32] = 0xFF;
    b[36] = 0x52;
    b[37] = 0x0C;
    return b;
}

// block is declared before binder, so it is initialised first and block.data() points at a
// constructed array when binder is built; swapping the two members would break that.
struct GsmGeneralPage : ::testing::Test {
    GsmBlock block = newDevice();
    PageBinder binder{kGsmGeneralPage, {.block = block.data()}};

    // Storing, rebuilding the binder from the bytes alone and loading again means a value survives
    // only through the block, not through state held by the old binder.
    void reload() {
        binder.store();
        binder = PageBinder(kGsmGeneralPage, {.block = block.data()});
        binder.load();
    }
};

TEST_F(GsmGeneralPage, NewDeviceShowsItsDefaults) {
    binder.load();
    EXPECT_EQ(binder.value(kGsmAddressId), 0);
    EXPECT_EQ(binder.text(kGsmPinId), "0000");
    EXPECT_EQ(binder.value(kGsmDeliveryTimeId), 3);       // "30 min"
    EXPECT_EQ(binder.value(kGsmTestWithoutPickUpId), 2);  // "30 min"
    EXPECT_EQ(binder.value(kGsmTestConnectedId), 5);      // "12 hours"
    for (int id : kGsmEventIds) EXPECT_EQ(binder.value(id), 1) << id;
    for (int id : kGsmMsPhoneIds) EXPECT_EQ(binder.text(id), "") << id;
    binder.store();
    // Loading and then storing unchanged values must leave every byte as it was.
    EXPECT_EQ(block, newDevice());
}

TEST_F(GsmGeneralPage, ControlsWriteTheirBytes) {
    binder.load();
    // 1234 is 0x04D2, expected high byte first in bytes 28-29.
    binder.userSet(kGsmAddressId, 1234);
    // The PIN packs two digits per byte: "0123" gives 0x01 0x23 in bytes 34-35.
    binder.userSetText(kGsmPinId, "0123");
    // Numbers keep only dial characters ("+79001234567", read back below) and pack two per byte,
    // first character in the low nibble, 0 as 0xA and '+' as 0xD: (+,7) gives 0x7D, (9,0) 0xA9,
    // (0,1) 0x1A, and a zero byte ends the number.
    binder.userSetText(kGsmMsPhoneIds[0], "+7-900-1234567");
    // Each number field is 7 bytes, so the fourth starts at byte 21: "102" packs (1,0) as 0xA1,
    // then (2) as 0x02.
    binder.userSetText(kGsmMsPhoneIds[3], "102");
    binder.userSet(kGsmDeliveryTimeId, 0);
    binder.userSet(kGsmTestWithoutPickUpId, 7);
    binder.userSet(kGsmTestConnectedId, 0);
    for (int id : kGsmEventIds) binder.userSet(id, 0);
    binder.userSet(kGsmEventIds[6], 1);
    block[36] |= 0x88;  // bits the page does not own
    reload();

    EXPECT_EQ(block[28], 0x04);
    EXPECT_EQ(block[29], 0xD2);
    EXPECT_EQ(block[34], 0x01);
    EXPECT_EQ(block[35], 0x23);
    const std::vector<std::uint8_t> first(block.begin(), block.begin() + 7);
    EXPECT_EQ(first, (std::vector<std::uint8_t>{0x7D, 0xA9, 0x1A, 0x32, 0x54, 0x76, 0x00}));
    EXPECT_EQ(block[21], 0xA1);
    EXPECT_EQ(block[22], 0x02);
    EXPECT_EQ(block[30], 0xD0);  // delivery bits cleared, the rest kept
    // 0x8F is the kept 0x88 plus 7 in bits 0-2 (test without pick-up) and 0 in bits 4-6 (test
    // connected); the default 0x52 holds 2 and 5 in the same places.
    EXPECT_EQ(block[36], 0x8F);
    EXPECT_EQ(block[32], 0xA0);  // "Tampers" and the bit always set

    EXPECT_EQ(binder.value(kGsmAddressId), 1234);
    EXPECT_EQ(binder.text(kGsmPinId), "0123");
    EXPECT_EQ(binder.text(kGsmMsPhoneIds[0]), "+79001234567");
    EXPECT_EQ(binder.value(kGsmTestWithoutPickUpId), 7);
}

TEST_F(GsmGeneralPage, PinTakesDigitsOnly) {
    binder.load();
    // Fewer than four digits are right-aligned: "12" stores 0x00 0x12 and reads back as "0012"; an
    // empty PIN stores zeros.
    const std::vector<std::pair<std::string, std::array<std::uint8_t, 2>>> cases = {
        {"0123", {0x01, 0x23}},
        {"9876", {0x98, 0x76}},
        {"12", {0x00, 0x12}},
        {"", {0x00, 0x00}},
    };
    for (const auto& [typed, bytes] : cases) {
        EXPECT_TRUE(binder.userSetText(kGsmPinId, typed));
        reload();
        EXPECT_EQ(block[34], bytes[0]) << typed;
        EXPECT_EQ(block[35], bytes[1]) << typed;
    }
    // The last case stored the empty PIN, which reads back as four zeros.
    EXPECT_EQ(binder.text(kGsmPinId), "0000");
    binder.userSetText(kGsmPinId, "12");
    reload();
    EXPECT_EQ(binder.text(kGsmPinId), "0012");

    // Any non-digit makes userSetText return false and leaves the previous PIN in place.
    for (const char* typed : {"12a4", "abcd", "1 2"})
        EXPECT_FALSE(binder.userSetText(kGsmPinId, typed)) << typed;
    EXPECT_EQ(binder.text(kGsmPinId), "0012");
}

// Same store, rebuild and load round trip as GsmGeneralPage, for the SMS page over a new-device
// block.
struct GsmSmsPage : ::testing::Test {
    GsmBlock block = newDevice();
    PageBinder binder{kGsmSmsPage, {.block = block.data()}};

    void reload() {
        binder.store();
        binder = PageBinder(kGsmSmsPage, {.block = block.data()});
        binder.load();
    }
};

TEST_F(GsmSmsPage, NewDeviceShowsItsDefaults) {
    binder.load();
    EXPECT_EQ(binder.value(kGsmThresholdId), 3);  // "100"
    EXPECT_EQ(binder.value(kGsmLanguageId), 1);   // "Russian"
    EXPECT_EQ(binder.value(kGsmTestHourId), 12);  // "12:00"
    EXPECT_EQ(binder.value(kGsmTestDayId), 0);    // every day
    EXPECT_EQ(binder.value(kGsmFormatId), 1);
    EXPECT_EQ(binder.value(kGsmPartitionEventsId), 1);
    EXPECT_EQ(binder.value(kGsmSoundId), 0);
    EXPECT_EQ(binder.value(kGsmSmsLimitId), 0);
    EXPECT_EQ(binder.value(kGsmPresetId), kGsmPresetAuto);
    // Under the Auto preset the service-centre box is disabled.
    EXPECT_FALSE(binder.isEnabled(kGsmCentreId));
    binder.store();
    EXPECT_EQ(block, newDevice());
}

TEST_F(GsmSmsPage, ControlsWriteTheirBits) {
    binder.load();
    binder.userSet(kGsmTestHourId, 23);
    binder.userSet(kGsmTestDayId, 6);
    binder.userSet(kGsmLanguageId, 0);
    binder.userSet(kGsmFormatId, 0);
    binder.userSet(kGsmPartitionEventsId, 0);
    binder.userSet(kGsmSoundId, 1);
    binder.userSet(kGsmThresholdId, 7);
    binder.userSet(kGsmSmsLimitId, 1);
    block[31] |= 0xF0;  // bits the page does not own
    reload();
    // Byte 37 holds the test hour in bits 0-4 and the day in bits 5-7: 0x17 | 6 << 5 = 0xD7; the
    // default 0x0C is hour 12, day 0.
    EXPECT_EQ(block[37], 0xD7);
    EXPECT_EQ(block[30], 0x27);  // sound 1, delivery kept, EMS off, language 01, local
    // Threshold 7 in bits 0-2 and the SMS limit in bit 3 give 0x0F, and the 0xF0 set above is
    // kept; the default 0x03 is threshold 3, limit 0.
    EXPECT_EQ(block[31], 0xFF);
    EXPECT_EQ(binder.value(kGsmTestHourId), 23);
    EXPECT_EQ(binder.value(kGsmTestDayId), 6);
}

TEST_F(GsmSmsPage, LanguageReadsBitSixThenBitFive) {
    // Bits 6 and 5 read as a two-bit number less one, with 00 also reading 0: 01 reads 0, 10 reads
    // 1, 11 reads 2.
    const std::vector<std::pair<std::uint8_t, int>> cases = {{0x00, 0}, {0x20, 0}, {0x40, 1}, {0x60, 2}};
    for (const auto& [byte30, language] : cases) {
        // No reload here: each case loads the byte just set by hand.
        block[30] = byte30;
        binder.load();
        EXPECT_EQ(binder.value(kGsmLanguageId), language) << int{byte30};
    }
    binder.userSet(kGsmLanguageId, 2);
    reload();
    EXPECT_EQ(block[30] & 0x60, 0x60);
}

TEST_F(GsmSmsPage, PresetsFillTheNumbersAndAreFoundAgain) {
    binder.load();
    binder.userSet(kGsmPresetId, 2);
    // A preset fills the centre with a twelve-character number beginning with '+'.
    const std::string centre = binder.text(kGsmCentreId);
    EXPECT_EQ(centre.size(), 12u);
    EXPECT_EQ(centre[0], '+');
    EXPECT_TRUE(binder.isEnabled(kGsmCentreId));
    reload();
    // After the round trip the preset is found again from the stored number.
    EXPECT_EQ(binder.value(kGsmPresetId), 2);
    EXPECT_EQ(binder.text(kGsmCentreId), centre);

    binder.userSet(kGsmPresetId, kGsmPresetOther);
    EXPECT_EQ(binder.text(kGsmCentreId), "");
    EXPECT_EQ(binder.text(kGsmUssdId), "");
    binder.userSetText(kGsmCentreId, "+7-911-0000000");
    binder.userSetText(kGsmUssdId, "*105#");
    reload();
    EXPECT_EQ(binder.value(kGsmPresetId), kGsmPresetOther);
    // Byte 38 begins the centre, packed like the phone numbers: (+,7) gives 0x7D.
    EXPECT_EQ(block[38], 0x7D);
    EXPECT_EQ(binder.text(kGsmUssdId), "*105#");

    binder.userSetText(kGsmCentreId, centre);  // an operator's number typed by hand
    reload();
    // A preset's number typed by hand under Other reads back as that preset, so the preset shown
    // follows the stored number.
    EXPECT_EQ(binder.value(kGsmPresetId), 2);

    binder.userSet(kGsmPresetId, kGsmPresetAuto);
    EXPECT_FALSE(binder.isEnabled(kGsmCentreId));
    reload();
    // Auto zeros all fourteen bytes from 38 to 51 and disables the centre again.
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 38, block.begin() + 52),
              std::vector<std::uint8_t>(14, 0));
    EXPECT_EQ(binder.value(kGsmPresetId), kGsmPresetAuto);
}

}  // namespace
}  // namespace vessari
