// Keypad user records: the user dialog's checks, storing, clearing, the table rows and the global check.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/pages/user_page.h"
#include "tests/editor/binder_checks.h"
#include "tests/editor/test_models.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

// CheckUserValues returns the first failing check's message, or nullptr when all pass; each case
// reaches a later check only by passing the earlier ones, e.g. "30" with "12"/"13" is within 1-30
// and is reported as a mismatch before its two-symbol length.
TEST(UserPage, DialogChecksInOrder) {
    struct Case {
        UserValues values;
        const char* failure;
    };
    // The first case has an empty number and unequal passwords yet reports the number, so the
    // range check comes first; the last two cases differ only in the fourth value, 0 against
    // 0x8000, which decides the partition check.
    const Case cases[] = {
        {{"", "12", "13", 0, ""}, "User must have number within the range 1-30"},
        {{"31", "1234", "1234", 1, ""}, "User must have number within the range 1-30"},
        {{"0", "1234", "1234", 1, ""}, "User must have number within the range 1-30"},
        {{"30", "12", "13", 0, ""}, "Password doesn't match"},
        {{"1", "12", "12", 0, ""}, "Password must have 4 symbols total"},
        {{"1", "", "", 0, ""}, "Password must have 4 symbols total"},
        {{"7", "0000", "0000", 0, "x"}, "The user isn't registered in any partition"},
        {{"7", "0000", "0000", 0x8000, ""}, nullptr},
    };
    for (const Case& c : cases) {
        const char* failure = CheckUserValues(c.values);
        EXPECT_STREQ(failure, c.failure) << c.values.number << " " << c.values.password;
    }
    // UserSlotOf maps the typed one-based number to a zero-based slot: "7" gives 6, and " 9x"
    // still gives 8 despite the leading space and trailing letter.
    EXPECT_EQ(UserSlotOf({"7"}), 6);
    EXPECT_EQ(UserSlotOf({" 9x"}), 8);
}

TEST(UserPage, StoreClearAndRows) {
    auto m = test::emptyModel();
    ClearUser(*m, 2, 4);
    const UserValues fresh = UserValuesOf(*m, 2, 4);
    EXPECT_EQ(fresh.number, "5");
    EXPECT_EQ(fresh.password, "");
    EXPECT_EQ(fresh.confirmation, "");
    EXPECT_EQ(FirstFreeUser(*m, 2), 0);

    // The name is cut to 15 characters; the code "0000" is stored as 0x0000, and the fourth value
    // 0x0005 sits in byte 2 and shows as "+" in the row's first and third partition columns.
    StoreUser(*m, 2, 4, {"5", "0000", "0000", 0x0005, "A name over fifteen"});
    const auto* user = reinterpret_cast<const std::uint8_t*>(&m->Expanders[2].Users[4]);
    const std::uint8_t stored[8] = {0x00, 0x00, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(user, stored, 8));
    EXPECT_STREQ(m->UserNames[2][4], "A name over fif");
    EXPECT_EQ(UserRowTexts(*m, 2, 4),
              (std::vector<std::string>{"P. 5", "+", "", "+", "", "", "", "", "", "", "", "", "", "", "", "",
                                        "", "A name over fif"}));
    // The digits are kept as hex nibbles, "4725" as 0x4725, and UserValuesOf reads them back as
    // the same text.
    StoreUser(*m, 2, 4, {"5", "4725", "4725", 1, ""});
    EXPECT_EQ(m->Expanders[2].Users[4].Code, 0x4725);
    EXPECT_EQ(UserValuesOf(*m, 2, 4).password, "4725");

    ClearUser(*m, 2, 4);
    const std::uint8_t cleared[8] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(user, cleared, 8));
    EXPECT_EQ(std::string(m->UserNames[2][4], 16), std::string(16, '\0'));

    // With every slot of node 3 stored, FirstFreeUser has nothing left to give and reports -1.
    for (int u = 0; u < kUserCount; ++u) StoreUser(*m, 3, u, {"1", "1111", "1111", 1, ""});
    EXPECT_EQ(FirstFreeUser(*m, 3), -1);
}

TEST(UserPage, GlobalControlOnlyWithYes) {
    auto m = test::emptyModel();
    test::ScriptedMessages messages;
    PageBinder page(kUserGlobalControlPage, {.model = m.get(), .node = 0, .messages = &messages});
    page.load();
    // Switching the mode on asks first: a No answer makes userSet refuse the value, a Yes lets it
    // through.
    messages.answer(MsgAnswer::No);
    EXPECT_FALSE(page.userSet(kGlobalControlId, 1));
    messages.answer(MsgAnswer::Yes);
    EXPECT_TRUE(page.userSet(kGlobalControlId, 1));
    EXPECT_TRUE(page.userSet(kGlobalControlId, 0));  // switching off asks nothing
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(
        messages.shown()[0].text,
        "Attention!\n\nMode of global partitions control from KMD\nsupported only by two-antenna TMEK.\n\n"
        "Should the mode be selected?");
    EXPECT_EQ(messages.shown()[0].caption, "Confirmation request");
    for (unsigned seed = 1; seed <= 3; ++seed)
        test::expectStoresOnlyNamedBits(kUserGlobalControlPage, {}, seed);
}

}  // namespace
}  // namespace vessari
