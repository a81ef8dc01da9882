// The System service tab's rows, analog cells with their ages, and the analog values export.
#include <gtest/gtest.h>

#include "monitor/service_view.h"
#include "tests/editor/test_models.h"

namespace vessari {
namespace {

// Stand-ins that show which conversion and which duration form a cell used.
AnalogConversions conversions() {
    AnalogConversions c;
    // Raw 100 gives 30.0, as the expected "30.0 °C (100)" cells show; any other raw value gives a
    // tenth of itself.
    c.detectorTemperature = [](std::uint8_t raw) { return raw == 100 ? 30.0 : raw / 10.0; };
    // Raw 10 gives 10.25, shown with one decimal as "10.2 °C (10)".
    c.thermistorTemperature = [](std::uint8_t raw) { return raw + 0.25; };
    // The short form ends in one quote and the long one in two, so each expected cell shows which
    // form it got: smoke and temperature ages take the long form, contamination the short.
    c.duration = [](std::uint32_t s, bool shortForm) { return std::to_string(s) + (shortForm ? "'" : "''"); };
    return c;
}

class ServiceView : public ::testing::Test {
protected:
    ServiceView() {
        test::setDynamic(*m, false);
        test::addExpander(*m, 0, 0);
        // 0xFF in a contamination entry leaves its cell empty, so every entry starts with no
        // contamination value.
        std::fill(&a.contamination[0][0], &a.contamination[0][0] + sizeof a.contamination, 0xFF);
    }
    // An analog entry updated 7 s (smoke), 8 s (temperature) and 9 s (contamination) before `now`.
    void analog(int e, int slot, int smoke, int raw, int contamination) {
        // Addresses 32 apart map to the same entry, as 5 and 37 do below.
        const int k = slot % 32;
        a.smoke[e][k] = static_cast<std::uint8_t>(smoke);
        a.temperature[e][k] = static_cast<std::uint8_t>(raw);
        a.contamination[e][k] = static_cast<std::uint8_t>(contamination);
        // With now at 5000 the ages come to 7000, 8500 and 9999 ms, shown truncated to whole
        // seconds: 7, 8 and 9.
        a.times[e][k][0] = now - 7000;
        a.times[e][k][1] = now - 8500;
        a.times[e][k][2] = now - 9999;
    }
    // The row's data holds the address in the low byte and the expander from bit 8 up.
    ServiceCells cells(int e, int slot) { return ServiceRowCells(*m, a, slot | e << 8, now, conversions()); }

    std::unique_ptr<SystemModel> m = test::emptyModel();
    AnalogCopy a;
    std::uint32_t now = 5000;  // stamps before it wrap below zero: ages stay right on the unsigned counter
};

TEST_F(ServiceView, ExpanderRowsNameTheFamilyAndVersion) {
    // With dynamic routing a router gets its own row after the expanders.
    test::setDynamic(*m, true);
    m->ExpanderIdentity[0] = 0x25;
    test::addExpander(*m, 3, dynamicAddress(3), 2);
    m->ExpanderIdentity[3] = 0x31;
    test::addExpander(*m, 4, dynamicAddress(4), 3);
    m->ExpanderIdentity[4] = 0x02;
    test::addRouter(*m, 2);
    m->Routers[2].Identity = 0x47;
    const auto rows = ServiceExpanderRows(*m);
    ASSERT_EQ(rows.size(), 4u);
    // In each expected text the version is the identity's low hex digit: 0x25 gives v5, 0x47 gives
    // v7.
    EXPECT_EQ(rows[0].text, "CNTMEK 0, v5");
    EXPECT_EQ(rows[1].text, "TMEF 3, v1");
    EXPECT_EQ(rows[2].text, "Ostra 4, v2");
    EXPECT_EQ(rows[3].text, "Ostra-M 2, v7");
    EXPECT_TRUE(rows[3].router);
    EXPECT_EQ(rows[3].data, 2u);
    // A router row lists no devices.
    EXPECT_TRUE(ServiceDeviceRows(*m, rows[3]).empty());
    test::setDynamic(*m, false);
    // With static routing the router row drops out, leaving three.
    EXPECT_EQ(ServiceExpanderRows(*m).size(), 3u);
}

TEST_F(ServiceView, DeviceRowsListChildExpandersThenDevices) {
    test::addExpander(*m, 5, 0x100);
    test::addExpander(*m, 6, 0x300, 3);
    test::addExpander(*m, 7, 0x140);  // a grandchild: not listed under the CN
    test::addDevice(*m, 0, 1, 2, 1);
    test::addDevice(*m, 0, 50, 1);
    test::setComment(*m, 5, 0, "Cellar");
    // Child expanders come before the devices, and each device row's data is its address.
    const auto rows = ServiceDeviceRows(*m, ServiceExpanderRows(*m)[0]);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].text, "TMEK 5");
    EXPECT_EQ(rows[0].data, 0x10500u);
    EXPECT_EQ(rows[1].text, "Ostra 6");
    EXPECT_EQ(rows[2].text, "Pelmis-KHR");
    EXPECT_EQ(rows[2].data, 1u);
    EXPECT_EQ(rows[3].text, "Tamrel-R - GLOB");
    EXPECT_EQ(rows[3].data, 50u);
    // An expander row's cells take their comment from slot 0 of that expander.
    const ServiceCells child = ServiceRowCells(*m, a, rows[0].data, now, conversions());
    EXPECT_EQ(child.address, "1.0.0.0.0");
    EXPECT_EQ(child.comments, "Cellar");
}

TEST_F(ServiceView, FireDetectorCellsCarryTheirAges) {
    test::addDevice(*m, 0, 1, 2, 1);
    test::setComment(*m, 0, 1, "Hall");
    analog(0, 1, 0, 100, 64);
    ServiceCells c = cells(0, 1);
    EXPECT_EQ(c.address, "1");
    // A smoke value of 0 leaves the cell empty.
    EXPECT_EQ(c.smoke, "");
    EXPECT_EQ(c.temperature, "30.0 °C (100)  / 8''");
    EXPECT_EQ(c.contamination, "64 (50%)  / 9'");
    EXPECT_EQ(c.comments, "Hall");
    analog(0, 1, 12, 0, 0);
    c = cells(0, 1);
    EXPECT_EQ(c.smoke, "12  / 7''");
    // A raw temperature of 0 leaves its cell empty, while a contamination of 0 is still shown with
    // its age.
    EXPECT_EQ(c.temperature, "");
    EXPECT_EQ(c.contamination, "0  / 9'");
}

TEST_F(ServiceView, ContaminationPercentageBySubtype) {
    struct Case {
        int subtype;
        int level;
        const char* text;
    } cases[] = {
        {1, 64, "64 (50%)  / 9'"},
        {2, 127, "127 (99%)  / 9'"},
        {4, 96, "96 (50%)  / 9'"},
        {3, 64, "64  / 9'"},
        {1, 0xFF, ""},
    };
    // Each case puts the detector at address 1 again with the case's subtype and rewrites its
    // entry; subtype 3 shows the level with no percentage, and 0xFF shows nothing.
    for (const Case& c : cases) {
        test::addDevice(*m, 0, 1, 2, c.subtype);
        analog(0, 1, 0, 0, c.level);
        EXPECT_EQ(cells(0, 1).contamination, c.text) << c.subtype << " " << c.level;
    }
}

TEST_F(ServiceView, ThermistorShowsTemperatureFromTen) {
    test::addDevice(*m, 0, 2, 3, 2);
    // Raw 9 shows no temperature; a thermistor shows neither smoke nor contamination whatever its
    // entry holds.
    analog(0, 2, 5, 9, 0x40);
    ServiceCells c = cells(0, 2);
    EXPECT_EQ(c.temperature, "");
    EXPECT_EQ(c.smoke, "");
    EXPECT_EQ(c.contamination, "");
    analog(0, 2, 0, 10, 0xFF);
    EXPECT_EQ(cells(0, 2).temperature, "10.2 °C (10)  / 8''");
    test::addDevice(*m, 0, 2, 3, 1);  // another technological detector shows none
    EXPECT_EQ(cells(0, 2).temperature, "");
}

TEST_F(ServiceView, AddressesThirtyTwoApartShareAnEntry) {
    test::addDevice(*m, 0, 5, 2, 1);
    test::addDevice(*m, 0, 37, 2, 1);
    analog(0, 37, 21, 0, 0xFF);
    // Address 37 writes entry 5, so address 5 reads the same smoke, while each row's address cell
    // stays its own.
    EXPECT_EQ(cells(0, 5).smoke, "21  / 7''");
    EXPECT_EQ(cells(0, 37).smoke, "21  / 7''");
    EXPECT_EQ(cells(0, 37).address, "37");
}

TEST_F(ServiceView, CommentsAreCountedInCharactersNotBytes) {
    test::addDevice(*m, 0, 1, 1);
    // 31 Cyrillic letters in the model's code page: 62 bytes of UTF-8, all kept.
    std::string cyrillic(31, '\xC0');
    // Each 0xC0 byte becomes two bytes of UTF-8, and all 31 characters are kept.
    test::setComment(*m, 0, 1, cyrillic.c_str());
    const std::string comment = cells(0, 1).comments;
    EXPECT_EQ(comment.size(), 62u);
}

TEST_F(ServiceView, ExportFileNameAndText) {
    m->SystemCode = 0x2A;
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 126 and 11 are December 2026: "04 Dec
    // 26" in the name and 04/12/2026 in the text.
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 4;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    EXPECT_EQ(AnalogExportFileName(*m, t), "System 2A (04 Dec 26)");

    test::addDevice(*m, 0, 1, 2, 1);
    test::setComment(*m, 0, 1, "Hall");
    analog(0, 1, 12, 100, 64);
    test::addDevice(*m, 0, 2, 1);
    test::addDevice(*m, 0, 3, 3, 2);
    test::setComment(*m, 0, 3, "\xC7\xE0\xEB");  // "Зал"
    analog(0, 3, 0, 9, 0xFF);
    // Address 40 on the CN writes entry 8, yet neither it nor expander 3 with its lone device 40
    // appears in the export.
    test::addDevice(*m, 0, 40, 2, 4);
    analog(0, 40, 77, 0, 0xFF);
    test::addExpander(*m, 3, 0x200);
    test::addDevice(*m, 3, 40, 2, 1);
    test::addExpander(*m, 5, 0x300);
    // Address 32 of expander 5 uses entry 0; its contamination of 96 on subtype 4 is exported as
    // 50.0%.
    test::addDevice(*m, 5, 32, 2, 4);
    analog(5, 32, 0, 0, 96);

    const std::string header =
        "\nN \tDevice          \t\tSmoke\t\tTemp        \t\tContamination\t\tComments                       "
        " ";
    // Empty values keep their column's width, device 2 ends its line after its padded name, and
    // each expander's block ends with a blank line.
    const std::string expected =
        "Date and time: 04/12/2026 09:05:03\n"
        "System Code: 2A\n"
        "Ostra 0 " +
        header + "\n1 \tPelmis-KHR      \t\t12  \t\t100(30.0°C) \t\t50.0%\t\tHall" + std::string(28, ' ') +
        "\n2 \tTamrel-R        "
        "\n3 \tFenmor-R        \t\t    \t\t9  (0.0°C)  \t\t    \t\tЗал" +
        std::string(29, ' ') +
        "\n\n"
        "Ostra 5 " +
        header + "\n32\tZELTON-R        \t\t    \t\t            \t\t50.0%\n\n";
    EXPECT_EQ(AnalogExportText(*m, a, t, conversions()), expected);
}

}  // namespace
}  // namespace vessari
