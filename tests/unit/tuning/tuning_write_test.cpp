#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/tuning/tuning.hpp"

namespace wendloft {
namespace {

constexpr std::string_view kEmptyTuning = R"({
  "version": null,
  "episodeWindowSeconds": null,
  "sampleIntervalSeconds": null,
  "levels": null,
  "keywords": null,
  "stage1": null,
  "stage2": null,
  "ocr": null,
  "windowCheckSeconds": null,
  "urgentNeedsTwoCaptures": null,
  "reviewNeedsTwoCaptures": null,
  "nextCaptureConfirms": null
})";

// Every record set, integers written with ".0", an empty list, "needSupport" given.
constexpr std::string_view kFullTuning = R"({
  "version": "2026-12 \"b\"",
  "episodeWindowSeconds": 120.0,
  "sampleIntervalSeconds": 0.6,
  "levels": {
    "low": null,
    "medium": {
      "digest": 0.6,
      "urgent": 0.9,
      "suggestiveDigest": null,
      "suggestiveUrgent": null,
      "tessarnVisionDigest": null,
      "tessarnVisionUrgent": null,
      "tessarnVisionRevealingDigest": null,
      "tessarnVisionRevealingUrgent": null
    },
    "high": {
      "digest": 0.45,
      "urgent": 0.8,
      "suggestiveDigest": 0.1,
      "suggestiveUrgent": 0.25,
      "tessarnVisionDigest": 0.6,
      "tessarnVisionUrgent": 0.8,
      "tessarnVisionRevealingDigest": 0.75,
      "tessarnVisionRevealingUrgent": 1e-7
    }
  },
  "keywords": {
    "explicit": [
      "one",
      "two words"
    ],
    "context": [],
    "needSupport": false
  },
  "stage1": {
    "tessarnVision": true
  },
  "stage2": {
    "mode": "flags",
    "model": "freepik",
    "marqoGate": 0.15,
    "skinGate": 0.35,
    "perMinute": 6.0,
    "keepLoadedSeconds": 150.0,
    "backoffMarqoHits": false,
    "urgentNeedsBoth": true,
    "neutralOverrules": true,
    "neutralOverrulesFrom": 0.95,
    "explicitMarqoFloor": 0.15
  },
  "ocr": {
    "intervalSeconds": null,
    "afterTitleSeconds": 10.0
  },
  "windowCheckSeconds": 30.0,
  "urgentNeedsTwoCaptures": true,
  "reviewNeedsTwoCaptures": false,
  "nextCaptureConfirms": true
})";

TEST(TuningWrite, EmptyTuningGivesEveryKeyAsNull) {
  EXPECT_EQ(tuning_pretty_text(Tuning{}), kEmptyTuning);
  EXPECT_EQ(tuning_pretty_text(*parse_tuning("{}")), kEmptyTuning);
}

TEST(TuningWrite, FullTuningRoundTripsByteForByte) {
  auto tuning = parse_tuning(kFullTuning);
  ASSERT_TRUE(tuning) << tuning.error().message;
  EXPECT_EQ(tuning_pretty_text(*tuning), kFullTuning);
  // Read back from its own text it is the same value.
  EXPECT_TRUE(tuning_equals(*parse_tuning(tuning_pretty_text(*tuning)), *tuning));
}

TEST(TuningWrite, NestedFormsAndNumbers) {
  struct Case {
    const char* input;
    const char* contains;
  };
  const Case cases[] = {
      {R"({"ocr": {}})", "\"ocr\": {\n    \"intervalSeconds\": null,\n    \"afterTitleSeconds\": null\n  },"},
      {R"({"keywords": {"explicit": ["a"]}})",
       "\"keywords\": {\n    \"explicit\": [\n      \"a\"\n    ],\n    \"context\": null\n  },"},
      {R"({"keywords": {"needSupport": false}})",
       "\"keywords\": {\n    \"explicit\": null,\n    \"context\": null,\n    \"needSupport\": false\n  },"},
      {R"({"stage1": {"suggestiveHead": false}})", "\"stage1\": {\n    \"tessarnVision\": false\n  },"},
      {R"({"sampleIntervalSeconds": 5})", "\"sampleIntervalSeconds\": 5.0,"},
      {R"({"sampleIntervalSeconds": -0.0})", "\"sampleIntervalSeconds\": -0.0,"},
      {R"({"sampleIntervalSeconds": 1e300})", "\"sampleIntervalSeconds\": 1e300,"},
      {R"({"levels": {}})", "\"levels\": {\n    \"low\": null,\n    \"medium\": null,\n    \"high\": null\n  },"},
  };
  for (const auto& c : cases) {
    const std::string text = tuning_pretty_text(*parse_tuning(c.input));
    EXPECT_NE(text.find(c.contains), std::string::npos) << c.input << " gave\n" << text;
  }
  EXPECT_EQ(tuning_pretty_text(*parse_tuning(R"({"keywords": {}})")).find("needSupport"), std::string::npos);

  Tuning infinite;
  infinite.window_check_seconds = std::numeric_limits<double>::infinity();
  EXPECT_NE(tuning_pretty_text(infinite).find("\"windowCheckSeconds\": null,"), std::string::npos);
}

TEST(TuningWrite, NestsAtTheWritersDepth) {
  json::Writer writer(json::Style::pretty);
  writer.begin_object();
  writer.key("tuning");
  Tuning tuning;
  tuning.stage1 = Stage1{true};
  write_tuning_pretty(tuning, writer);
  writer.end_object();
  EXPECT_NE(writer.text().find("\n  \"tuning\": {\n    \"version\": null,"), std::string::npos);
  EXPECT_NE(writer.text().find("\n    \"stage1\": {\n      \"tessarnVision\": true\n    },"), std::string::npos);
  EXPECT_TRUE(writer.text().ends_with("\n    \"nextCaptureConfirms\": null\n  }\n}"));
}

}  // namespace
}  // namespace wendloft
