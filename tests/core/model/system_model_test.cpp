// Bit fields and the two topology address forms of the model.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/model/system_model.h"

namespace vessari {
namespace {

TEST(BitFields, DeviceWordFieldsSitOnTheirBits) {
    struct Case {
        std::uint32_t word;
        int address, present, type, partition, period, supervision, notProgrammed;
    };
    // Every case but the last sets one field to its largest value. Together they place Address on
    // bits 0-5, Present on 6, Type on 9-13, Partition on 14-17, SupervisionPeriod on 18-19,
    // Supervision on 20 and NotProgrammed on 21, with bits 7-8 in no field. The last case mixes
    // them: 0x003DD045 holds 5 in bits 0-5, bit 6 set, 8 in bits 9-13 and 7 in bits 14-17.
    const Case cases[] = {
        {0x00000000, 0, 0, 0, 0, 0, 0, 0},
        {0x0000003F, 63, 0, 0, 0, 0, 0, 0},
        {0x00000040, 0, 1, 0, 0, 0, 0, 0},
        {0x00003E00, 0, 0, 31, 0, 0, 0, 0},
        {0x0003C000, 0, 0, 0, 15, 0, 0, 0},
        {0x000C0000, 0, 0, 0, 0, 3, 0, 0},
        {0x00100000, 0, 0, 0, 0, 0, 1, 0},
        {0x00200000, 0, 0, 0, 0, 0, 0, 1},
        {0x003DD045, 5, 1, 8, 7, 3, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(DeviceWordBits::Address::get(c.word), static_cast<std::uint32_t>(c.address));
        EXPECT_EQ(DeviceWordBits::Present::get(c.word), static_cast<std::uint32_t>(c.present));
        EXPECT_EQ(DeviceWordBits::Type::get(c.word), static_cast<std::uint32_t>(c.type));
        EXPECT_EQ(DeviceWordBits::Partition::get(c.word), static_cast<std::uint32_t>(c.partition));
        EXPECT_EQ(DeviceWordBits::SupervisionPeriod::get(c.word), static_cast<std::uint32_t>(c.period));
        EXPECT_EQ(DeviceWordBits::Supervision::get(c.word), static_cast<std::uint32_t>(c.supervision));
        EXPECT_EQ(DeviceWordBits::NotProgrammed::get(c.word), static_cast<std::uint32_t>(c.notProgrammed));
    }
}

TEST(BitFields, SetTouchesOnlyItsOwnBitsAndMasksTheValue) {
    std::uint32_t h = 0xFFFFFFFF;
    // Clearing ExpanderType in all ones leaves 0xFFE7FFFF, so that field is bits 19-20 and no
    // other bit moved.
    ExpanderHeaderBits::ExpanderType::assign(h, 0);
    EXPECT_EQ(h, 0xFFE7FFFFu);
    ExpanderHeaderBits::Address::assign(h, 0x7FF);  // wider than 10 bits: cut to the field
    // The word is unchanged: the Address bits were already ones, and the extra high bit of 0x7FF
    // did not reach the cleared bits 19-20.
    EXPECT_EQ(h, 0xFFE7FFFFu);
    std::uint32_t r = 0;
    RouterFlagsBits::Address::assign(r, 0x3FF);
    // 0x3FF lands as 0x1FF8, so this Address field is ten bits wide and starts at bit 3.
    EXPECT_EQ(r, 0x1FF8u);
    RouterFlagsBits::Kind::assign(r, 0xF);
    // Kind adds 0x3C0000, bits 18-21, and leaves the Address bits set before it as they were.
    EXPECT_EQ(r, 0x3C1FF8u);
}

TEST(TopologyAddress, FormsAndTexts) {
    EXPECT_TRUE(isDynamicAddress(dynamicAddress(0)));
    EXPECT_TRUE(isDynamicAddress(dynamicAddress(31)));
    // Both cases fit 0x80 + 4·n: 0x80 + 20 = 0x94 for node 5, and 0x80 + 64 = 0xC0 for node 16.
    EXPECT_EQ(dynamicAddress(5), 0x94u);
    EXPECT_EQ(dynamicNodeNumber(0x94), 5);
    EXPECT_EQ(dynamicAddress(16), 0xC0u);
    // A static address in use never has the dynamic form: its top digit would be 0 below a set digit.
    EXPECT_FALSE(isDynamicAddress(0x100));
    EXPECT_FALSE(isDynamicAddress(0x000));
    EXPECT_FALSE(isDynamicAddress(0x1C0));

    struct Case {
        std::uint32_t address;
        const char* text;
        int depth;
    };
    // A static address reads as five two-bit digits from the top: 0x3E4 is 11 11 10 01 00, so
    // 3.3.2.1.0. Its depth counts the digits before the first 0, which gives 0x010 depth 0 despite
    // its set digit.
    const Case cases[] = {
        {0x000, "0.0.0.0.0", 0}, {0x100, "1.0.0.0.0", 1}, {0x240, "2.1.0.0.0", 2},
        {0x3E4, "3.3.2.1.0", 4}, {0x155, "1.1.1.1.1", 5}, {0x010, "0.0.1.0.0", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatStaticAddress(c.address), c.text);
        EXPECT_EQ(staticDepth(c.address), c.depth) << c.text;
    }
}

TEST(TopologyAddress, DeviceAddressTextFollowsTheRouting) {
    auto m = std::make_unique<SystemModel>();
    // Zeroing the whole model leaves the expander's address and the routing flag as the only
    // inputs set below.
    std::memset(m.get(), 0, sizeof *m);
    ExpanderHeaderBits::Address::assign(m->Expanders[3].ExpanderHeader, 0x240);
    EXPECT_EQ(formatDeviceAddress(*m, 3, 17), "2.1.0.0.0:17");
    SystemFlagsBits::DynamicRouting::assign(m->SystemFlags, 1);
    // With dynamic routing, the same expander is shown by its index 3 instead of its stored static
    // address.
    EXPECT_EQ(formatDeviceAddress(*m, 3, 17), "3:17");
}

}  // namespace
}  // namespace vessari
