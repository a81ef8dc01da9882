// The signal-line tables: Sorvel-512 codes and checks, Lumeri-2K/4K addresses, Lumeri-240 rows and fills.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/model/device_names.h"
#include "editor/pages/lumeri_240_page.h"
#include "editor/pages/lumeri_2k_page.h"
#include "editor/pages/sorvel_page.h"
#include "tests/editor/binder_checks.h"
#include "tests/editor/test_models.h"

namespace vessari {
namespace {

using test::byteAt;

// The CN's partition 7 maps to global partition 16, and expander 2's partition 1 to global 3.
// Every global code is 0xFF, meaning none, and global g has number g+1.
std::unique_ptr<SystemModel> sorvelModel() {
    auto m = test::emptyModel();
    test::addExpander(*m, 0, 0);
    test::addExpander(*m, 2, 0x200);
    PartitionBits::GlobalPartition::assign(m->Expanders[2].Partitions[1].Word0, 3);
    PartitionBits::GlobalPartition::assign(m->Expanders[0].Partitions[7].Word0, 16);
    std::memset(m->GlobalPartitionCodes, 0xFF, sizeof m->GlobalPartitionCodes);
    for (int g = 0; g < kGlobalPartitionCount; ++g)
        m->SorvelPartitionNumbers[g] = static_cast<std::uint8_t>(g + 1);
    return m;
}

TEST(SorvelPage, CodeListKeepsOnlyUsedPartitions) {
    auto m = sorvelModel();
    m->GlobalPartitionCodes[4][0] = 0x12;  // global partition 5: no expander uses it
    // A partition of an absent expander does not count.
    PartitionBits::GlobalPartition::assign(m->Expanders[9].Partitions[0].Word0, 5);
    m->GlobalPartitionCodes[15][0] = 0x98;
    m->GlobalPartitionCodes[15][1] = 0x76;
    // Rows are kept only for global partitions that a present expander uses, here 3 and 16. Global
    // 5's code and number are reset to 0xFF.
    const auto rows = FillCodeList(*m);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].partition, "R. 3");
    EXPECT_EQ(rows[0].number, "3");
    // " " marks a partition whose code is still 0xFF, and "+" one with a code.
    EXPECT_EQ(rows[0].code, " ");
    EXPECT_EQ(rows[1].partition, "R. 16");
    EXPECT_EQ(rows[1].code, "+");
    EXPECT_EQ(m->GlobalPartitionCodes[4][0], 0xFF);
    EXPECT_EQ(m->SorvelPartitionNumbers[4], 0xFF);
    // Codes pack two digits per byte, high nibble first: 0x98 0x76 reads "9876". Global g sits at
    // index g-1.
    EXPECT_EQ(PasswordValuesOf(*m, 15).code, "9876");
    EXPECT_EQ(PasswordValuesOf(*m, 2).code, "");
}

TEST(SorvelPage, PasswordChecksInOrder) {
    auto m = sorvelModel();
    // Gives global 16 the number 9, so the first case below clashes with it.
    StorePassword(*m, 15, {"5678", 9, ""});
    struct Case {
        PasswordValues values;
        const char* refusal;
    };
    // The clash is reported before the length check, and the length check before the confirmation
    // check. An empty confirmation of a new code counts as a mismatch.
    const Case cases[] = {
        {{"1234", 9, "1234"},
         "Partition 9 in the SL of ''Sorvel-512'' is already associated with by the global partition, which "
         "number 16."},
        {{"12", 3, "12"}, "Partition access password must consist of 4 numbers!"},
        {{"1234", 3, "1243"}, "Access password and confirmed access password mismatch!"},
        {{"1234", 3, ""}, "Access password and confirmed access password mismatch!"},
        {{"1234", 3, "1234"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckPassword(*m, 2, c.values), c.refusal) << c.values.code;
    // The stored code again with an empty confirmation is accepted; its own number is no clash.
    EXPECT_EQ(CheckPassword(*m, 15, {"5678", 9, ""}), "");

    StorePassword(*m, 2, {"1234", 3, "1234"});
    // Raw model offsets pin the layout: the code "1234" of index 2 lands as 0x12 0x34, and its
    // number 3 lies further on.
    EXPECT_EQ(byteAt(*m, 73978), 0x12);
    EXPECT_EQ(byteAt(*m, 73979), 0x34);
    EXPECT_EQ(byteAt(*m, 74008), 3);
}

TEST(SorvelPage, ChecksAndBase) {
    auto m = sorvelModel();
    SystemFlagsBits::SorvelBase::assign(m->SystemFlags, 12);
    PageBinder page(kSorvelPage, {.model = m.get()});
    page.load();
    // With support off, the list and the autonomous box are disabled.
    EXPECT_FALSE(SorvelListEnabled(page));
    EXPECT_FALSE(page.isEnabled(kAutonomousId));
    page.userSet(kSorvelSupportId, 1);
    EXPECT_TRUE(page.isEnabled(kSorvelBaseId));
    page.userSet(kAutonomousId, 1);
    // Turning autonomous on zeroes the base, which had been loaded as 12, and disables the base
    // edit.
    EXPECT_EQ(page.value(kSorvelBaseId), 0);
    EXPECT_FALSE(page.isEnabled(kSorvelBaseId));
    page.store();
    EXPECT_EQ(SystemFlagsBits::SorvelBase::get(m->SystemFlags), 0u);
    EXPECT_TRUE(SystemFlagsBits::AutonomousMode::test(m->SystemFlags));
    for (unsigned seed = 1; seed <= 3; ++seed) test::expectStoresOnlyNamedBits(kSorvelPage, {}, seed);
}

TEST(Lumeri2KPage, RowsLoopListAndDialogChoice) {
    auto m = test::emptyModel();
    std::memset(m->Lumeri2KTable, 0xFF, sizeof m->Lumeri2KTable);
    // Expander choice 4 means expander 3 and partition choice 4 means partition 5. The byte gets
    // the expander in its high nibble and the partition minus one in its low nibble: 0x34.
    StoreLumeri2KChoice(*m, 2, {4, 4});  // expander 3, partition 5
    EXPECT_EQ(byteAt(*m, 9), 0x34);
    EXPECT_EQ(Lumeri2KRow(*m, 2), (std::array<std::string, 3>{"2", "3", "5"}));
    // An address whose byte is 0xFF shows dashes, and its expander choice reads 0, meaning none.
    EXPECT_EQ(Lumeri2KRow(*m, 1), (std::array<std::string, 3>{"1", "-", "-"}));
    EXPECT_EQ(Lumeri2KChoiceOf(*m, 2).expander, 4);
    EXPECT_EQ(Lumeri2KChoiceOf(*m, 2).partition, 4);
    EXPECT_EQ(Lumeri2KChoiceOf(*m, 1).expander, 0);

    StoreLumeri2KChoice(*m, 9, {1, 0});  // address 9 is past the loop list
    const auto items = LoopSupervisionItems(*m);
    // Only address 2 joins the first item; address 9's entry is past the list.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].text, "2");
    ModelFlagsBits::LoopSupervision::assign(m->ModelFlags, 2);
    EXPECT_EQ(LoopSupervisionIndex(*m, items), 1);
    ModelFlagsBits::LoopSupervision::assign(m->ModelFlags, 5);
    // A flag value with no item in the list falls back to index 0.
    EXPECT_EQ(LoopSupervisionIndex(*m, items), 0);
    StoreLoopSupervision(*m, 2);
    EXPECT_EQ(ModelFlagsBits::LoopSupervision::get(m->ModelFlags), 2u);

    StoreLumeri2KChoice(*m, 2, {0, 7});
    // Expander choice 0 clears the byte to 0xFF whatever partition is chosen.
    EXPECT_EQ(byteAt(*m, 9), 0xFF);
    // Expander 15 offers no partition 16: its code would read back as no entry.
    EXPECT_EQ(Lumeri2KPartitionCount(16), 15);
    EXPECT_EQ(Lumeri2KPartitionCount(1), 16);
}

std::unique_ptr<SystemModel> lumeri240Model() {
    auto m = test::emptyModel();
    for (auto& entry : m->Lumeri240Table) entry = kLumeri240Empty;
    // Every entry is empty except the base entry, which holds 1.
    m->Lumeri240Table[kLumeri240BaseEntry] = 1;
    test::addExpander(*m, 0, 0, 2);
    return m;
}

TEST(Lumeri240Page, RowsFromTheBase) {
    auto m = lumeri240Model();
    test::addDevice(*m, 0, 4, 3);
    m->Lumeri240Table[1] = Lumeri240Entry(0, 0);
    m->Lumeri240Table[2] = Lumeri240Entry(0, 4);
    PageBinder page(kLumeri240Page, {.model = m.get()});
    page.load();
    EXPECT_EQ(page.value(kLumeri240BaseId), 1);
    // The typed base is written at once, so the rows start at address 10. That gives 240 - 10 + 1
    // = 231 rows.
    page.userSet(kLumeri240BaseId, 10);
    auto rows = FillRows(*m);
    ASSERT_EQ(rows.size(), 231u);
    EXPECT_EQ(rows.front().address, "10");
    EXPECT_EQ(rows.back().address, "240");
    // Row k shows table entry k+1 at address base + k; entry 1, holding expander 0 device 0, names
    // the CN itself.
    EXPECT_EQ(rows[0].expander, "0");
    EXPECT_EQ(rows[0].device, "Ostra");
    EXPECT_EQ(rows[1].device, std::string("4 ") + DeviceShortName(3, 0));
    EXPECT_EQ(rows[2].device, "-");
    page.userSet(kLumeri240BaseId, 241);
    // 241 lies outside the accepted range, so the base reads 0. There are then 241 rows, for
    // addresses 0 to 240, ending at entry 241.
    EXPECT_EQ(Lumeri240Base(*m), 0);
    rows = FillRows(*m);
    ASSERT_EQ(rows.size(), 241u);
    EXPECT_EQ(rows.front().address, "0");
    EXPECT_EQ(rows.back().entry, 241);
    // The base edit's table stores nothing on OK: a typed base is written at once.
    for (unsigned seed = 1; seed <= 3; ++seed) test::expectStoresOnlyNamedBits(kLumeri240Page, {}, seed);
}

TEST(Lumeri240Page, AutomaticFill) {
    auto m = lumeri240Model();
    test::addDevice(*m, 0, 1, 2);
    test::addDevice(*m, 0, 2, 3);
    test::addDevice(*m, 0, 3, 1);   // a type the signal line does not show
    test::addDevice(*m, 0, 33, 2);  // past slot 32
    test::addExpander(*m, 1, dynamicAddress(1));
    test::addDevice(*m, 1, 1, 11);
    // The expected bytes are compared raw at a fixed model offset, and the fill leaves the base at
    // 1.
    FillAddressTable(*m, false);
    const std::uint8_t expected[] = {0x00, 0x00, 0x08, 0x00, 0x08, 0x01, 0x08, 0x20, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(reinterpret_cast<const std::uint8_t*>(m.get()) + 40680, expected, sizeof expected),
              0);
    EXPECT_EQ(Lumeri240Base(*m), 1);
    FillAddressTable(*m, true);
    // With true, entries 4 and 5 differ from the false fill.
    EXPECT_EQ(m->Lumeri240Table[4], 0x2000);
    EXPECT_EQ(m->Lumeri240Table[5], 0x2008);

    // Eight expanders of 32 devices: 264 entries would be needed; the fill ends at entry 240.
    auto full = lumeri240Model();
    for (int x = 0; x < 8; ++x) {
        if (x) test::addExpander(*full, x, dynamicAddress(x));
        for (int slot = 1; slot <= 32; ++slot) test::addDevice(*full, x, slot, 2);
    }
    full->Lumeri240Table[241] = 0x1234;
    FillAddressTable(*full, true);
    // Entry 240 ends with expander 7 device 8. Entry 241, preset to 0x1234, is reset to empty,
    // while entry 255 still holds 1.
    EXPECT_EQ(full->Lumeri240Table[240], Lumeri240Entry(7, 8));
    EXPECT_EQ(full->Lumeri240Table[241], kLumeri240Empty);
    EXPECT_EQ(full->Lumeri240Table[255], 1);
}

TEST(Lumeri240Page, DialogListsAndDuplicates) {
    auto m = lumeri240Model();
    for (int x = 1; x < 8; ++x) test::addExpander(*m, x, dynamicAddress(x));
    test::addDevice(*m, 7, 32, 4);
    test::addDevice(*m, 0, 1, 13);
    test::addDevice(*m, 0, 2, 1);
    const auto expanders = Lumeri240ExpanderItems(*m);
    // "No" comes first, then the CN and expanders 1-7.
    ASSERT_EQ(expanders.size(), 9u);
    EXPECT_EQ(expanders[0].text, "No");
    const auto devices = Lumeri240DeviceItems(*m, 0);
    // The CN's device of type 1 is not offered: the list has the CN itself and its device 1 (value
    // 1).
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].text, "Ostra");
    EXPECT_EQ(devices[1].value, 1);
    // Expander choice -1, "No", offers no devices.
    EXPECT_TRUE(Lumeri240DeviceItems(*m, -1).empty());

    // Expander 7 device 32 (0xFF08) beside empty entries, and the CN beside its device 1.
    EXPECT_EQ(Lumeri240Entry(7, 32), 0xFF08);
    EXPECT_EQ(CheckLumeri240Entry(*m, 5, Lumeri240Entry(7, 32)), "");
    m->Lumeri240Table[1] = Lumeri240Entry(0, 1);
    EXPECT_EQ(CheckLumeri240Entry(*m, 2, Lumeri240Entry(0, 0)), "");
    m->Lumeri240Table[2] = Lumeri240Entry(0, 0);
    // Table entry 1 sits at the base address 1, so the clash names address 1.
    EXPECT_EQ(CheckLumeri240Entry(*m, 3, Lumeri240Entry(0, 1)),
              "Selected device is being displayed\nin the signal line at address 1!");
    EXPECT_EQ(CheckLumeri240Entry(*m, 1, Lumeri240Entry(0, 1)), "");  // its own entry
    // An empty entry never counts as a duplicate.
    EXPECT_EQ(CheckLumeri240Entry(*m, 3, kLumeri240Empty), "");
}

}  // namespace
}  // namespace vessari
