// The Ethernet terminal's and the monitoring stations' sheets through their widgets, opened by the tab's
// command: what a new device shows, what typing and clicking store, and what OK refuses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <string>
#include <vector>

#include "editor/ui/ip_address_edit.h"
#include "tests/editor/find_child.h"
#include "tests/editor/system_device_sheet_fixture.h"
#include "tests/support/type_text.h"
#include "tests/support/person_input.h"

namespace vessari {
namespace {

using test::child;
using Bytes = std::vector<std::uint8_t>;
using EthernetStationSheets = test::SystemDeviceSheetFixture;

// Kind bytes passed to addDevice for the three system devices this file opens.
constexpr std::uint8_t kTerminal = 0x8C;
constexpr std::uint8_t kDzt = 0x6C;
constexpr std::uint8_t kStation = 0xAC;

std::string addressText(QDialog* d, const char* id) {
    const std::uint32_t a = child<IpAddressEdit>(d, id)->address();
    return std::to_string(a >> 24) + "." + std::to_string(a >> 16 & 0xFF) + "." +
           std::to_string(a >> 8 & 0xFF) + "." + std::to_string(a & 0xFF);
}

// Header texts left to right; the first column, which is not a partition, has " ".
std::vector<std::string> headers(QTableWidget* list) {
    std::vector<std::string> texts;
    for (int c = 0; c < list->columnCount(); ++c)
        texts.push_back(list->horizontalHeaderItem(c)->text().toStdString());
    return texts;
}

// Texts of row 0: "+" marks a partition in the mask and " " one outside it.
std::vector<std::string> marks(QTableWidget* list) {
    std::vector<std::string> texts;
    for (int c = 0; c < list->columnCount(); ++c) texts.push_back(list->item(0, c)->text().toStdString());
    return texts;
}

// ---------------------------------------------------------------- Ethernet terminal

TEST_F(EthernetStationSheets, NewTerminalShowsItsDefaults) {
    addDevice(0, kTerminal);
    sheet(0, [](QDialog* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Device properties");
        EXPECT_NE(d->findChild<QWidget*>("dialog235"), nullptr);
        EXPECT_EQ(addressText(d, "1094"), "0.0.0.0");
        EXPECT_EQ(addressText(d, "1095"), "255.255.255.255");
        EXPECT_EQ(addressText(d, "1106"), "0.0.0.0");
        EXPECT_EQ(child<QLineEdit>(d, "1015")->text().toStdString(), "5001");
        EXPECT_EQ(child<QLineEdit>(d, "1001")->text().toStdString(), "1");
        EXPECT_EQ(child<QComboBox>(d, "1022")->currentText().toStdString(), "10 sec");
        EXPECT_EQ(child<QComboBox>(d, "1023")->currentText().toStdString(), "1 hour");
        EXPECT_EQ(d->findChild<QPushButton*>("1010"), nullptr);  // no "Additionally" here
    });
    // These 16 bytes equal a new terminal's in the page test. Closing with no edits leaves the
    // model marked saved.
    EXPECT_EQ(block(0, 0, 16),
              (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x13, 0x89, 0x00, 0x01}));
    EXPECT_TRUE(isSaved(model()));
}

TEST_F(EthernetStationSheets, TypedAddressesAndNumbersAreStored) {
    addDevice(0, kTerminal);
    sheet(0, [](QDialog* d) {
        // Typed text goes through each edit's four boxes; the bytes below come out first octet
        // first.
        QTest::keyClicks(child<IpAddressEdit>(d, "1094"), "192.168.1.10");
        QTest::keyClicks(child<IpAddressEdit>(d, "1095"), "255.255.255.0");
        QTest::keyClicks(child<IpAddressEdit>(d, "1106"), "10.0.0.1");
        QTest::keyClicks(child<QLineEdit>(d, "1019"), "+79001234567");
        test::choose(child<QComboBox>(d, "1023"), 3);  // "6 hours"
    });
    // Byte 48 becomes 0x0D: GSM period 3 in bits 2-3 with the default Ethernet period 1 in bits
    // 0-1. Any stored change leaves the model unsaved.
    EXPECT_EQ(block(0, 0, 12),
              (Bytes{0xC0, 0xA8, 0x01, 0x0A, 0xFF, 0xFF, 0xFF, 0x00, 0x0A, 0x00, 0x00, 0x01}));
    EXPECT_EQ(block(0, 16, 7), (Bytes{0x7D, 0xA9, 0x1A, 0x32, 0x54, 0x76, 0x00}));
    EXPECT_EQ(block(0, 48, 1), Bytes{0x0D});
    EXPECT_FALSE(isSaved(model()));

    // Reopening loads from the block, so the typed values show again.
    sheet(0, [](QDialog* d) {
        EXPECT_EQ(addressText(d, "1094"), "192.168.1.10");
        EXPECT_EQ(addressText(d, "1106"), "10.0.0.1");
        EXPECT_EQ(child<QLineEdit>(d, "1019")->text().toStdString(), "+79001234567");
    });
}

TEST_F(EthernetStationSheets, AddressZeroIsRefusedAndCancelKeepsTheDevice) {
    addDevice(0, kTerminal);
    const Bytes before = block(0, 0, 64);
    sheet(
        0,
        [this](QDialog* d) {
            auto* address = child<QLineEdit>(d, "1001");
            address->selectAll();
            QTest::keyClicks(address, "0");
            QTest::keyClicks(child<IpAddressEdit>(d, "1094"), "1.2.3.4");
            d->accept();
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(messages.texts(),
                      std::vector<std::string>{"Please enter an integer between 1 and 65535."});
        },
        false);
    EXPECT_EQ(block(0, 0, 64), before);
    EXPECT_TRUE(isSaved(model()));
}

// ---------------------------------------------------------------- station filter

TEST_F(EthernetStationSheets, APartitionInTheMaskButNotInUseKeepsItsColumn) {
    // Partition 3 is in use through a device, while 1 and 5 are only in the mask. The list shows
    // their union as columns 1, 3 and 5 after the blank first column.
    addDevice(0, kStation);
    test::addExpander(model(), 0, 0);
    test::addDevice(model(), 0, 1, 1);  // in local partition 1, which is global partition 3
    model().Expanders[0].Partitions[0].Word0 = PartitionBits::GlobalPartition::set(0, 3);
    model().SystemDeviceBlocks[0][0] = 0x11;  // global partitions 1 and 5, neither in use
    // Clicking a partition's cell toggles it in the mask; clicking column 0 does nothing.
    sheet(0, [this](QDialog* d) {
        EXPECT_EQ(state.monitor.GlobalPartitions.withDevices, 0x0004);
        auto* list = child<QTableWidget>(d, "1006");
        EXPECT_EQ(headers(list), (std::vector<std::string>{" ", "1", "3", "5"}));
        EXPECT_EQ(marks(list), (std::vector<std::string>{"", "+", " ", "+"}));
        test::clickCell(list, 0, 3);  // clears 5
        test::clickCell(list, 0, 2);  // sets 3
        test::clickCell(list, 0, 0);  // not a partition
        EXPECT_EQ(marks(list), (std::vector<std::string>{"", "+", "+", " "}));
    });
    // Byte 0 becomes 0x05, partitions 1 and 3, and byte 2 keeps its 0xFF.
    EXPECT_EQ(block(0, 0, 3), (Bytes{0x05, 0x00, 0xFF}));
    EXPECT_FALSE(isSaved(model()));

    // Reopened, partition 5 has gone from the list.
    sheet(0, [](QDialog* d) {
        EXPECT_EQ(headers(child<QTableWidget>(d, "1006")), (std::vector<std::string>{" ", "1", "3"}));
    });
}

// The DZT and the station share one layout under different captions. Each block starts with
// partition 8 in the mask and byte 2 at zero. The two check clicks give 0xA1 in byte 2, bit 5
// included as in the page test. The click at column 1, the only partition, clears partition 8.
TEST_F(EthernetStationSheets, DztAndStationStoreTheSameLayoutUnderTheirCaptions) {
    const struct {
        std::uint8_t kind;
        const char* caption;
    } cases[] = {{kDzt, "Properties of DZT v.02 of ''Tirsel-20'' system"},
                 {kStation, "Properties of station  ''Vessari-Monitoring''"}};
    for (int s = 0; s < 2; ++s) {
        const auto& c = cases[s];
        addDevice(s, c.kind);
        // The block index comes from each device's BlockByte, so the test writes and reads the
        // block that device owns rather than assuming index `s`.
        const int k = static_cast<int>(SystemDeviceBits::FirstBlock::get(model().SystemDevices[s].BlockByte));
        model().SystemDeviceBlocks[k][2] = 0x00;
        model().SystemDeviceBlocks[k][0] = 0x80;  // global partition 8
        sheet(s, [&c](QDialog* d) {
            EXPECT_EQ(d->windowTitle().toStdString(), c.caption);
            EXPECT_NE(d->findChild<QWidget*>("dialog260"), nullptr);
            EXPECT_EQ(d->findChild<QPushButton*>("1010"), nullptr);
            test::clickButton(child<QCheckBox>(d, "1013"));
            test::clickButton(child<QCheckBox>(d, "1030"));
            test::clickCell(child<QTableWidget>(d, "1006"), 0, 1);
        });
        EXPECT_EQ(block(k, 0, 3), (Bytes{0x00, 0x00, 0xA1})) << c.caption;
        EXPECT_EQ(block(k, 3, 61), Bytes(61, 0x00)) << c.caption;
        EXPECT_FALSE(isSaved(model())) << c.caption;
    }
}

// ---------------------------------------------------------------- what the terminal's boxes take

TEST_F(EthernetStationSheets, AddressOctetsTakeDigitsOnly) {
    addDevice(0, kTerminal);
    sheet(0, [](QDialog* d) {
        auto* control = child<IpAddressEdit>(d, "1094");
        // Characters other than digits are dropped and the dots move on to the next box, giving
        // octets 10, 1 and 2 with the fourth box at 0.
        test::typeText(control, QString::fromUtf8("10.Объ1x.2 "));
        EXPECT_EQ(addressText(d, "1094"), "10.1.2.0");
        const auto boxes = control->findChildren<QLineEdit*>();
        ASSERT_EQ(boxes.size(), 4);
        EXPECT_EQ(boxes[1]->text(), "1");
        EXPECT_EQ(boxes[2]->text(), "2");
        // Letters typed in a box a person clicked into change nothing either.
        QTest::mouseClick(boxes[3], Qt::LeftButton);
        QTest::keyClick(boxes[3], Qt::Key_A, Qt::ControlModifier);
        test::typeText(boxes[3], QString::fromUtf8("Ж5q"));
        EXPECT_EQ(boxes[3]->text(), "5");
    });
    // The 5 typed into the fourth box after select-all lands in byte 3.
    EXPECT_EQ(block(0, 0, 4), (Bytes{10, 1, 2, 5}));
}

// A number box the person emptied is refused on OK like any other bad value and gets the cursor back; a
// stored value outside the box's range shows an empty box and is kept.
TEST_F(EthernetStationSheets, AnEmptiedNumberIsRefusedAStoredOneOutOfRangeIsKept) {
    addDevice(0, kTerminal);
    // Zeroing bytes 14-15 puts the object address below its range. Opening and closing then shows
    // an empty box, writes nothing and shows no message.
    model().SystemDeviceBlocks[0][14] = 0;  // object address 0, below the range 1-65535
    model().SystemDeviceBlocks[0][15] = 0;
    const Bytes before = block(0, 0, 64);
    sheet(0, [](QDialog* d) { EXPECT_EQ(child<QLineEdit>(d, "1001")->text(), ""); });
    EXPECT_EQ(block(0, 0, 64), before);
    EXPECT_TRUE(messages.texts().empty());

    // Runs for the port (range 0-65535) and the object address (range 1-65535) in turn. Each step
    // types a digit, empties the box and clicks OK. The sheet stays open, focus returns to the
    // box, and the message names that box's range.
    for (const char* id : {"1015", "1001"}) {
        SCOPED_TRACE(id);
        messages.clear();
        sheet(
            0,
            [this, id](QDialog* d) {
                // The focus check reads QApplication::focusWidget, which follows the active
                // window, so the dialog is made active first.
                QApplication::setActiveWindow(d);
                auto* box = child<QLineEdit>(d, id);
                QTest::mouseClick(box, Qt::LeftButton);
                QTest::keyClicks(box, "1");
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(box, Qt::Key_Backspace);
                test::clickButton(child<QPushButton>(d, "IDOK"));
                EXPECT_TRUE(d->isVisible());
                EXPECT_EQ(QApplication::focusWidget(), box);
                EXPECT_EQ(messages.texts(),
                          std::vector<std::string>{std::string("Please enter an integer between ") +
                                                   (id == std::string("1015") ? "0" : "1") + " and 65535."});
            },
            false);
        // Refused on OK, the sheet ends without storing, so the block stays unchanged.
        EXPECT_EQ(block(0, 0, 64), before);
    }
}

}  // namespace
}  // namespace vessari
