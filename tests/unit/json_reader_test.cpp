#include <gtest/gtest.h>

#include <string>

#include "core/json/reader.hpp"

namespace wendloft::json {
namespace {

TEST(JsonReader, KeepsMemberOrderDuplicatesAndLiterals) {
  auto value = parse(R"( {"b": 1, "a": [true, null, "x"], "b": -2.50e1} )");
  ASSERT_TRUE(value) << value.error().message;
  ASSERT_EQ(value->type, Type::object);
  ASSERT_EQ(value->members.size(), 3u);
  EXPECT_EQ(value->members[0].key, "b");
  EXPECT_EQ(value->members[1].key, "a");
  EXPECT_EQ(value->members[2].key, "b");
  EXPECT_EQ(value->members[2].value.text, "-2.50e1");
  EXPECT_DOUBLE_EQ(value->members[2].value.number, -25.0);
  EXPECT_FALSE(value->members[2].value.is_integer_literal());
  EXPECT_TRUE(value->members[0].value.is_integer_literal());
  const auto& items = value->members[1].value.items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(items[0].boolean);
  EXPECT_TRUE(items[1].is_null());
  EXPECT_EQ(items[2].text, "x");
}

TEST(JsonReader, ReadsEscapesAndSurrogatePairs) {
  auto value = parse(R"("a\"\\\n\u00e9\ud83d\ude00")");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->text, "a\"\\\n\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(JsonReader, KeepsLargeIntegerLiterals) {
  auto big = parse("18446744073709551616");  // 2^64: beyond every integer type
  ASSERT_TRUE(big);
  EXPECT_EQ(big->text, "18446744073709551616");
  EXPECT_TRUE(big->is_integer_literal());
  auto two63 = parse("9223372036854775808");
  ASSERT_TRUE(two63);
  EXPECT_EQ(two63->text, "9223372036854775808");
}

struct RejectCase {
  const char* name;
  std::string text;
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class JsonReaderRejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(JsonReaderRejects, Document) {
  auto value = parse(GetParam().text);
  EXPECT_FALSE(value) << "accepted: " << GetParam().text;
  if (!value) {
    EXPECT_FALSE(value.error().message.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonReaderRejects,
    ::testing::Values(RejectCase{"empty", ""}, RejectCase{"only_space", "  \n"},
                      RejectCase{"trailing_value", "{} {}"}, RejectCase{"trailing_text", "1 x"},
                      RejectCase{"trailing_comma", "[1,]"}, RejectCase{"byte_order_mark", "\xEF\xBB\xBF{}"},
                      RejectCase{"comment", "{} // note"}, RejectCase{"overflow_to_infinity", "1e400"},
                      RejectCase{"negative_overflow", "[-1e400]"}, RejectCase{"lone_high_surrogate", R"("\ud800")"},
                      RejectCase{"lone_low_surrogate", R"("\udc00x")"}, RejectCase{"invalid_utf8", "\"\xff\""},
                      RejectCase{"control_in_string", "\"a\nb\""}, RejectCase{"single_quotes", "'a'"},
                      RejectCase{"nan_literal", "NaN"}, RejectCase{"leading_zero", "01"},
                      RejectCase{"nul_after_the_value", std::string("{}\0{\"a\":1}", 10)},
                      RejectCase{"nul_at_the_end", std::string("{\"a\":1}\0", 8)},
                      RejectCase{"nul_after_a_number", std::string("1\0", 2)}, RejectCase{"only_nul", std::string(1, '\0')},
                      RejectCase{"nul_inside_a_string", std::string("[\"a\0b\"]", 7)},
                      RejectCase{"deep_arrays", std::string(10'000, '[') + std::string(10'000, ']')},
                      RejectCase{"deep_objects", [] {
                                   std::string text;
                                   for (int i = 0; i < 10'000; ++i) text += "{\"a\":";
                                   return text + "1" + std::string(10'000, '}');
                                 }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonReader, AcceptsDepthUpToTheCap) {
  EXPECT_TRUE(parse(std::string(MAX_DEPTH, '[') + std::string(MAX_DEPTH, ']')));
  EXPECT_FALSE(parse(std::string(MAX_DEPTH + 1, '[') + std::string(MAX_DEPTH + 1, ']')));
}

TEST(JsonReader, AllowsWhiteSpaceAroundTheValue) {
  auto value = parse(" \t\r\n[1] \t\r\n");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->items.size(), 1u);
}

}  // namespace
}  // namespace wendloft::json
