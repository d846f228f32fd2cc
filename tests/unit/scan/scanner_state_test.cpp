// The scanner's start values and its per-display lists.
#include <gtest/gtest.h>

#include "core/keywords/keyword_sets.hpp"
#include "core/scan/scanner_state.hpp"

namespace wendloft {
namespace {

TEST(ScannerState, StartsWithWhatTheDefaultsGiveAtTheMediumPreset) {
  const ScannerState state;
  const EffectiveSettings medium = build_effective_settings(std::nullopt, 0.6, 0.9, Developer{});
  EXPECT_EQ(state.scoring, medium);
  EXPECT_TRUE(medium.tessarn_vision_cutoffs && medium.suggestive_cutoffs && !medium.tessarn_vision_revealing_cutoffs);
  EXPECT_TRUE(same_pipeline(state.pipeline, medium));
  EXPECT_EQ(state.stats.pipeline, pipeline_line(medium));
  EXPECT_EQ(state.keywords, build_keyword_sets(std::nullopt));
  EXPECT_TRUE(state.capture.reinit_capture);
  EXPECT_FALSE(state.capture.outputs);
  EXPECT_EQ(state.models.stage2_slot, ModelSlot::freepik);
  EXPECT_EQ(state.stage2_tick_cap, 2u);
  EXPECT_EQ(state.ocr_max_dimension, 2'600u);
}

TEST(ScannerState, EachPipelineValueCounts) {
  const EffectiveSettings base;
  const std::vector<void (*)(EffectiveSettings&)> changes = {
      [](EffectiveSettings& s) { s.stage2_per_minute = 7; },    [](EffectiveSettings& s) { s.keep_loaded_ms = 1; },
      [](EffectiveSettings& s) { s.ocr_interval_ms = 1; },      [](EffectiveSettings& s) { s.ocr_after_title_ms = 1; },
      [](EffectiveSettings& s) { s.window_check_ms = 1; },      [](EffectiveSettings& s) { s.marqo_gate = 0.5f; },
      [](EffectiveSettings& s) { s.skin_gate = 0.5f; },         [](EffectiveSettings& s) { s.stage2_mode = Stage2Mode::off; },
      [](EffectiveSettings& s) { s.urgent_needs_two = false; }, [](EffectiveSettings& s) { s.review_needs_two = false; },
      [](EffectiveSettings& s) { s.next_capture_confirms = false; },
      [](EffectiveSettings& s) { s.stage2_model = Stage2Model::mobilenet; },
      [](EffectiveSettings& s) { s.backoff_marqo_hits = true; }, [](EffectiveSettings& s) { s.tessarn_vision = false; },
      [](EffectiveSettings& s) { s.log_regions = true; }};
  for (std::size_t i = 0; i < changes.size(); ++i) {
    EffectiveSettings changed = base;
    changes[i](changed);
    EXPECT_FALSE(same_pipeline(base, changed)) << "value " << i;
  }
  EffectiveSettings scoring_only = base;
  scoring_only.digest = 0.5;
  scoring_only.sample_interval_ms = 9'000;
  EXPECT_TRUE(same_pipeline(base, scoring_only));
}

TEST(ScannerState, PauseForgetsEachDisplaysMemoryButKeepsTheLists) {
  ScannerState state;
  reset_display_lists(state, 2);
  state.frame_hashes[1] = 7;
  state.regions_left[0] = true;
  state.ocr_times[1] = 1'000;
  state.last_results[0] = LastResult{"image marqo=0.95", 0.81, std::nullopt};
  state.screen_words[1] = ScreenWords{std::nullopt, "example.org"};
  forget_display_memory(state);
  ASSERT_EQ(state.frame_hashes.size(), 2u);
  EXPECT_FALSE(state.frame_hashes[1]);
  EXPECT_FALSE(state.regions_left[0]);
  EXPECT_FALSE(state.last_results[0]);
  EXPECT_FALSE(state.screen_words[1]);
  EXPECT_EQ(state.ocr_times[1], 1'000) << "the read times are the thread's pacing, not memory of the picture";
}

}  // namespace
}  // namespace wendloft
