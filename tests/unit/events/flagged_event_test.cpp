#include <gtest/gtest.h>

#include <limits>

#include "core/events/flagged_event.hpp"
#include "support/fake_random.hpp"

namespace wendloft {
namespace {

constexpr EventCutoffs kCutoffs{.digest = 0.6, .urgent = 0.9, .episode_window_ms = 120'000};

struct Flag {
  double seconds;
  double score;
  const char* tier;  // the event expected, or nullptr for none
};

void expect_flags(const std::vector<Flag>& flags, EventCutoffs cutoffs, const char* name) {
  EpisodeMap episodes;
  test::FakeRandom random;
  for (const Flag& flag : flags) {
    const auto now = static_cast<std::int64_t>(flag.seconds * 1000);
    auto event = build_event(episodes, "sexual", flag.score, "example.org", now, cutoffs, random);
    if (flag.tier == nullptr) {
      EXPECT_FALSE(event) << name << " at " << flag.seconds << " s";
    } else {
      ASSERT_TRUE(event) << name << " at " << flag.seconds << " s";
      EXPECT_EQ(event->tier, flag.tier) << name << " at " << flag.seconds << " s";
    }
  }
}

TEST(BuildEvent, OneEventPerEpisode) {
  struct Case {
    const char* name;
    EventCutoffs cutoffs;
    std::vector<Flag> flags;
  };
  const Case cases[] = {
      {"each flag extends the episode",
       kCutoffs,
       {{0, 0.7, "digest"}, {100, 0.7, nullptr}, {200, 0.7, nullptr}, {330, 0.7, "digest"}}},
      {"the first urgent flag of an episode still counts",
       kCutoffs,
       {{0, 0.7, "digest"}, {10, 0.95, "urgent"}, {20, 0.95, nullptr}, {30, 0.7, nullptr}}},
      {"an urgent start leaves no second urgent event", kCutoffs, {{0, 0.95, "urgent"}, {10, 0.99, nullptr}}},
      {"exactly the window apart is the same episode", kCutoffs, {{0, 0.7, "digest"}, {120, 0.7, nullptr}}},
      {"just past the window is a new episode", kCutoffs, {{0, 0.7, "digest"}, {120.001, 0.7, "digest"}}},
      {"a window of 0 gives every flag an event",
       {.digest = 0.6, .urgent = 0.9, .episode_window_ms = 0},
       {{0, 0.7, "digest"}, {0, 0.7, "digest"}, {1, 0.95, "urgent"}, {2, 0.95, "urgent"}}},
      {"a negative window counts as none",
       {.digest = 0.6, .urgent = 0.9, .episode_window_ms = -5},
       {{0, 0.7, "digest"}, {1, 0.7, "digest"}}},
      {"the cut-offs themselves flag",
       {.digest = 0.6, .urgent = 0.9, .episode_window_ms = 0},
       {{0, 0.6, "digest"}, {1, 0.9, "urgent"}, {2, 0.5999, nullptr}}},
      {"a score below both cut-offs neither flags nor extends",
       kCutoffs,
       {{0, 0.7, "digest"}, {100, 0.1, nullptr}, {200, 0.7, "digest"}}},
      {"a score that is not a number is no flag",
       kCutoffs,
       {{0, std::numeric_limits<double>::quiet_NaN(), nullptr},
        {1, std::numeric_limits<double>::infinity(), nullptr},
        {2, 0.7, "digest"},
        {3, 0.95, "urgent"}}},
  };
  for (const Case& c : cases) expect_flags(c.flags, c.cutoffs, c.name);
}

TEST(BuildEvent, CategoriesHaveEpisodesOfTheirOwnAndResetEmptiesThem) {
  EpisodeMap episodes;
  test::FakeRandom random;
  EXPECT_TRUE(build_event(episodes, "sexual", 0.7, "s", 0, kCutoffs, random));
  EXPECT_TRUE(build_event(episodes, "test", 0.95, "s", 1000, kCutoffs, random));
  EXPECT_FALSE(build_event(episodes, "sexual", 0.7, "s", 2000, kCutoffs, random));
  EXPECT_FALSE(build_event(episodes, "test", 0.95, "s", 3000, kCutoffs, random));
  episodes.clear();
  EXPECT_TRUE(build_event(episodes, "sexual", 0.7, "s", 4000, kCutoffs, random));
}

TEST(BuildEvent, FillsTheEventRecord) {
  EpisodeMap episodes;
  test::FakeRandom random;
  random.queue_bytes({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff});
  auto event = build_event(episodes, "sexual", 0.93, "www.example.org", 1'766'292'900'123, kCutoffs, random);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->id, "00112233-4455-4677-8899-aabbccddeeff");
  EXPECT_EQ(event->at, "2025-12-21T04:55:00.123Z");
  EXPECT_EQ(event->source, "www.example.org");
  EXPECT_EQ(event->category, "sexual");
  EXPECT_EQ(event->score, 0.93);
  EXPECT_EQ(event->tier, "urgent");
  EXPECT_FALSE(event->trigger || event->detail || event->found || event->looks || event->agreement);
}

TEST(FillEventDetails, CopiesTheDetailsAndLooks) {
  OutgoingEvent base;
  base.id = "x";
  base.trigger = "stale";
  base.found = "stale";

  const EventDetails details{.detail = std::nullopt, .trigger = "keyword", .found = "title", .agreement = "2/3"};
  const OutgoingEvent with = fill_event_details(base, details, 2);
  EXPECT_EQ(with.trigger, "keyword");
  EXPECT_EQ(with.found, "title");
  EXPECT_FALSE(with.detail);
  EXPECT_EQ(with.agreement, "2/3");
  EXPECT_EQ(with.looks, 2);
  EXPECT_EQ(with.id, "x");

  const OutgoingEvent without = fill_event_details(base, std::nullopt, std::nullopt);
  EXPECT_FALSE(without.trigger || without.found || without.detail || without.agreement || without.looks);
}

}  // namespace
}  // namespace wendloft
