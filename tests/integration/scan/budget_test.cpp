// The scan tick's limits: 3 first-stage runs a display, a queue of 8, the
// per-tick cap and the per-minute budget of the closer look, and a queue that
// drains when the closer look cannot run at all.
#include <gtest/gtest.h>

#include "support/scan_tick_fixture.hpp"

namespace wendloft {
namespace {

using test::Photo;

// Photo number `place` (0 ... 17) on a grid of places that never overlap.
Photo photo_at(std::uint32_t place, double score) {
  return Photo{.x = 16 + place % 6 * 304, .y = 16 + place / 6 * 352, .r = test::red_for(score), .seed = place + 1};
}

class Budgets : public test::ScanTickTest {
 protected:
  // Adds displays beside the first one, each showing three photos.
  void three_displays_of_three(const std::vector<double>& scores) {
    test::FakeDisplayOutput* second = &displays.add_output(displays.adapters.front(), {1920, 0, 3840, 1080});
    test::FakeDisplayOutput* third = &displays.add_output(displays.adapters.front(), {3840, 0, 5760, 1080});
    test::FakeDisplayOutput* outputs[] = {screen, second, third};
    for (std::uint32_t d = 0; d < 3; ++d) {
      std::vector<Photo> photos;
      for (std::uint32_t i = 0; i < 3; ++i) photos.push_back(photo_at(d * 3 + i, scores[d * 3 + i]));
      outputs[d]->push_image(test::desktop_with(photos));
    }
  }
  // The budget of this minute is spent already.
  void spend_the_minute() { state.stage2_run_times.assign(settings.stage2_per_minute, clock.now_unix_ms()); }
};

TEST_F(Budgets, ThreeFirstStageRunsADisplayAndTheRestAtTheNextTick) {
  show({photo_at(0, 0.05), photo_at(1, 0.05), photo_at(2, 0.05), photo_at(3, 0.05), photo_at(4, 0.05)});
  tick();
  EXPECT_EQ(state.stats.regionsScored, 3u);
  EXPECT_TRUE(state.regions_left[0]);
  tick_after(5'000);  // no new frame
  EXPECT_EQ(state.stats.regionsScored, 5u);
  EXPECT_FALSE(state.regions_left[0]);
  EXPECT_EQ(state.stats.framesAnalyzed, 2u);
  tick_after(5'000);
  EXPECT_EQ(state.stats.framesAnalyzed, 2u) << "nothing left and nothing new: the display is not read";
}

TEST_F(Budgets, ANinthCandidateDropsTheLowestWhichIsScoredWithoutACloserLook) {
  settings.log_regions = true;
  three_displays_of_three({0.5, 0.6, 0.7, 0.55, 0.2, 0.65, 0.75, 0.8, 0.85});
  const test::TickOutcome outcome = tick();
  EXPECT_EQ(state.stats.regionsScored, 9u);
  EXPECT_EQ(state.stats.closerSkipped, 1u);
  const auto skipped = outcome.lines("region marqo=0.20 ");
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_TRUE(skipped[0].ends_with(" cue=marqo score=0.17 closer-look=skipped")) << skipped[0];
  EXPECT_EQ(state.stats.stage2Runs, 2u) << "the two highest get their look";
  EXPECT_EQ(state.stage2_queue.size(), 6u);
  for (const auto& queued : state.stage2_queue) EXPECT_LT(queued.candidate.stage1.score, 0.79f);
}

TEST_F(Budgets, TwoCloserLooksATickAndSixAMinute) {
  three_displays_of_three({0.5, 0.6, 0.7, 0.55, 0.45, 0.65, 0.75, 0.8, 0.85});
  std::vector<std::uint64_t> runs;
  for (int i = 0; i < 6; ++i) {
    const std::uint64_t before = state.stats.stage2Runs;
    tick_after(i == 0 ? 0 : 5'000);
    runs.push_back(state.stats.stage2Runs - before);
  }
  EXPECT_EQ(runs, (std::vector<std::uint64_t>{2, 2, 2, 0, 0, 0}));
  tick_after(35'000);  // 60 s after the first looks
  EXPECT_EQ(state.stats.stage2Runs, 8u);
}

TEST_F(Budgets, ThirtyAMinuteAtFiveSecondsAllowsThreeATick) {
  settings.stage2_per_minute = 30;
  three_displays_of_three({0.5, 0.6, 0.7, 0.55, 0.45, 0.65, 0.75, 0.8, 0.85});
  tick();
  EXPECT_EQ(state.stage2_tick_cap, 3u);
  EXPECT_EQ(state.stats.stage2Runs, 3u);
}

struct Block {
  const char* name;
  void (*apply)(EffectiveSettings&, ScannerState&);
};

class QueueDrains : public Budgets, public ::testing::WithParamInterface<Block> {};

TEST_P(QueueDrains, WhenTheCloserLookCannotRunEveryQueuedRegionIsScored) {
  const std::vector<Photo> photos = {photo_at(0, 0.5), photo_at(1, 0.6), photo_at(2, 0.7)};
  show(photos);
  spend_the_minute();
  tick();
  ASSERT_EQ(state.stage2_queue.size(), 3u);

  GetParam().apply(settings, state);
  tick_after(5'000);
  EXPECT_TRUE(state.stage2_queue.empty());
  EXPECT_EQ(state.stats.closerSkipped, 3u);
  EXPECT_EQ(state.stats.stage2Runs, 0u);

  show(photos);  // the same photos again are answered from the seen cache, with a score
  const test::TickOutcome again = tick_after(5'000);
  EXPECT_EQ(state.stats.regionsScored, 3u) << "no new first-stage run";
  EXPECT_GT(state.stats.seenHits, 0u);
  EXPECT_NEAR(again.result.score, 0.7 * 0.85, 0.01);
  EXPECT_FALSE(again.result.follow_up);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, QueueDrains,
    ::testing::Values(
        Block{"ModeOff", [](EffectiveSettings& s, ScannerState&) { s.stage2_mode = Stage2Mode::off; }},
        Block{"LoadFailure",
              [](EffectiveSettings&, ScannerState& st) {
                st.models.model_paths[1] = "/nonexistent/freepik.onnx";
                st.stage2_run_times.clear();  // a new minute: the next look tries to load the model
              }},
        Block{"NoBudgetAtAll", [](EffectiveSettings& s, ScannerState&) { s.stage2_per_minute = 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wendloft
