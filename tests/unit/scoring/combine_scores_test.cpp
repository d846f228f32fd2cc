#include <gtest/gtest.h>

#include "core/scoring/combine_scores.hpp"

namespace wendloft {
namespace {

// The medium preset the scanner starts with.
EffectiveSettings medium() {
  EffectiveSettings s;
  s.suggestive_cutoffs = CutoffPair{0.2, 0.35};
  s.tessarn_vision_cutoffs = CutoffPair{0.6, 0.8};
  s.tessarn_vision_revealing_cutoffs = CutoffPair{0.75, 0.9};
  s.neutral_overrules = true;
  s.neutral_overrules_from = 0.95;
  s.explicit_marqo_floor = 0.15;
  s.digest = 0.6;
  s.urgent = 0.9;
  s.urgent_needs_both = true;
  return s;
}

Stage1Result first(float score) { return Stage1Result{false, 0, 0, 0, score}; }
Stage1Result cues(float score, float swimwear, float underwear, float revealing) {
  return Stage1Result{true, swimwear, underwear, revealing, score};
}
Stage2Result closer(float neutral, float low, float medium, float high) {
  return Stage2Result{true, neutral, low, medium, high};
}

TEST(CombineScores, Table) {
  EffectiveSettings high_preset = medium();
  high_preset.urgent = 0.8;
  EffectiveSettings needs_one = medium();
  needs_one.urgent_needs_both = false;
  EffectiveSettings no_floor = medium();
  no_floor.explicit_marqo_floor.reset();
  EffectiveSettings rule_off = medium();
  rule_off.neutral_overrules = false;

  struct Case {
    const char* name;
    EffectiveSettings settings;
    Stage1Result s1;
    Stage2Result s2;
    bool recent_neutral;
    double score;
    const char* category;
    std::optional<std::string> agreement;
    std::optional<std::string> looks;
    bool overruled;
    double cue_score;
  };
  const Case cases[] = {
      {"first stage alone", medium(), first(0.95f), {}, false, 0.95f * 0.85, "explicit", "one_model", {}, false, 0},
      {"revealing cue capped below urgent", high_preset, cues(0.1f, 0, 0, 0.9f), {}, false, 0.79, "suggestive", {},
       "revealing", false, 0.79},
      {"cue above its upper cut-off", high_preset, cues(0.1f, 0, 0, 1.0f), {}, false, 0.79, "suggestive", {},
       "revealing", false, 0.79},
      {"closer look alone cannot reach urgent", medium(), first(0.3f), closer(0, 0, 0.5f, 0.45f), false, 0.89,
       "explicit", "one_model", {}, false, 0},
      {"unless both are not needed", needs_one, first(0.3f), closer(0, 0, 0.5f, 0.45f), false, 0.95f + 0.0,
       "explicit", "one_model", {}, false, 0},
      {"both models agree", medium(), first(0.7f), closer(0, 0, 0.5f, 0.45f), false, 0.95f + 0.0, "explicit",
       "two_models", {}, false, 0},
      {"explicit clamped to 1", medium(), first(0.7f), closer(0, 0, 0.8f, 0.7f), false, 1.0, "explicit",
       "two_models", {}, false, 0},
      {"below the floor the closer look does not count", medium(), first(0.1f), closer(0, 0, 0.5f, 0.45f), false, 0,
       "explicit", "one_model", {}, false, 0},
      {"no floor", no_floor, first(0.1f), closer(0, 0, 0.2f, 0.2f), false, 0.2f + 0.2f, "explicit", "one_model", {},
       false, 0},
      {"suggestive at its upper cut-off", medium(), first(0.3f), closer(0, 0.35f, 0.1f, 0.1f), false, 0.89,
       "suggestive", {}, {}, false, 0},
      {"suggestive halfway", medium(), first(0.3f), closer(0, 0.275f, 0.1f, 0.1f), false, 0.6 + 0.3 * 0.5,
       "suggestive", {}, {}, false, 0},
      {"suggestive below its lower cut-off", medium(), first(0.3f), closer(0, 0.19f, 0.1f, 0.1f), false,
       0.1f + 0.1f, "explicit", "one_model", {}, false, 0},
      {"neutral verdict takes a winning cue away", medium(), cues(0.3f, 0, 0.8f, 0), closer(0.97f, 0, 0.01f, 0.01f),
       false, 0.0f + 0.01f + 0.01f, "explicit", "one_model", {}, true, 0.89},
      {"neutral verdict without a cue overrules nothing", medium(), first(0.3f), closer(0.97f, 0, 0.01f, 0.01f),
       false, 0.0f + 0.01f + 0.01f, "explicit", "one_model", {}, false, 0},
      {"neutral rule off keeps the cue", rule_off, cues(0.3f, 0, 0.8f, 0), closer(0.97f, 0, 0.01f, 0.01f), false,
       0.89, "suggestive", {}, "underwear", false, 0.89},
      {"a cue that loses anyway is not overruled", medium(), cues(0.7f, 0.6f, 0, 0), closer(0.97f, 0, 0.5f, 0.45f),
       false, 0.95f + 0.0, "explicit", "two_models", {}, false, 0.6},
      {"recent neutral stands in for a closer look", medium(), cues(0.2f, 0, 0.7f, 0), {}, true, 0.2f * 0.85,
       "explicit", "one_model", {}, true, 0.75},
      {"recent neutral with the rule off", rule_off, cues(0.2f, 0, 0.7f, 0), {}, true, 0.75, "suggestive", {},
       "underwear", false, 0.75},
      {"swimwear cue", medium(), cues(0.2f, 0.7f, 0.65f, 0.8f), {}, false, 0.75, "suggestive", {}, "swimwear",
       false, 0.75},
  };
  for (const auto& c : cases) {
    const RegionScore r = combine_scores(c.settings, c.s1, c.s2, c.recent_neutral);
    EXPECT_NEAR(r.score, c.score, 1e-6) << c.name;
    EXPECT_EQ(r.category, c.category) << c.name;
    EXPECT_EQ(r.agreement, c.agreement) << c.name;
    EXPECT_EQ(r.looks, c.looks) << c.name;
    EXPECT_EQ(r.overruled, c.overruled) << c.name;
    EXPECT_NEAR(r.cue_score, c.cue_score, 1e-6) << c.name;
    EXPECT_EQ(r.source, "screen") << c.name;
  }
}

TEST(MarqoClassScore, NamesTheWinningCue) {
  struct Case {
    Stage1Result s1;
    double score;
    std::optional<std::string_view> name;
  };
  const Case cases[] = {
      {first(0.9f), 0, std::nullopt},
      {cues(0, 0, 0, 0), 0, "swimwear"},
      {cues(0, 0.7f, 0.7f, 0), 0.75, "swimwear"},   // a tie goes to swimwear
      {cues(0, 0.6f, 0.7f, 0), 0.75, "underwear"},
      {cues(0, 0, 0.7f, 0.825f), 0.75, "underwear"},  // revealing must beat both
      {cues(0, 0, 0.7f, 0.9f), 0.89, "revealing"},
      {cues(0, 0.59f, 0, 0.74f), 0, "swimwear"},      // below both lower cut-offs
  };
  for (const auto& c : cases) {
    const CueScore cue = marqo_class_score(medium(), c.s1);
    EXPECT_NEAR(cue.score, c.score, 1e-6);
    EXPECT_EQ(cue.name, c.name);
  }
  EffectiveSettings reversed = medium();
  reversed.tessarn_vision_cutoffs = CutoffPair{0.8, 0.8};  // lo must be below hi
  reversed.tessarn_vision_revealing_cutoffs.reset();
  EXPECT_EQ(marqo_class_score(reversed, cues(0, 0.9f, 0.9f, 0.9f)).score, 0.0);
}

TEST(Stage2FromOutputs, EachModelsContract) {
  const std::vector<float> four = {0.1f, 0.2f, 0.3f, 0.4f};
  const std::vector<float> five = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
  EXPECT_EQ(stage2_from_outputs(ModelSlot::freepik, four), closer(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(stage2_from_outputs(ModelSlot::freepik, std::span(four).first(3)), std::nullopt);
  EXPECT_EQ(stage2_from_outputs(ModelSlot::mobilenet, four), std::nullopt);
  EXPECT_EQ(stage2_from_outputs(ModelSlot::mobilenet, five), closer(0.1f + 0.3f, 0.5f, 0.0f, 0.2f + 0.4f));
  EXPECT_EQ(stage2_from_outputs(ModelSlot::marqo, five), std::nullopt);
}

}  // namespace
}  // namespace wendloft
