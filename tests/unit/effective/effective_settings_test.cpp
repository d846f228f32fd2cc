#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

#include <limits>
#include <string>

#include "core/effective/effective_settings.hpp"

namespace wendloft {
namespace {

constexpr auto kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr auto kInf = std::numeric_limits<double>::infinity();
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();

Tuning tuning_from(std::string_view text) {
  auto tuning = parse_tuning(text);
  EXPECT_TRUE(tuning) << tuning.error().message;
  return tuning.value_or(Tuning{});
}

EffectiveSettings build(double digest, double urgent, const std::optional<Tuning>& tuning = std::nullopt,
                        const Developer& developer = {}) {
  return build_effective_settings(tuning, digest, urgent, developer);
}

TEST(EffectiveSettings, DefaultsOnTheMediumPreset) {
  const EffectiveSettings s = build(0.6, 0.9);
  EXPECT_EQ(s.digest, 0.6);
  EXPECT_EQ(s.urgent, 0.9);
  EXPECT_EQ(s.suggestive_cutoffs, (CutoffPair{0.2, 0.35}));
  EXPECT_EQ(s.tessarn_vision_cutoffs, (CutoffPair{0.6, 0.8}));
  EXPECT_FALSE(s.tessarn_vision_revealing_cutoffs);
  EXPECT_EQ(s.explicit_marqo_floor, 0.15);
  EXPECT_TRUE(s.urgent_needs_both);
  EXPECT_TRUE(s.neutral_overrules);
  EXPECT_EQ(s.neutral_overrules_from, 0.95);
  EXPECT_EQ(s.stage2_mode, Stage2Mode::flags);
  EXPECT_EQ(s.stage2_model, Stage2Model::freepik);
  EXPECT_EQ(s.stage2_per_minute, 6u);
  EXPECT_EQ(s.marqo_gate, 0.15f);
  EXPECT_EQ(s.skin_gate, 0.35f);
  EXPECT_FALSE(s.backoff_marqo_hits);
  EXPECT_TRUE(s.tessarn_vision);
  EXPECT_FALSE(s.log_regions);
  EXPECT_TRUE(s.urgent_needs_two);
  EXPECT_TRUE(s.review_needs_two);
  EXPECT_TRUE(s.next_capture_confirms);
  EXPECT_EQ(s.episode_window_ms, 120000);
  EXPECT_EQ(s.sample_interval_ms, 5000);
  EXPECT_EQ(s.window_check_ms, 30000);
  EXPECT_EQ(s.ocr_interval_ms, 30000);
  EXPECT_EQ(s.ocr_after_title_ms, 10000);
  EXPECT_EQ(s.keep_loaded_ms, 150000);
  // An empty tuning is the same as none.
  EXPECT_EQ(build(0.6, 0.9, Tuning{}), s);
  EXPECT_EQ(build(0.6, 0.9, tuning_from(R"({"levels": {}, "stage2": {}, "ocr": {}})")), s);
}

TEST(EffectiveSettings, PresetsFromTheServersPair) {
  using Pair = std::optional<CutoffPair>;
  struct Case {
    double digest, urgent;
    double want_digest, want_urgent;
    Pair suggestive, vision, revealing;
  };
  const Case cases[] = {
      {0.75, 0.95, 0.75, 0.95, {}, {}, {}},
      {0.6, 0.9, 0.6, 0.9, CutoffPair{0.2, 0.35}, CutoffPair{0.6, 0.8}, {}},
      {0.45, 0.8, 0.6, 0.8, CutoffPair{0.1, 0.25}, CutoffPair{0.6, 0.8}, CutoffPair{0.75, 0.9}},
      {0.4505, 0.8, 0.6, 0.8, CutoffPair{0.1, 0.25}, CutoffPair{0.6, 0.8}, CutoffPair{0.75, 0.9}},
      {0.451, 0.8, 0.451, 0.8, {}, {}, {}},
      {0.6, 0.9009, 0.6, 0.9, CutoffPair{0.2, 0.35}, CutoffPair{0.6, 0.8}, {}},
      {0.6, 0.901, 0.6, 0.901, {}, {}, {}},
      {kNaN, 0.9, kNaN, 0.9, {}, {}, {}},
      {0.3, 0.5, 0.3, 0.5, {}, {}, {}},
  };
  for (const auto& c : cases) {
    const EffectiveSettings s = build(c.digest, c.urgent);
    const std::string label = fmt::format("({}, {})", c.digest, c.urgent);
    if (std::isnan(c.want_digest)) EXPECT_TRUE(std::isnan(s.digest)) << label;
    else EXPECT_EQ(s.digest, c.want_digest) << label;
    EXPECT_EQ(s.urgent, c.want_urgent) << label;
    EXPECT_EQ(s.suggestive_cutoffs, c.suggestive) << label;
    EXPECT_EQ(s.tessarn_vision_cutoffs, c.vision) << label;
    EXPECT_EQ(s.tessarn_vision_revealing_cutoffs, c.revealing) << label;
    EXPECT_EQ(s.explicit_marqo_floor, 0.15) << label;
  }
}

TEST(EffectiveSettings, TuningLevelsRefineThePreset) {
  // Low: only complete pairs count; the vision pairs are ignored on low.
  auto low = build(0.75, 0.95, tuning_from(R"({"levels": {"low": {"suggestiveDigest": 0.3,
                                              "tessarnVisionDigest": 0.1, "tessarnVisionUrgent": 0.2}}})"));
  EXPECT_FALSE(low.suggestive_cutoffs);
  EXPECT_FALSE(low.tessarn_vision_cutoffs);
  low = build(0.75, 0.95, tuning_from(R"({"levels": {"low": {"suggestiveDigest": 0.3, "suggestiveUrgent": 0.5,
                                         "digest": 0.7, "urgent": 0.97}}})"));
  EXPECT_EQ(low.suggestive_cutoffs, (CutoffPair{0.3, 0.5}));
  EXPECT_EQ(low.digest, 0.7);
  EXPECT_EQ(low.urgent, 0.97);

  // Medium ignores the revealing pair.
  const auto medium = build(0.6, 0.9, tuning_from(R"({"levels": {"medium": {"tessarnVisionRevealingDigest": 0.1,
                                                     "tessarnVisionRevealingUrgent": 0.2}, "high": {"digest": 0.1, "urgent": 0.2}}})"));
  EXPECT_FALSE(medium.tessarn_vision_revealing_cutoffs);
  EXPECT_EQ(medium.digest, 0.6);

  // High with an incomplete main pair keeps the main defaults, other complete pairs apply.
  const auto high = build(0.45, 0.8, tuning_from(R"({"levels": {"high": {"digest": 0.5,
                                                   "tessarnVisionDigest": 0.5, "tessarnVisionUrgent": 0.7,
                                                   "tessarnVisionRevealingDigest": 0.8, "tessarnVisionRevealingUrgent": 0.85}}})"));
  EXPECT_EQ(high.digest, 0.6);
  EXPECT_EQ(high.urgent, 0.8);
  EXPECT_EQ(high.suggestive_cutoffs, (CutoffPair{0.1, 0.25}));
  EXPECT_EQ(high.tessarn_vision_cutoffs, (CutoffPair{0.5, 0.7}));
  EXPECT_EQ(high.tessarn_vision_revealing_cutoffs, (CutoffPair{0.8, 0.85}));

  // A custom sensitivity consults no level but still takes the tuning's floor and rule.
  const auto custom = build(0.5, 0.7, tuning_from(R"({"levels": {"medium": {"digest": 0.1, "urgent": 0.2}},
                                                   "stage2": {"explicitMarqoFloor": 0.3, "urgentNeedsBoth": false}})"));
  EXPECT_EQ(custom.digest, 0.5);
  EXPECT_EQ(custom.explicit_marqo_floor, 0.3);
  EXPECT_FALSE(custom.urgent_needs_both);
}

TEST(EffectiveSettings, DeveloperCutOffsWinOverEverything) {
  Developer developer;
  developer.thresholds = Thresholds{0.3, 0.5};
  const auto s = build(0.45, 0.8, tuning_from(R"({"levels": {"high": {"digest": 0.1, "urgent": 0.2}},
                                               "stage2": {"explicitMarqoFloor": 0, "urgentNeedsBoth": false}})"),
                       developer);
  EXPECT_EQ(s.digest, 0.3);
  EXPECT_EQ(s.urgent, 0.5);
  EXPECT_FALSE(s.suggestive_cutoffs);
  EXPECT_FALSE(s.tessarn_vision_cutoffs);
  EXPECT_FALSE(s.tessarn_vision_revealing_cutoffs);
  EXPECT_EQ(s.explicit_marqo_floor, 0.15);
  EXPECT_TRUE(s.urgent_needs_both);
}

TEST(EffectiveSettings, ExplicitFloorIsSetOnlyAboveZero) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {R"({"stage2": {"explicitMarqoFloor": 0}})", std::nullopt},
      {R"({"stage2": {"explicitMarqoFloor": -0.2}})", std::nullopt},
      {R"({"stage2": {"explicitMarqoFloor": 0.4}})", 0.4},
      {R"({"stage2": {}})", 0.15},
      {"{}", 0.15},
  };
  for (const auto& [text, floor] : cases) EXPECT_EQ(build(0.6, 0.9, tuning_from(text)).explicit_marqo_floor, floor) << text;
}

TEST(EffectiveSettings, ModeAndModelWords) {
  struct Case {
    std::optional<std::string> developer;
    const char* tuning;
    Stage2Mode mode;
  };
  const Case modes[] = {
      {"off", "{}", Stage2Mode::off},
      {"always", R"({"stage2": {"mode": "off"}})", Stage2Mode::always},
      {"Flags", "{}", Stage2Mode::flags},
      {"Off", "{}", Stage2Mode::flags},
      {"", R"({"stage2": {"mode": "off"}})", Stage2Mode::flags},
      {std::nullopt, R"({"stage2": {"mode": "always"}})", Stage2Mode::always},
      {std::nullopt, R"({"stage2": {"mode": "sometimes"}})", Stage2Mode::flags},
  };
  for (const auto& c : modes) {
    Developer developer;
    developer.stage2_mode = c.developer;
    EXPECT_EQ(build(0.6, 0.9, tuning_from(c.tuning), developer).stage2_mode, c.mode) << c.developer.value_or("-");
  }

  const auto neutral_on = tuning_from(R"({"stage2": {"neutralOverrules": true, "neutralOverrulesFrom": 0.8}})");
  Developer mobilenet;
  mobilenet.stage2_model = "mobilenet";
  const auto with_mobilenet = build(0.6, 0.9, neutral_on, mobilenet);
  EXPECT_EQ(with_mobilenet.stage2_model, Stage2Model::mobilenet);
  EXPECT_FALSE(with_mobilenet.neutral_overrules);
  mobilenet.stage2_model = "MobileNet";
  const auto capitals = build(0.6, 0.9, neutral_on, mobilenet);
  EXPECT_EQ(capitals.stage2_model, Stage2Model::freepik);
  EXPECT_TRUE(capitals.neutral_overrules);
  EXPECT_EQ(capitals.neutral_overrules_from, 0.8);
  EXPECT_EQ(build(0.6, 0.9, tuning_from(R"({"stage2": {"model": "mobilenet"}})")).stage2_model, Stage2Model::mobilenet);
  EXPECT_FALSE(build(0.6, 0.9, tuning_from(R"({"stage2": {"neutralOverrules": false}})")).neutral_overrules);
}

TEST(EffectiveSettings, DeveloperThenTuningThenDefault) {
  const Tuning tuning = tuning_from(R"({"episodeWindowSeconds": 60, "sampleIntervalSeconds": 3,
      "windowCheckSeconds": 0, "ocr": {"intervalSeconds": 20, "afterTitleSeconds": 4},
      "stage1": {"tessarnVision": false}, "urgentNeedsTwoCaptures": false, "reviewNeedsTwoCaptures": false,
      "nextCaptureConfirms": false,
      "stage2": {"perMinute": 3, "keepLoadedSeconds": 90, "marqoGate": 0.25, "skinGate": 0.5, "backoffMarqoHits": true,
                 "model": "mobilenet", "neutralOverrules": false, "neutralOverrulesFrom": 0.8}})");
  const auto from_tuning = build(0.6, 0.9, tuning);
  EXPECT_EQ(from_tuning.episode_window_ms, 60000);
  EXPECT_EQ(from_tuning.sample_interval_ms, 3000);
  EXPECT_EQ(from_tuning.window_check_ms, 0);
  EXPECT_EQ(from_tuning.ocr_interval_ms, 20000);
  EXPECT_EQ(from_tuning.ocr_after_title_ms, 4000);
  EXPECT_EQ(from_tuning.stage2_per_minute, 3u);
  EXPECT_EQ(from_tuning.keep_loaded_ms, 90000);
  EXPECT_EQ(from_tuning.marqo_gate, 0.25f);
  EXPECT_EQ(from_tuning.skin_gate, 0.5f);
  EXPECT_TRUE(from_tuning.backoff_marqo_hits);
  EXPECT_FALSE(from_tuning.tessarn_vision);
  EXPECT_FALSE(from_tuning.urgent_needs_two);
  EXPECT_FALSE(from_tuning.review_needs_two);
  EXPECT_FALSE(from_tuning.next_capture_confirms);
  EXPECT_EQ(from_tuning.stage2_model, Stage2Model::mobilenet);
  EXPECT_FALSE(from_tuning.neutral_overrules);

  Developer d;
  d.episode_window_seconds = 1;
  d.sample_interval_seconds = -5;
  d.window_check_seconds = 2;
  d.ocr_interval_seconds = 3;
  d.ocr_title_seconds = 0.5;
  d.stage2_per_minute = 2.9;
  d.keep_loaded_seconds = 0.0015;
  d.marqo_gate = 0.1;
  d.skin_gate = 0.2;
  d.backoff_marqo_hits = false;
  d.suggestive_head = true;
  d.log_regions = true;
  d.urgent_needs_two = true;
  d.review_needs_two = true;
  d.next_capture_confirms = true;
  d.stage2_model = "freepik";
  d.neutral_overrules = true;
  d.neutral_overrules_from = 0.7;
  const auto from_developer = build(0.6, 0.9, tuning, d);
  EXPECT_EQ(from_developer.episode_window_ms, 1000);
  EXPECT_EQ(from_developer.sample_interval_ms, -5000);
  EXPECT_EQ(from_developer.window_check_ms, 2000);
  EXPECT_EQ(from_developer.ocr_interval_ms, 3000);
  EXPECT_EQ(from_developer.ocr_after_title_ms, 500);
  EXPECT_EQ(from_developer.stage2_per_minute, 2u);
  EXPECT_EQ(from_developer.keep_loaded_ms, 1);
  EXPECT_EQ(from_developer.marqo_gate, 0.1f);
  EXPECT_EQ(from_developer.skin_gate, 0.2f);
  EXPECT_FALSE(from_developer.backoff_marqo_hits);
  EXPECT_TRUE(from_developer.tessarn_vision);
  EXPECT_TRUE(from_developer.log_regions);
  EXPECT_TRUE(from_developer.urgent_needs_two);
  EXPECT_TRUE(from_developer.review_needs_two);
  EXPECT_TRUE(from_developer.next_capture_confirms);
  EXPECT_EQ(from_developer.stage2_model, Stage2Model::freepik);
  EXPECT_TRUE(from_developer.neutral_overrules);
  EXPECT_EQ(from_developer.neutral_overrules_from, 0.7);
}

TEST(EffectiveSettings, SecondsToMillisecondsSaturates) {
  const std::pair<double, std::int64_t> cases[] = {
      {5, 5000},    {0.0015, 1},   {-0.0015, -1}, {-5, -5000}, {0.0009, 0},    {kNaN, 0},
      {kInf, kMax}, {-kInf, kMin}, {1e16, kMax},  {-1e16, kMin}, {9.2e15, 9'200'000'000'000'000'000},
  };
  for (const auto& [seconds, ms] : cases) EXPECT_EQ(seconds_to_ms(seconds), ms) << seconds;
}

TEST(EffectiveSettings, PerMinuteCountTruncates) {
  const std::pair<double, std::uint64_t> cases[] = {
      {2.9, 2}, {-1, 0}, {kNaN, 0}, {0.5, 0}, {1e30, std::numeric_limits<std::uint64_t>::max()}, {40, 40},
  };
  for (const auto& [given, count] : cases) {
    Developer d;
    d.stage2_per_minute = given;
    EXPECT_EQ(build(0.6, 0.9, std::nullopt, d).stage2_per_minute, count) << given;
  }
}

TEST(PipelineLine, DefaultsAndChanges) {
  const std::string defaults =
      "s2=flags:freepik gate=0.15/0.35 budget=6/min keep=150s backoff-marqo=false ocr=30s/10s window=30s "
      "tessarn-vision=true log-regions=false confirm=true/true";
  EXPECT_EQ(pipeline_line(build(0.6, 0.9)), defaults);
  EXPECT_EQ(pipeline_line(EffectiveSettings{}), defaults);

  EffectiveSettings s;
  s.next_capture_confirms = false;
  s.keep_loaded_ms = 1500;
  s.stage2_mode = Stage2Mode::always;
  s.stage2_model = Stage2Model::mobilenet;
  s.marqo_gate = 0.125f;
  s.skin_gate = 1.0f;
  s.stage2_per_minute = 0;
  s.ocr_interval_ms = -1500;
  s.ocr_after_title_ms = 999;
  s.window_check_ms = 0;
  s.backoff_marqo_hits = true;
  s.tessarn_vision = false;
  s.log_regions = true;
  s.urgent_needs_two = false;
  EXPECT_EQ(pipeline_line(s),
            "s2=always:mobilenet gate=0.12/1.00 budget=0/min keep=1s backoff-marqo=true ocr=-1s/0s window=0s "
            "tessarn-vision=false log-regions=true confirm=false/true next=0");
}

}  // namespace
}  // namespace wendloft
