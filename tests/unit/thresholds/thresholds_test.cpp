#include <gtest/gtest.h>

#include <string>

#include "core/json/reader.hpp"
#include "core/thresholds/thresholds.hpp"

namespace wendloft {
namespace {

std::expected<Thresholds, json::Error> thresholds_from(std::string_view text) {
  return deserialize_thresholds(*json::parse(text));
}

std::expected<ServerSettings, json::Error> settings_from(std::string_view text) {
  return read_server_settings(*json::parse(text));
}

TEST(Thresholds, ReadsBothCutOffs) {
  auto integers = thresholds_from(R"({"urgent": 1, "note": {"x": [1]}, "digest": 1})");
  ASSERT_TRUE(integers) << integers.error().message;
  EXPECT_EQ(*integers, (Thresholds{1.0, 1.0}));
  // Neither range nor order is checked.
  EXPECT_EQ(*thresholds_from(R"({"digest": 0.95, "urgent": -2.5})"), (Thresholds{0.95, -2.5}));
}

TEST(Thresholds, Errors) {
  for (const char* text : {R"({"digest": 0.6})", R"({"urgent": 0.9})", "null", "[0.6, 0.9]", "0.6",
                           R"({"digest": 0.6, "urgent": 0.9, "digest": 0.5})", R"({"digest": "0.6", "urgent": 0.9})",
                           R"({"digest": 0.6, "urgent": null})"}) {
    EXPECT_FALSE(thresholds_from(text)) << text;
  }
}

TEST(Thresholds, WritesObjectWithTwoNumbers) {
  json::Writer writer;
  write_thresholds({1.0, 0.25}, writer);
  EXPECT_EQ(writer.text(), R"({"digest":1.0,"urgent":0.25})");
}

constexpr std::string_view kSettings =
    R"({"name": "Sam", "tz": "Europe/Oslo", "digest_freq": "daily", "digest_hour": 7,
        "thresholds": {"digest": 0.6, "urgent": 0.9})";

TEST(ServerSettings, ReadsRequiredMembersAndOptionalTestEnd) {
  auto plain = settings_from(std::string(kSettings) + "}");
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_EQ(plain->name, "Sam");
  EXPECT_EQ(plain->tz, "Europe/Oslo");
  EXPECT_EQ(plain->digest_freq, "daily");
  EXPECT_EQ(plain->digest_hour, 7);
  EXPECT_EQ(plain->thresholds, (Thresholds{0.6, 0.9}));
  EXPECT_FALSE(plain->test_until);

  EXPECT_FALSE(settings_from(std::string(kSettings) + R"(, "test_until": null})")->test_until);
  EXPECT_EQ(settings_from(std::string(kSettings) + R"(, "test_until": "2026-12-21T05:00:00Z", "x": [null]})")->test_until,
            "2026-12-21T05:00:00Z");
  EXPECT_EQ(settings_from(R"({"name": "", "tz": "", "digest_freq": "", "digest_hour": 200,
                             "thresholds": {"digest": 0, "urgent": 0}})")
                ->digest_hour,
            200);
}

TEST(ServerSettings, Errors) {
  const std::string base = R"("name": "n", "tz": "t", "digest_freq": "f", "thresholds": {"digest": 0.6, "urgent": 0.9})";
  for (const std::string& text : {
           "{" + base + R"(, "digest_hour": 7.0})",
           "{" + base + R"(, "digest_hour": -1})",
           "{" + base + R"(, "digest_hour": 256})",
           "{" + base + R"(, "digest_hour": 7e0})",
           "{" + base + R"(, "digest_hour": 7, "tz": "again"})",
           "{" + base + R"(, "digest_hour": 7, "test_until": 5})",
           "{" + base + "}",
           std::string(R"({"name": "n", "tz": "t", "digest_freq": "f", "digest_hour": 7})"),
           std::string(R"({"name": "n", "tz": "t", "digest_hour": 7, "thresholds": {"digest": 0.6, "urgent": 0.9}})"),
           std::string(R"({"name": "n", "tz": "t", "digest_freq": "f", "digest_hour": 7, "thresholds": {"digest": 0.6}})"),
           std::string(R"(["n", "t", "f", 7, {"digest": 0.6, "urgent": 0.9}, null])"),
           std::string("null"),
       }) {
    EXPECT_FALSE(settings_from(text)) << text;
  }
}

TEST(ServerSettings, FieldIds) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"name", 0}, {"tz", 1}, {"digest_freq", 2}, {"digest_hour", 3}, {"thresholds", 4},
      {"test_until", 5}, {"Name", 6}, {"", 6}, {"digest", 6},
  };
  for (const auto& [key, id] : cases) EXPECT_EQ(server_settings_field_id(key), id) << key;
}

}  // namespace
}  // namespace wendloft
