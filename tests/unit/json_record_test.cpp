#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"

namespace wendloft::json {
namespace {

// A small record with each kind of field the program uses.
struct Sample {
  std::uint8_t level = 0;                      // required integer
  std::optional<double> score;                 // optional number
  std::optional<std::string> name;             // optional text
  bool flag = false;                           // defaulted: missing keeps false, null is an error
  std::optional<std::vector<std::string>> tags;
};

constexpr std::array<std::string_view, 5> kSampleFields{"level", "score", "name", "flag", "tags"};

std::expected<Sample, Error> read_sample(std::string_view text, ArrayLength length = ArrayLength::exactly(5)) {
  auto value = parse(text);
  if (!value) return std::unexpected(value.error());
  Sample sample;
  Record record(*value, "struct Sample", kSampleFields, length);
  record.required(0, sample.level).optional(1, sample.score).optional(2, sample.name).defaulted(3, sample.flag).optional(
      4, sample.tags);
  return record.finish(sample);
}

TEST(JsonRecord, ReadsObjectFormSkippingUnknownMembers) {
  auto sample = read_sample(R"({"extra":{"deep":[[{"x":1}]]},"level":5,"score":0.25,"name":"n",
                                "Level":"other case is unknown","tags":["a","b"],"flag":true})");
  ASSERT_TRUE(sample) << sample.error().message;
  EXPECT_EQ(sample->level, 5);
  EXPECT_EQ(sample->score, 0.25);
  EXPECT_EQ(sample->name, "n");
  EXPECT_TRUE(sample->flag);
  EXPECT_EQ(sample->tags, (std::vector<std::string>{"a", "b"}));
}

TEST(JsonRecord, NullAndMissingOptionalFieldsStayUnset) {
  auto sample = read_sample(R"({"level":0,"score":null})");
  ASSERT_TRUE(sample);
  EXPECT_FALSE(sample->score);
  EXPECT_FALSE(sample->name);
  EXPECT_FALSE(sample->flag);
}

TEST(JsonRecord, ArrayFormInDeclaredOrder) {
  auto sample = read_sample(R"([7, 1, null, false, []])");
  ASSERT_TRUE(sample) << sample.error().message;
  EXPECT_EQ(sample->level, 7);
  EXPECT_EQ(sample->score, 1.0);
  EXPECT_FALSE(sample->name);
  EXPECT_EQ(sample->tags, std::vector<std::string>{});
}

TEST(JsonRecord, ShortArraysWhereTheRecordAllowsThem) {
  auto sample = read_sample("[3]", ArrayLength{1, 5});
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->level, 3);
  EXPECT_FALSE(read_sample("[]", ArrayLength{1, 5}));
}

struct Failure {
  const char* name;
  const char* text;
  const char* message;
};

void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }

class JsonRecordFails : public ::testing::TestWithParam<Failure> {};

TEST_P(JsonRecordFails, WithMessage) {
  auto sample = read_sample(GetParam().text);
  ASSERT_FALSE(sample);
  EXPECT_EQ(sample.error().message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonRecordFails,
    ::testing::Values(
        Failure{"duplicate_known", R"({"level":1,"level":1})", "duplicate field `level`"},
        Failure{"missing_required", R"({"score":1})", "missing field `level`"},
        Failure{"integer_given_fraction", R"({"level":5.0})", "invalid type: floating point `5.0`, expected u8"},
        Failure{"integer_given_exponent", R"({"level":5e0})", "invalid type: floating point `5e0`, expected u8"},
        Failure{"integer_negative", R"({"level":-1})", "invalid value: integer `-1`, expected u8"},
        Failure{"integer_too_big", R"({"level":256})", "invalid value: integer `256`, expected u8"},
        Failure{"integer_2_pow_63", R"({"level":9223372036854775808})",
                "invalid value: integer `9223372036854775808`, expected u8"},
        Failure{"number_as_string", R"({"level":1,"score":"5"})", "invalid type: string \"5\", expected f64"},
        Failure{"null_for_defaulted", R"({"level":1,"flag":null})", "invalid type: null, expected a boolean"},
        Failure{"null_in_list", R"({"level":1,"tags":["a",null]})", "invalid type: null, expected a string"},
        Failure{"required_null", R"({"level":null})", "invalid type: null, expected u8"},
        Failure{"too_few", "[1,2,null,false]", "invalid length 4, expected struct Sample with 5 elements"},
        Failure{"too_many", "[1,2,null,false,[],0]", "invalid length 6, expected struct Sample with 5 elements"},
        Failure{"not_a_record", "\"level\"", "invalid type: string \"level\", expected struct Sample"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonRecord, DuplicateUnknownMembersAreSkipped) {
  auto sample = read_sample(R"({"x":1,"x":2,"level":1})");
  ASSERT_TRUE(sample);
}

TEST(JsonRecord, WideIntegerTypes) {
  auto value = parse("[9223372036854775807, 18446744073709551615, -9223372036854775808]");
  ASSERT_TRUE(value);
  EXPECT_EQ(read_as<std::int64_t>(value->items[0]).value(), INT64_MAX);
  EXPECT_EQ(read_as<std::uint64_t>(value->items[1]).value(), UINT64_MAX);
  EXPECT_EQ(read_as<std::int64_t>(value->items[2]).value(), INT64_MIN);
  EXPECT_FALSE(read_as<std::int64_t>(value->items[1]));
  EXPECT_FALSE(read_as<std::uint64_t>(value->items[2]));
}

}  // namespace
}  // namespace wendloft::json
