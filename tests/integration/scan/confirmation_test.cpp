// Hold and confirm over whole ticks: a finding at a cut-off waits for a second
// capture within the window, and only ticks that saw everything clear the marks.
#include <gtest/gtest.h>

#include "support/scan_tick_fixture.hpp"

namespace wendloft {
namespace {

using test::Photo;

enum class Screen { photo, still, fails };

struct Step {
  std::int64_t after_ms;
  Screen screen;
  double photo_score = 0;  // the red of the photo shown, as a first-stage score
  bool follow_up = false;
  const char* tier = nullptr;         // the one event's tier, or none
  std::optional<int> looks = {};      // of that event
  std::uint8_t warning = WARNING_NONE;
  const char* held = nullptr;         // the "held" line's remark
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  bool urgent_needs_two = true;
  std::uint64_t per_minute = 6;
};

class Confirmation : public test::ScanTickTest, public ::testing::WithParamInterface<Case> {};

// Each score is shown at a place of its own (no back-off from another), so every photo is a new image.
Photo photo_of(double score) {
  const std::uint8_t red = test::red_for(score);
  const std::uint32_t place = red % 18u;
  return Photo{.x = 16 + place % 6 * 304, .y = 16 + place / 6 * 352, .r = red};
}

TEST_P(Confirmation, Steps) {
  const Case& c = GetParam();
  settings.urgent_needs_two = c.urgent_needs_two;
  settings.stage2_per_minute = c.per_minute;
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    SCOPED_TRACE(::testing::Message() << c.name << ", step " << i);
    if (step.screen == Screen::photo) show({photo_of(step.photo_score)});
    if (step.screen == Screen::fails) {
      screen->push(test::FakeAcquireKind::lost);
      screen->duplicate_failures = 1;
    }
    const test::TickOutcome tick = tick_after(step.after_ms);
    EXPECT_EQ(tick.result.follow_up, step.follow_up);
    EXPECT_EQ(tick.result.warning, step.warning);
    if (step.follow_up) {
      EXPECT_EQ(tick.result.score, 0.0);
    }
    if (step.tier == nullptr) {
      EXPECT_TRUE(tick.result.events.empty());
    } else {
      ASSERT_EQ(tick.result.events.size(), 1u);
      const OutgoingEvent& event = tick.result.events[0];
      EXPECT_EQ(event.tier, step.tier);
      EXPECT_EQ(event.category, "sexual");
      EXPECT_EQ(event.source, "editor");
      EXPECT_EQ(event.looks, step.looks ? std::optional<std::uint8_t>(*step.looks) : std::nullopt);
      EXPECT_EQ(event.trigger, "explicit");
      EXPECT_EQ(event.found, "screen");
      EXPECT_EQ(event.agreement, "two_models");
    }
    const auto held = tick.lines("held category=sexual");
    if (step.held == nullptr) {
      EXPECT_TRUE(held.empty()) << held.front();
    } else {
      ASSERT_EQ(held.size(), 1u);
      EXPECT_TRUE(held[0].starts_with(std::string("held category=sexual") + step.held + " image marqo="))
          << held[0];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, Confirmation,
    ::testing::Values(
        Case{"urgent held, then confirmed 4 s later",
             {{0, Screen::photo, 0.92, true, nullptr, {}, WARNING_NONE, " urgent=held raw=0.92"},
              {4'000, Screen::still, 0, false, "urgent", 2, WARNING_CONTENT}}},
        Case{"a second capture beyond 13,500 ms is held again",
             {{0, Screen::photo, 0.92, true, nullptr, {}, WARNING_NONE, " urgent=held raw=0.92"},
              {14'000, Screen::still, 0, true, nullptr, {}, WARNING_NONE, " urgent=held raw=0.92"}}},
        Case{"urgent then review: the urgent capture set the review mark",
             {{0, Screen::photo, 0.92, true, nullptr, {}, WARNING_NONE, " urgent=held raw=0.92"},
              {4'000, Screen::photo, 0.7, false, "digest", 2, WARNING_NONE}}},
        Case{"one capture suffices when urgent needs two is off",
             {{0, Screen::photo, 0.95, false, "urgent", {}, WARNING_CONTENT}},
             false},
        Case{"a clean tick below the review cut-off clears the marks",
             {{0, Screen::photo, 0.92, true, nullptr, {}, WARNING_NONE, " urgent=held raw=0.92"},
              {4'000, Screen::photo, 0.1},
              {4'000, Screen::photo, 0.93, true, nullptr, {}, WARNING_NONE, " urgent=held raw=0.93"}}},
        Case{"a failed display does not clear the marks",
             {{0, Screen::photo, 0.92, true, nullptr, {}, WARNING_NONE, " urgent=held raw=0.92"},
              {4'000, Screen::fails},
              {4'000, Screen::photo, 0.93, false, "urgent", 2, WARNING_CONTENT}}},
        Case{"a region still waiting for its closer look does not clear the marks",
             {{0, Screen::photo, 0.92, true, nullptr, {}, WARNING_NONE, " urgent=held raw=0.92"},
              {4'000, Screen::photo, 0.5},  // the one closer look a minute is spent: it waits
              // the first photo again, answered from the seen cache
              {4'000, Screen::photo, 0.92, false, "urgent", 2, WARNING_CONTENT}},
             true,
             1}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
}  // namespace wendloft
