// The system-device sheet through its widgets: the dialer's and the transmitter's pages and their
// "Additionally" dialogs, what OK stores, and the Saved comparison of the tab's command.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/editor/find_child.h"
#include "tests/editor/system_device_sheet_fixture.h"
#include "tests/support/person_input.h"

namespace vessari {
namespace {

using test::child;
using Bytes = std::vector<std::uint8_t>;
using SystemDevicePages = test::SystemDeviceSheetFixture;

// ---------------------------------------------------------------- autodialer

TEST_F(SystemDevicePages, NorvaneLocksTheSecondFormatAndContactIdUnlocksIt) {
    // Places a dialer in slot 0, marks the model saved and builds the tab.
    addDevice(0, 0x0C);
    model().SystemDeviceBlocks[0][33] = 0x68;  // Contact-ID, first format
    sheet(0, [](QDialog* d) {
        // Widgets are found by their object names, the dialog's control ids.
        auto* protocol = child<QComboBox>(d, "1014");
        auto* first = child<QRadioButton>(d, "1007");
        auto* second = child<QRadioButton>(d, "1008");
        EXPECT_TRUE(first->isChecked());
        EXPECT_TRUE(first->isEnabled());
        // Protocol item 1 forces the second format and locks both format radios.
        test::choose(protocol, 1);
        EXPECT_TRUE(second->isChecked());
        EXPECT_FALSE(first->isEnabled());
        EXPECT_FALSE(second->isEnabled());
        // Back on item 0 the radios unlock, but the forced choice stays.
        test::choose(protocol, 0);
        EXPECT_TRUE(second->isEnabled());
        EXPECT_TRUE(second->isChecked());
    });
    // Only bit 0x04 differs from 0x68: the second format is stored with protocol item 0.
    EXPECT_EQ(model().SystemDeviceBlocks[0][33], 0x6C);
}

TEST_F(SystemDevicePages, TelephonesAndAddressAreStoredAsTyped) {
    addDevice(0, 0x0C);
    sheet(0, [](QDialog* d) {
        QTest::keyClicks(child<QLineEdit>(d, "1015"), "+79T1w");
        QTest::keyClicks(child<QLineEdit>(d, "1016"), "1234567890123456");
        QTest::keyClicks(child<QLineEdit>(d, "1001"), "4660");
    });
    // The first telephone fills bytes 0 to 7 and the second bytes 8 to 15. Its 16 digits pack two
    // per byte, with the first digit in the low nibble (0x21 for "12").
    EXPECT_EQ(block(0, 0, 16),
              (Bytes{0x7D, 0xB9, 0xC1, 0, 0, 0, 0, 0, 0x21, 0x43, 0x65, 0x87, 0xA9, 0x21, 0x43, 0x65}));
    // The address 4660 is 0x1234, stored high byte first at bytes 34 and 35.
    EXPECT_EQ(block(0, 34, 2), (Bytes{0x12, 0x34}));
    EXPECT_FALSE(isSaved(model()));

    // Reopened, the numbers read back with the codec's letters.
    sheet(0, [](QDialog* d) {
        EXPECT_EQ(child<QLineEdit>(d, "1015")->text().toStdString(), "+79t1p");
        EXPECT_EQ(child<QLineEdit>(d, "1016")->text().toStdString(), "1234567890123456");
        EXPECT_EQ(child<QLineEdit>(d, "1001")->text().toStdString(), "4660");
    });
}

TEST_F(SystemDevicePages, AdditionalDialogRules) {
    addDevice(0, 0x0C);  // pulse, ratio 1.5, reply on, busy off, pause 5 sec
    sheet(0, [](QDialog* d) {
        // The "Additionally" handler is queued before the click on "1010" that opens that dialog.
        test::DialogScript additional;
        additional.then([](QDialog* a) {
            EXPECT_EQ(a->objectName().toStdString(), "dialog192");
            auto* reply = child<QCheckBox>(a, "1020");
            auto* busy = child<QCheckBox>(a, "1021");
            auto* pause = child<QComboBox>(a, "1014");
            EXPECT_TRUE(reply->isChecked());
            EXPECT_FALSE(pause->isEnabled());
            test::clickButton(busy);
            EXPECT_TRUE(busy->isChecked());
            test::clickButton(reply);  // reply off: busy cleared and locked, pause free
            EXPECT_FALSE(busy->isChecked());
            EXPECT_FALSE(busy->isEnabled());
            EXPECT_TRUE(pause->isEnabled());
            test::clickButton(child<QRadioButton>(a, "1007"));  // tone: the ratio stays, locked
            EXPECT_FALSE(child<QRadioButton>(a, "1009")->isEnabled());
            EXPECT_TRUE(child<QRadioButton>(a, "1010")->isChecked());
            test::clickButton(child<QCheckBox>(a, "1028"));  // tampers off
            test::clickButton(child<QPushButton>(a, "IDOK"));
        });
        test::clickButton(child<QPushButton>(d, "1010"));
    });
    // Tone (bit 0 := 0), ratio 1.5 kept, reply off (bit 2 := 1), busy off (bit 3 := 1), pause and line check
    // as they were; bit 5 of the events always set, tampers gone.
    EXPECT_EQ(block(0, 32, 5), (Bytes{0x6E, 0x6C, 0x00, 0x00, 0x7F}));
}

// OK in "Additionally" followed by a cancelled sheet must leave all 64 bytes and the Saved flag as
// they were.
TEST_F(SystemDevicePages, AcceptedAdditionalSettingsGoWithACancelledSheet) {
    addDevice(0, 0x0C);
    const Bytes before = block(0, 0, 64);
    sheet(
        0,
        [](QDialog* d) {
            test::DialogScript additional;
            additional.then([](QDialog* a) {
                test::clickButton(child<QRadioButton>(a, "1007"));
                test::clickButton(child<QPushButton>(a, "IDOK"));
            });
            test::clickButton(child<QPushButton>(d, "1010"));
        },
        false);
    EXPECT_EQ(block(0, 0, 64), before);
    EXPECT_TRUE(isSaved(model()));
}

// OK with no edits must compare equal and keep the model saved.
TEST_F(SystemDevicePages, ConfirmingWithoutChangesKeepsTheSystemSaved) {
    addDevice(0, 0x0C);
    sheet(0, [](QDialog*) {});
    EXPECT_TRUE(isSaved(model()));
}

// ---------------------------------------------------------------- transmitter

TEST_F(SystemDevicePages, ANewTransmittersFirstOkStoresSixHours) {
    addDevice(1, 0x2C);
    // The low five bits of BlockByte give the transmitter's first block.
    const int k = model().SystemDevices[1].BlockByte & 0x1F;
    sheet(1, [](QDialog* d) {
        EXPECT_EQ(d->objectName().toStdString(), "systemDeviceSheet");
        EXPECT_EQ(d->windowTitle().toStdString(), "Device properties");
        EXPECT_EQ(child<QComboBox>(d, "1022")->currentText().toStdString(), "6 hours");
        EXPECT_EQ(child<QLineEdit>(d, "1001")->text().toStdString(), "555");
    });
    // Bytes 0 and 1 hold the address 555 = 0x022B, high byte first. Bytes 2 and 3 hold 360 minutes
    // = 0x0168, low byte first, which is the "6 hours" shown. Byte 4 is 0x0A, the 10 minutes shown
    // in "Additionally".
    const Bytes expected{0x02, 0x2B, 0x68, 0x01, 0x0A, 0x00, 0x11, 0x12,
                         0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12};
    EXPECT_EQ(block(k, 0, 16), expected);
    EXPECT_FALSE(isSaved(model()));
}

TEST_F(SystemDevicePages, StoredPeriodsShowTheNearestEntry) {
    addDevice(0, 0x2C);
    struct Case {
        int minutes;
        const char* shown;
    };
    // A stored period shows the nearest entry. 0 shows the smallest entry, and 20000 the largest.
    // 45 is 15 minutes from both 30 and 60 and shows "1 hour".
    const Case cases[] = {{0, "10 min"}, {40, "30 min"}, {45, "1 hour"}, {20000, "1 week"}};
    for (const Case& c : cases) {
        model().SystemDeviceBlocks[0][2] = static_cast<std::uint8_t>(c.minutes);
        model().SystemDeviceBlocks[0][3] = static_cast<std::uint8_t>(c.minutes >> 8);
        // Cancelled, so nothing is written between cases.
        sheet(
            0,
            [&](QDialog* d) { EXPECT_EQ(child<QComboBox>(d, "1022")->currentText().toStdString(), c.shown); },
            false);
    }
}

TEST_F(SystemDevicePages, DateTimeNeedsAYes) {
    addDevice(0, 0x2C);
    // Answers are used in order: the first click gets No, the second Yes.
    messages.answer(MsgAnswer::No);
    messages.answer(MsgAnswer::Yes);
    sheet(0, [](QDialog* d) {
        auto* check = child<QCheckBox>(d, "1013");
        test::clickButton(check);
        EXPECT_FALSE(check->isChecked());
        test::clickButton(check);
        EXPECT_TRUE(check->isChecked());
    });
    EXPECT_EQ(messages.shown().at(0).caption, "Request");
    // Only the confirmed check reaches byte 5, as 0x80.
    EXPECT_EQ(model().SystemDeviceBlocks[0][5], 0x80);
}

TEST_F(SystemDevicePages, TransmitterAdditionalSettings) {
    addDevice(0, 0x2C);
    sheet(0, [](QDialog* d) {
        test::DialogScript additional;
        additional.then([](QDialog* a) {
            EXPECT_EQ(a->objectName().toStdString(), "dialog200");
            EXPECT_EQ(child<QComboBox>(a, "1014")->currentText().toStdString(), "10 min");
            EXPECT_TRUE(child<QRadioButton>(a, "1008")->isChecked());  // bit 6 clear: normally opened
            test::choose(child<QComboBox>(a, "1014"), 5);           // 1 hour
            test::clickButton(child<QRadioButton>(a, "1007"));                   // normally closed
            test::clickButton(child<QCheckBox>(a, "1025"));                      // mains
            test::clickButton(child<QRadioButton>(a, "1010"));                   // global
            test::clickButton(child<QCheckBox>(a, "1042"));                      // all events also on f2
            test::choose(child<QComboBox>(a, "1040"), 7);           // tampers repeated 7 times
            test::clickButton(child<QPushButton>(a, "IDOK"));
        });
        test::clickButton(child<QPushButton>(d, "1010"));
    });
    // Byte 4 now holds 60 minutes for "1 hour".
    EXPECT_EQ(block(0, 4, 2), (Bytes{60, 0x47}));
    EXPECT_EQ(model().SystemDeviceBlocks[0][7], 0x32);
    EXPECT_EQ(model().SystemDeviceBlocks[0][15], 0x17);
}

// ---------------------------------------------------------------- sheets that do not open

TEST_F(SystemDevicePages, AKeypadHasNoSheetAndASlotBeyondTheBlocksIsRefused) {
    addDevice(0, 0x08);
    // A keypad slot opens no sheet, shows no message and keeps the model saved.
    tab->SystemDeviceProperties(kTreeSystemDevicesData | 1);  // no dialog expected
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(isSaved(model()));

    // First block 25 is beyond block 21, so the sheet is refused.
    model().SystemDevices[1] = {0x2C, 0x20 | 25};
    const auto before = std::make_unique<SystemModel>(model());
    tab->SystemDeviceProperties(kTreeSystemDevicesData | 2);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"System device 2 refers to data blocks beyond block 21!"});
    // A raw byte comparison with the snapshot shows the refusal changed nothing in the model.
    EXPECT_EQ(std::memcmp(before.get(), &model(), sizeof(SystemModel)), 0);
}

}  // namespace
}  // namespace vessari
