#include <gtest/gtest.h>

#include "core/text/unicode.hpp"

namespace wendloft::unicode {
namespace {

TEST(Unicode, FullLowerCasing) {
  EXPECT_EQ(to_lower("HeLLo World"), "hello world");
  EXPECT_EQ(to_lower("\xC3\x84PFEL"), "\xC3\xA4pfel");         // Ä
  EXPECT_EQ(to_lower("\xCE\xA3\xCE\x91"), "\xCF\x83\xCE\xB1");  // ΣΑ
  EXPECT_EQ(to_lower("\xC4\xB0"), "i\xCC\x87");                 // İ: full mapping, two scalars
}

TEST(Unicode, WhiteSpaceAndClasses) {
  EXPECT_TRUE(is_white_space(U' '));
  EXPECT_TRUE(is_white_space(U'\u00A0'));
  EXPECT_TRUE(is_white_space(U'\u3000'));
  EXPECT_FALSE(is_white_space(U'x'));
  EXPECT_TRUE(is_alphanumeric(U'\u00E9'));
  EXPECT_TRUE(is_alphanumeric(U'7'));
  EXPECT_TRUE(is_alphanumeric(U'\u0663'));  // Arabic-Indic three
  EXPECT_FALSE(is_alphanumeric(U'-'));
  EXPECT_TRUE(is_letter(U'\u4E2D'));
  EXPECT_FALSE(is_letter(U'5'));
}

TEST(Unicode, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim_white_space("\u3000\t word \u00A0"), "word");
  EXPECT_EQ(trim_white_space("   "), "");
  EXPECT_EQ(trim_white_space("a b"), "a b");
  EXPECT_EQ(trim_white_space("x\xff"), "x\xff");
}

TEST(Unicode, Utf16ToUtf8ReplacesUnpairedSurrogates) {
  EXPECT_EQ(utf16_to_utf8(u"a\u00e9"), "a\xC3\xA9");
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
  EXPECT_EQ(utf16_to_utf8(std::u16string{u'a', 0xD800, u'b'}), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xDC00}), "\xEF\xBF\xBD");
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xD800}), "\xEF\xBF\xBD");
  EXPECT_EQ(utf8_to_utf16("a\xF0\x9F\x98\x80"), (std::u16string{u'a', 0xD83D, 0xDE00}));
}

TEST(Unicode, CountsScalarValues) {
  EXPECT_EQ(scalar_count("a\xC3\xA9\xF0\x9F\x98\x80"), 3u);
  EXPECT_EQ(code_points("\xff" "a"), (std::vector<char32_t>{0xFFFD, U'a'}));
}

TEST(Unicode, ValidUtf8) {
  for (const char* valid : {"", "plain", "\xC3\xA9", "\xF0\x9F\x98\x80"}) EXPECT_TRUE(is_valid_utf8(valid)) << valid;
  // A stray continuation byte, a cut sequence, an overlong form, an encoded surrogate.
  for (const char* invalid : {"\x80", "a\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xFF"})
    EXPECT_FALSE(is_valid_utf8(invalid)) << invalid;
}

}  // namespace
}  // namespace wendloft::unicode
