// String tables: texts by language base and id, and their one substituted value.
#include <gtest/gtest.h>

#include "utilities/common/string_table.h"

namespace vessari {
namespace {

// Russian texts sit at their bare ids, 12 and 16, and English copies at base 500 plus the same
// ids, 512 and 516.
const StringTable kSampleTable{
    {12, "канал %d"}, {512, "channel %d"}, {16, "Занят порт %s"}, {516, "The port %s is busy"}};

TEST(StringTableTest, TextsComeByBasePlusIdAndMissingOnesAreEmpty) {
    EXPECT_EQ(kSampleTable.text(kLanguageRussian, 12), "канал %d");
    EXPECT_EQ(kSampleTable.text(kLanguageEnglish, 12), "channel %d");
    // Base 250 gives key 262, which is absent, so the text is empty rather than falling back to
    // another language.
    EXPECT_EQ(kSampleTable.text(250, 12), "");
    EXPECT_EQ(kSampleTable.text(kLanguageEnglish, 13), "");
}

TEST(StringTableTest, FormatReplacesTheOnePlaceholder) {
    EXPECT_EQ(kSampleTable.format(kLanguageEnglish, 12, 7), "channel 7");
    EXPECT_EQ(kSampleTable.format(kLanguageRussian, 16, std::string("COM3")), "Занят порт COM3");
    // A percent sign with no conversion letter after it is not a placeholder, so "x" is dropped
    // and the text comes back unchanged.
    EXPECT_EQ(substituteText("100%", "x"), "100%");
}

}  // namespace
}  // namespace vessari
