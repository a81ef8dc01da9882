// The GSM communicator's general page: a new device's values and the bytes each control writes.
#include "editor/pages/gsm_pages.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vessari {
namespace {

using Block = std::array<std::uint8_t, kGsmDataSize>;

Block newDevice() {
    Block b{};
    b[30] = 0xD6;
    b[31] = 0x03;
    b[32] = 0xFF;
    b[36] = 0x52;
    b[37] = 0x0C;
    return b;
}

struct GsmGeneralPage : ::testing::Test {
    Block block = newDevice();
    PageBinder binder{kGsmGeneralPage, {.block = block.data()}};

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
    EXPECT_EQ(block, newDevice());
}

TEST_F(GsmGeneralPage, ControlsWriteTheirBytes) {
    binder.load();
    binder.userSet(kGsmAddressId, 1234);
    binder.userSetText(kGsmPinId, "0123");
    binder.userSetText(kGsmMsPhoneIds[0], "+7-900-1234567");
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
    EXPECT_EQ(block[36], 0x8F);
    EXPECT_EQ(block[32], 0xA0);  // "Tampers" and the bit always set

    EXPECT_EQ(binder.value(kGsmAddressId), 1234);
    EXPECT_EQ(binder.text(kGsmPinId), "0123");
    EXPECT_EQ(binder.text(kGsmMsPhoneIds[0]), "+79001234567");
    EXPECT_EQ(binder.value(kGsmTestWithoutPickUpId), 7);
}

TEST_F(GsmGeneralPage, PinTakesDigitsOnly) {
    binder.load();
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
    EXPECT_EQ(binder.text(kGsmPinId), "0000");
    binder.userSetText(kGsmPinId, "12");
    reload();
    EXPECT_EQ(binder.text(kGsmPinId), "0012");

    for (const char* typed : {"12a4", "abcd", "1 2"})
        EXPECT_FALSE(binder.userSetText(kGsmPinId, typed)) << typed;
    EXPECT_EQ(binder.text(kGsmPinId), "0012");
}

}  // namespace
}  // namespace vessari
