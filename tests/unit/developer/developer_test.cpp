#include <gtest/gtest.h>

#include <string>

#include "core/developer/developer.hpp"
#include "core/json/reader.hpp"

namespace wendloft {
namespace {

std::expected<Developer, json::Error> developer_from(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return std::unexpected(value.error());
  return read_developer(*value);
}

std::string pretty(const Developer& developer) {
  json::Writer writer(json::Style::pretty);
  write_developer(developer, writer);
  return writer.take();
}

constexpr std::string_view kEmptyDeveloper = R"({
  "thresholds": null,
  "episodeWindowSeconds": null,
  "sampleIntervalSeconds": null,
  "meteredDownloads": false,
  "stage2Mode": null,
  "stage2Model": null,
  "marqoGate": null,
  "skinGate": null,
  "stage2PerMinute": null,
  "keepLoadedSeconds": null,
  "backoffMarqoHits": null,
  "ocrIntervalSeconds": null,
  "ocrTitleSeconds": null,
  "windowCheckSeconds": null,
  "suggestiveHead": null,
  "logRegions": null,
  "urgentNeedsTwo": null,
  "reviewNeedsTwo": null,
  "nextCaptureConfirms": null,
  "neutralOverrules": null,
  "neutralOverrulesFrom": null
})";

constexpr std::string_view kFullDeveloper = R"({
  "thresholds": {
    "digest": 0.3,
    "urgent": 0.5
  },
  "episodeWindowSeconds": 30.0,
  "sampleIntervalSeconds": -5.0,
  "meteredDownloads": true,
  "stage2Mode": "Flags",
  "stage2Model": "",
  "marqoGate": 0.2,
  "skinGate": 0.4,
  "stage2PerMinute": 2.9,
  "keepLoadedSeconds": 0.0015,
  "backoffMarqoHits": true,
  "ocrIntervalSeconds": 12.0,
  "ocrTitleSeconds": 3.0,
  "windowCheckSeconds": 0.0,
  "suggestiveHead": false,
  "logRegions": true,
  "urgentNeedsTwo": false,
  "reviewNeedsTwo": true,
  "nextCaptureConfirms": false,
  "neutralOverrules": true,
  "neutralOverrulesFrom": 0.9
})";

TEST(Developer, EmptyObjectAndEmptyArrayReadAsNoOverrides) {
  for (const char* text : {"{}", "[]", R"({"sampleIntervalSeconds": null, "SampleIntervalSeconds": 5, "tuning": {}})",
                           "[null, null, null, false]"}) {
    auto developer = developer_from(text);
    ASSERT_TRUE(developer) << text << ": " << developer.error().message;
    EXPECT_EQ(*developer, Developer{}) << text;
  }
  EXPECT_EQ(pretty(Developer{}), kEmptyDeveloper);
}

TEST(Developer, FullRecordRoundTripsByteForByte) {
  auto developer = developer_from(kFullDeveloper);
  ASSERT_TRUE(developer) << developer.error().message;
  EXPECT_EQ(developer->thresholds, (Thresholds{0.3, 0.5}));
  EXPECT_TRUE(developer->metered_downloads);
  EXPECT_EQ(developer->stage2_mode, "Flags");  // stored as given
  EXPECT_EQ(developer->stage2_model, "");
  EXPECT_EQ(developer->neutral_overrules_from, 0.9);
  EXPECT_EQ(pretty(*developer), kFullDeveloper);
}

TEST(Developer, ArrayFormInFieldOrder) {
  auto developer = developer_from(R"([{"digest": 0.1, "urgent": 0.2}, 60, null, true, "off"])");
  ASSERT_TRUE(developer) << developer.error().message;
  EXPECT_EQ(developer->thresholds, (Thresholds{0.1, 0.2}));
  EXPECT_EQ(developer->episode_window_seconds, 60.0);
  EXPECT_FALSE(developer->sample_interval_seconds);
  EXPECT_TRUE(developer->metered_downloads);
  EXPECT_EQ(developer->stage2_mode, "off");
  EXPECT_FALSE(developer->neutral_overrules_from);
}

TEST(Developer, Errors) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"meteredDownloads": null})", "expected a boolean"},
      {"[null, null, null, null]", "expected a boolean"},
      {R"({"marqoGate": 0.1, "marqoGate": 0.2})", "duplicate field `marqoGate`"},
      {R"({"thresholds": {"digest": 0.5}})", "missing field `urgent`"},
      {R"({"thresholds": [0.5, 0.6]})", "expected struct Thresholds"},
      {R"({"stage2Mode": 1})", "expected a string"},
      {R"({"logRegions": "true"})", "expected a boolean"},
      {R"({"skinGate": true})", "expected f64"},
      {"[null,null,null,false,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null]",
       "struct Developer with 21 elements"},
      {"null", "expected struct Developer"},
      {"\"x\"", "expected struct Developer"},
  };
  for (const auto& c : cases) {
    auto developer = developer_from(c.text);
    ASSERT_FALSE(developer) << c.text;
    EXPECT_NE(developer.error().message.find(c.error), std::string::npos) << c.text << " gave "
                                                                            << developer.error().message;
  }
}

TEST(Developer, FieldIds) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"thresholds", 0},       {"meteredDownloads", 3}, {"skinGate", 7},     {"suggestiveHead", 14},
      {"neutralOverrules", 19}, {"neutralOverrulesFrom", 20}, {"sampleIntervalSeconds", 2},
      {"", 21},                {"tuning", 21},          {"SampleIntervalSeconds", 21}, {"neutralOverrulesFromX", 21},
  };
  for (const auto& [key, id] : cases) EXPECT_EQ(developer_field_id(key), id) << key;
  for (std::size_t i = 0; i < DEVELOPER_KEYS.size(); ++i) EXPECT_EQ(developer_field_id(DEVELOPER_KEYS[i]), i);
}

}  // namespace
}  // namespace wendloft
