#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "core/json/reader.hpp"
#include "core/json/writer.hpp"

namespace wendloft::json {
namespace {

TEST(JsonWriter, FormatsF64Shortest) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.6, "0.6"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0, "1.0"},
      {5.0, "5.0"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {1e21, "1e21"},
      {1e-7, "1e-7"},
      {123456.0, "123456.0"},
      {1e5, "100000.0"},
      {2e5, "200000.0"},
      {-3e5, "-300000.0"},
      {1e6, "1000000.0"},
      {1.5e6, "1500000.0"},
      {1e15, "1000000000000000.0"},
      {9007199254740993e0, "9007199254740992.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e16"},
      {1.5e5 + 0.5, "150000.5"},
      {-2.5, "-2.5"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_f64(c.value), c.text) << c.value;
}

TEST(JsonWriter, F64RoundTripsThroughTheReader) {
  std::mt19937_64 random(20261221);
  for (int i = 0; i < 20'000; ++i) {
    const double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    const std::string text = format_f64(value);
    auto parsed = parse(text);
    ASSERT_TRUE(parsed) << text;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(parsed->number), std::bit_cast<std::uint64_t>(value)) << text;
  }
}

TEST(JsonWriter, EscapesStrings) {
  std::string out;
  append_quoted(out, std::string("q\"b\\n\n\t\x01\x1f\x7f\xC3\xA9", 12));
  EXPECT_EQ(out, "\"q\\\"b\\\\n\\n\\t\\u0001\\u001f\x7f\xC3\xA9\"");
}

TEST(JsonWriter, ReplacesInvalidUtf8SoOutputAlwaysReadsBack) {
  std::string out;
  append_quoted(out, "a\xff" "b\xC3");
  EXPECT_EQ(out, "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\"");
  EXPECT_TRUE(parse(out));
}

TEST(JsonWriter, CompactAndPrettyForms) {
  auto build = [](Writer& w) {
    w.begin_object();
    w.key("b");
    w.integer(1);
    w.key("list");
    w.begin_array();
    w.string("x");
    w.null();
    w.end_array();
    w.key("empty");
    w.begin_array();
    w.end_array();
    w.key("obj");
    w.begin_object();
    w.end_object();
    w.key("f");
    w.number(5);
    w.end_object();
  };
  Writer compact(Style::compact);
  build(compact);
  EXPECT_EQ(compact.text(), R"({"b":1,"list":["x",null],"empty":[],"obj":{},"f":5.0})");
  Writer pretty(Style::pretty);
  build(pretty);
  EXPECT_EQ(pretty.text(),
            "{\n  \"b\": 1,\n  \"list\": [\n    \"x\",\n    null\n  ],\n  \"empty\": [],\n  \"obj\": {},\n"
            "  \"f\": 5.0\n}");
}

TEST(JsonWriter, FreeFormObjectsSortKeysByBytes) {
  Value value = Value::object();
  value.set("b", Value::from_int(2)).set("B", Value::from_bool(true)).set("\xC3\xA9", Value::null_value());
  value.set("a", Value::object().set("z", Value::from_int(1)).set("y", Value::from_double(0.5)));
  EXPECT_EQ(to_compact(value), "{\"B\":true,\"a\":{\"y\":0.5,\"z\":1},\"b\":2,\"\xC3\xA9\":null}");
}

TEST(JsonWriter, ParsedValueWritesBackInOrder) {
  auto value = parse(R"({"z":[1,2.50,"s"],"a":{"k":null}})");
  ASSERT_TRUE(value);
  Writer writer;
  writer.value_in_order(*value);
  EXPECT_EQ(writer.text(), R"({"z":[1,2.50,"s"],"a":{"k":null}})");
}

}  // namespace
}  // namespace wendloft::json
