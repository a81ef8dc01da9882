// Telephone boxes on the system device pages: their text comes as the pages keep it (Windows-1251), and the
// dial set's Cyrillic letters must pack like their Latin forms.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "editor/page_binder.h"
#include "editor/pages/dial_pages.h"
#include "editor/pages/gsm_pages.h"
#include "editor/pages/qv10_page.h"

namespace vessari {
namespace {

TEST(PhoneBoxes, CyrillicTeAndPeTypedIntoAPagePackAsWaitAndPause) {
    struct Case {
        const char* page;
        const PageSpec& pageSpec;
        int id;
        int firstByte;
    } cases[] = {
        {"autodialer", kDialPage, kDialPhoneIds[0], 0},
        {"GSM communicator", kGsmGeneralPage, kGsmMsPhoneIds[0], 0},
        {"Ethernet terminal", kQv10Page, kQv10PhoneIds[0], 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        std::array<std::uint8_t, 192> block{};
        PageBinder binder(c.pageSpec, {.block = block.data()});
        binder.load();
        // "Т5п" as the box hands it over: upper-case te, a digit, lower-case pe.
        ASSERT_TRUE(binder.userSetText(c.id,
                                       "\xD2"
                                       "5\xEF"));
        binder.store();
        const std::vector<std::uint8_t> packed(block.begin() + c.firstByte, block.begin() + c.firstByte + 3);
        EXPECT_EQ(packed, (std::vector<std::uint8_t>{0x5B, 0x0C, 0x00}));
    }
}

}  // namespace
}  // namespace vessari
