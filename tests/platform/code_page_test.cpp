// Windows-1251 conversion, checked against the C library's own converter.
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "platform/code_page.h"

namespace vessari {
namespace {

// Converts one byte through the C library's iconv, returning an empty string when the CP1251
// converter cannot be opened or the byte does not convert; eight output bytes cover the longest
// UTF-8 sequence.
std::string iconvCp1251ToUtf8(unsigned char byte) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    const auto r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) return {};
    // The bytes written are the buffer's size less what iconv left unused.
    return std::string(out, sizeof out - outLeft);
}

// Skips the whole test when iconv cannot convert even 'A'; otherwise each byte from 1 to 255 must
// decode as iconv decodes it and encode back to itself.
TEST(CodePage, EveryByteMatchesTheSystemConverter) {
    if (iconvCp1251ToUtf8('A').empty()) GTEST_SKIP() << "no CP1251 converter on this system";
    for (int b = 1; b < 256; ++b) {
        if (b == 0x98) continue;  // unassigned
        const std::string expected = iconvCp1251ToUtf8(static_cast<unsigned char>(b));
        const std::string actual = cp1251ToUtf8(std::string(1, static_cast<char>(b)));
        ASSERT_EQ(actual, expected) << "byte " << b;
        ASSERT_EQ(utf8ToCp1251(actual), std::string(1, static_cast<char>(b))) << "byte " << b;
    }
}

TEST(CodePage, CyrillicNamesRoundTrip) {
    const std::string name = "Склад №2, ёлка";
    const std::string bytes = utf8ToCp1251(name);
    // Every character here takes one byte: five letters, space, №, 2, comma, space and four
    // letters make 14, and № lands at index 6.
    EXPECT_EQ(bytes.size(), 14u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xD1);  // С
    EXPECT_EQ(static_cast<unsigned char>(bytes[6]), 0xB9);  // №
    EXPECT_EQ(cp1251ToUtf8(bytes), name);
}

TEST(CodePage, UnmappableAndMalformedBecomeQuestionMarks) {
    EXPECT_EQ(utf8ToCp1251("a\xE4\xB8\xAD" "b"), "a?b");  // a CJK character
    EXPECT_EQ(utf8ToCp1251("a\xC3"), "a?");               // cut-off sequence
    EXPECT_EQ(utf8ToCp1251("\xFF"), "?");
    // A byte with no character decodes to U+FFFD, the replacement character.
    EXPECT_EQ(cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");
}

// Ten letters written into an eight-byte field keep seven, followed by a terminating NUL.
TEST(CodePage, FixedFieldsAreTerminatedAndBounded) {
    char field[8];
    setFieldText(field, sizeof field, "ABCDEFGHIJ");
    EXPECT_EQ(fieldText(field, sizeof field), "ABCDEFG");
    EXPECT_EQ(field[7], '\0');
    char full[4] = {'W', 'X', 'Y', 'Z'};  // no NUL: stops at the field's end
    EXPECT_EQ(fieldText(full, sizeof full), "WXYZ");
}

}  // namespace
}  // namespace vessari
