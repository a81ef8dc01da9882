// The IP-address control typed at as a whole: octets, dots, limits and what it reports.
#include "editor/ui/ip_address_edit.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace vessari {
namespace {

TEST(IpAddressEdit, TypedTextFillsTheOctetsInTurn) {
    const struct {
        std::uint32_t before;
        const char* typed;
        std::uint32_t after;
    } cases[] = {
        {0, "192.168.1.10", 0xC0A8010A},   // each octet replaced as it is reached
        {0xFFFFFFFF, "10.1", 0x0A01FFFF},  // the octets not reached stay
        {0, "256.1.2.3", 0x19010203},      // no octet above 255: the 6 is refused
        {0, "1..2", 0x01020000},           // a dot before any digit separates nothing
        {0, "255255.7", 0xFFFF0700},       // three digits move on by themselves
        {0, "1.2.3.4.5", 0x0102032D},      // the last octet has no next one
    };
    for (const auto& c : cases) {
        IpAddressEdit edit;
        edit.setAddress(c.before);
        QSignalSpy changed(&edit, &IpAddressEdit::addressChanged);
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.address(), c.after) << c.typed;
        ASSERT_FALSE(changed.isEmpty()) << c.typed;
        EXPECT_EQ(changed.last().at(0).value<std::uint32_t>(), c.after) << c.typed;
    }
}

}  // namespace
}  // namespace vessari
