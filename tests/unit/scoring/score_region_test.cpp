#include <gtest/gtest.h>

#include "core/scoring/closer_look.hpp"
#include "core/scoring/region_slots.hpp"
#include "core/scoring/score_region.hpp"
#include "support/data_folder_fixture.hpp"

namespace wendloft {
namespace {

class ScoreRegion : public test::DataFolderTest {
 protected:
  ScoreRegion() {
    settings.tessarn_vision_cutoffs = CutoffPair{0.6, 0.8};
    settings.log_regions = true;
  }
  ScoringContext context() { return {settings, closer_failed, ModelSlot::freepik, slots, cache, stats}; }
  RegionCandidate candidate(Stage1Result stage1) {
    return RegionCandidate{0xABCD, 0, RegionRect{16, 24, 96, 64}, stage1, 0.25f, RegionCue::marqo};
  }
  // A closer look called this place neutral at `at`.
  void neutral_verdict_at(std::int64_t at) {
    RegionSlot& slot = region_slot_update(slots, 0, {16, 24, 96, 64}, at);
    slot.neutral_state = 1;
    slot.neutral_at = at;
    slot.backoff_ms = 20'000;
    slot.pending = true;
  }

  EffectiveSettings settings;
  bool closer_failed = false;
  std::vector<RegionSlot> slots;
  std::vector<SeenEntry> cache;
  ScanStats stats;
  BestImage best;
};

constexpr std::int64_t kNow = 1'000'000;
const Stage1Result kPhoto{false, 0, 0, 0, 0.5f};
const Stage1Result kUnderwearCue{true, 0, 0.7f, 0, 0.2f};

TEST_F(ScoreRegion, RecordsCountsLogsAndBecomesTheBest) {
  const RegionScore score = score_region(context(), candidate(kPhoto), false, kNow, best);
  EXPECT_NEAR(score.score, 0.425, 1e-6);
  EXPECT_EQ(stats.closerSkipped, 1u);
  EXPECT_EQ(stats.standIns, 0u);
  ASSERT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache[0].hash, 0xABCDu);
  EXPECT_TRUE(cache[0].settled);
  EXPECT_FALSE(cache[0].stage2.present);
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_FALSE(slots[0].pending);
  EXPECT_EQ(slots[0].backoff_ms, 0);
  EXPECT_FALSE(slots[0].urgent_hit);
  EXPECT_NE(log_text().find("] region marqo=0.50 skin=0.25 cue=marqo score=0.42 closer-look=skipped\n"),
            std::string::npos)
      << log_text();
  EXPECT_NEAR(best.score, 0.425, 1e-6);
  EXPECT_EQ(best.category, "explicit");
  EXPECT_EQ(best.source, "screen");
  EXPECT_EQ(best.agreement, "one_model");
  EXPECT_EQ(best.text, "image marqo=0.50 closer-look=skipped");
  EXPECT_EQ(best.rectangle, (RegionRect{16, 24, 96, 64}));

  // A lower score leaves the best alone; no log without region logging.
  settings.log_regions = false;
  std::filesystem::remove(data() / "wendloft.log");
  RegionCandidate weaker = candidate(Stage1Result{false, 0, 0, 0, 0.1f});
  weaker.hash = 0xFFFF'0000'0000'0000;
  weaker.rectangle = {400, 400, 64, 64};
  score_region(context(), weaker, false, kNow, best);
  EXPECT_NEAR(best.score, 0.425, 1e-6);
  EXPECT_EQ(slots.back().backoff_ms, 10'000) << "a low score backs the place off";
  EXPECT_FALSE(std::filesystem::exists(data() / "wendloft.log"));
}

TEST_F(ScoreRegion, RecentNeutralVerdictStandsIn) {
  struct Case {
    const char* name;
    std::int64_t verdict_at;
    bool after_closer_look;
    Stage2Mode mode;
    bool failed;
    bool stand_in;
  };
  const Case cases[] = {
      {"30 s ago", kNow - 30'000, false, Stage2Mode::flags, false, true},
      {"30.001 s ago", kNow - 30'001, false, Stage2Mode::flags, false, false},
      {"after a failed closer look", kNow - 1'000, true, Stage2Mode::flags, false, false},
      {"closer look off", kNow - 1'000, false, Stage2Mode::off, false, false},
      {"closer-look model failed to load", kNow - 1'000, false, Stage2Mode::always, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    slots.clear();
    cache.clear();
    stats = {};
    best = {};
    settings.stage2_mode = c.mode;
    closer_failed = c.failed;
    neutral_verdict_at(c.verdict_at);
    const RegionScore score = score_region(context(), candidate(kUnderwearCue), c.after_closer_look, kNow, best);
    EXPECT_EQ(score.overruled, c.stand_in);
    EXPECT_EQ(stats.standIns, c.stand_in ? 1u : 0u);
    EXPECT_FALSE(slots[0].pending);
    if (c.stand_in) {
      EXPECT_NEAR(score.score, 0.2f * 0.85, 1e-6);
      EXPECT_EQ(best.text, "image marqo=0.20 tessarn-vision=0.00/0.70/0.00 overruled=0.75 closer-look=skipped stand-in=1");
      EXPECT_EQ(slots[0].backoff_ms, 20'000) << "a stand-in leaves the back-off alone";
    } else {
      EXPECT_NEAR(score.score, 0.75, 1e-6);
      EXPECT_EQ(best.looks, "underwear");
      EXPECT_EQ(slots[0].backoff_ms, 0);
    }
  }
}

TEST_F(ScoreRegion, WindowRegionHasNoCacheEntryAndUrgentScoresBackOff) {
  settings.urgent = 0.4;
  RegionCandidate window = candidate(kPhoto);
  window.hash.reset();
  window.cue = RegionCue::window;
  score_region(context(), window, false, kNow, best);
  EXPECT_TRUE(cache.empty());
  EXPECT_TRUE(slots[0].urgent_hit);
  EXPECT_EQ(slots[0].backoff_ms, 60'000);
  EXPECT_NE(log_text().find("cue=window score=0.42 closer-look=skipped\n"), std::string::npos);
}

TEST(CropForSide, CoarsestLevelWithEnoughPixels) {
  struct Case {
    const char* name;
    RegionRect region;
    std::uint32_t analysis_level;
    std::uint32_t mip_levels;
    CropAtLevel expected;
  };
  const Case cases[] = {
      {"768 at full size: one level down", {100, 50, 384, 200}, 1, 3, {1, {100, 50, 384, 200}}},
      {"below 768: level 0", {101, 51, 383, 200}, 1, 3, {0, {202, 102, 766, 400}}},
      {"large region capped at the last level", {0, 0, 512, 512}, 1, 2, {1, {0, 0, 512, 512}}},
      {"finer analysis than the chosen level", {101, 51, 800, 30}, 0, 3, {1, {50, 25, 401, 16}}},
      {"a pixel moved up stays a pixel", {3, 3, 1, 1}, 0, 1, {0, {3, 3, 1, 1}}},
      {"no mip chain", {10, 10, 900, 900}, 0, 0, {0, {10, 10, 900, 900}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(crop_for_side(c.region, c.analysis_level, c.mip_levels, 384), c.expected) << c.name;
  // Coarser by two levels: x' = x >> 2, width' = ⌈(x + width) / 4⌉ − x'.
  EXPECT_EQ(crop_for_side({5, 6, 2000, 1}, 0, 5, 384), (CropAtLevel{2, {1, 1, 501, 1}}));
}

TEST(Stage1FromOutputs, ScoreAndVisionCues) {
  EXPECT_EQ(stage1_from_outputs({0.7f}, true), (Stage1Result{false, 0, 0, 0, 0.7f}));
  EXPECT_EQ(stage1_from_outputs({0.7f, 0.1f, 0.2f, 0.3f}, true), (Stage1Result{false, 0, 0, 0, 0.7f}));
  EXPECT_EQ(stage1_from_outputs({0.7f, 0.1f, 0.2f, 0.3f, 0.4f}, true), (Stage1Result{true, 0.2f, 0.3f, 0.4f, 0.7f}));
  EXPECT_EQ(stage1_from_outputs({0.7f, 0.1f, 0.2f, 0.3f, 0.4f}, false), (Stage1Result{false, 0, 0, 0, 0.7f}));
}

}  // namespace
}  // namespace wendloft
