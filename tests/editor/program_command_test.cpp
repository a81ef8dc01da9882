// The static-routing master check before an expander is programmed, and the programming captions.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/program_command.h"
#include "tests/editor/test_models.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

// The refusal text expected when an expander's master was never programmed or is missing from the
// model; the tests compare it whole, unlike the mismatch text, whose opening alone is checked.
constexpr const char* kMasterText = "Expander has a master expander, which should be programmed first.";
constexpr const char* kUnsynchronizedCaption = "Expanders configuration unsynchronization";

using test::staticAddr;

// Zeroes the whole link-code entry before setting bytes 0 and 4, so a later call fully replaces an
// earlier one instead of leaving its other bytes behind.
void setLinkCode(ExpanderRecord& e, int index, std::uint8_t first, std::uint8_t fifth = 0) {
    std::memset(e.LinkCodes[index], 0, sizeof e.LinkCodes[index]);
    e.LinkCodes[index][0] = first;
    e.LinkCodes[index][4] = fifth;
}

// CN, expander 1 at 1.0.0.0.0 and expander 2 at 1.2.0.0.0 below it, link codes agreeing on every branch.
class MasterCheck : public ::testing::Test {
protected:
    // Each child's entry 0 is paired with its master's entry at the branch it hangs on. The CN's
    // entry 1 and expander 1's entry 0 both hold 0x11. Expander 1's entry 2 and expander 2's entry
    // 0 both hold 0x22. The tests rely on added expanders starting out programmed, since two of
    // them clear that bit to get a refusal.
    MasterCheck() {
        test::addExpander(*m, 0, 0);
        test::addExpander(*m, 1, staticAddr(1));
        test::addExpander(*m, 2, staticAddr(1, 2));
        setLinkCode(m->Expanders[0], 1, 0x11);
        setLinkCode(m->Expanders[1], 0, 0x11);
        setLinkCode(m->Expanders[1], 2, 0x22);
        setLinkCode(m->Expanders[2], 0, 0x22);
    }

    // Initialized before the constructor body runs, so the constructor can already fill the model.
    std::unique_ptr<SystemModel> m = test::emptyModel();
    test::ScriptedMessages messages;
};

TEST_F(MasterCheck, ProgrammedMasterWithTheSameBranchCodeAllowsIt) {
    EXPECT_TRUE(MasterAllowsProgramming(*m, 2, messages));
    EXPECT_TRUE(MasterAllowsProgramming(*m, 1, messages));
    // Only the first four bytes are kept in the expanders, so only they are compared.
    setLinkCode(m->Expanders[2], 0, 0x22, 0x99);
    // Byte 4 now differs (0x99 against 0), yet the check still passes.
    EXPECT_TRUE(MasterAllowsProgramming(*m, 2, messages));
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(MasterCheck, MasterNeverProgrammedIsNamedFirst) {
    // Both faults are present here: the master is unprogrammed and the branch codes differ (0x33
    // against 0x22). Only the master message appears, so the programmed check wins over the code
    // comparison.
    ExpanderStateBits::Programmed::assign(m->Expanders[1].ExpanderState, 0);
    setLinkCode(m->Expanders[2], 0, 0x33);
    EXPECT_FALSE(MasterAllowsProgramming(*m, 2, messages));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, kMasterText);
    EXPECT_EQ(messages.shown()[0].caption, "Programming error");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
    // The CN is the master of the first level.
    ExpanderStateBits::Programmed::assign(m->Expanders[0].ExpanderState, 0);
    EXPECT_FALSE(MasterAllowsProgramming(*m, 1, messages));
    // Messages accumulate across calls, so the newest one is the last text.
    EXPECT_EQ(messages.texts().back(), kMasterText);
}

TEST_F(MasterCheck, BranchCodesThatDifferAreRefused) {
    const struct {
        int expander;
        int master;
        int branch;
    } cases[] = {{2, 1, 2}, {1, 0, 1}};
    for (const auto& c : cases) {
        messages.clear();
        // Flipping the low bit of byte 3, the last compared byte, puts the mismatch at the edge of
        // the compared range. The flip is undone after the checks so the next case starts from
        // agreeing codes.
        m->Expanders[c.master].LinkCodes[c.branch][3] ^= 0x01;
        EXPECT_FALSE(MasterAllowsProgramming(*m, c.expander, messages)) << c.expander;
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].caption, kUnsynchronizedCaption);
        // rfind with start position 0 is a starts-with test; only the opening of the long text is
        // fixed here.
        EXPECT_EQ(messages.shown()[0].text.rfind(
                      "You are trying to program the expander, information about which\r\n"
                      "unknown to the program 'Talvoro'.",
                      0),
                  0u);
        m->Expanders[c.master].LinkCodes[c.branch][3] ^= 0x01;
    }
}

TEST_F(MasterCheck, CnMissingMasterAndDynamicRouting) {
    ExpanderStateBits::Programmed::assign(m->Expanders[1].ExpanderState, 0);
    // The CN has no master; a master the model lacks counts as never programmed.
    EXPECT_TRUE(MasterAllowsProgramming(*m, 0, messages));
    // Expander 3 at 3.1 hangs on expander 3's place at the first level, which the model does not
    // hold.
    test::addExpander(*m, 3, staticAddr(3, 1));
    EXPECT_FALSE(MasterAllowsProgramming(*m, 3, messages));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kMasterText});
    // Dynamic routing has no masters.
    messages.clear();
    // Expander 1 is still unprogrammed from the start of this test, yet expander 2 passes once
    // routing is dynamic.
    test::setDynamic(*m, true);
    EXPECT_TRUE(MasterAllowsProgramming(*m, 2, messages));
    EXPECT_TRUE(messages.texts().empty());
}

TEST(ProgramCaptions, NameTheNode) {
    EXPECT_EQ(ProgramExpanderCaption(3), "Programming progress of the expander 3");
    EXPECT_EQ(ProgramRouterCaption(19), "Router 19 programming is in progress");
}

}  // namespace
}  // namespace vessari
