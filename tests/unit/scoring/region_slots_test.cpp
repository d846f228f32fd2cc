#include <gtest/gtest.h>

#include "core/scoring/region_slots.hpp"

namespace wendloft {
namespace {

TEST(SamePlace, OverlapMustExceedFortyNinePercentOfTheUnion) {
  struct Case {
    const char* name;
    std::uint64_t display_b;
    RegionRect a;
    RegionRect b;
    bool same;
  };
  const Case cases[] = {
      {"identical", 0, {10, 10, 100, 100}, {10, 10, 100, 100}, true},
      {"half of the union", 0, {0, 0, 100, 100}, {0, 0, 50, 100}, true},          // 5000 / 10000
      {"49 percent", 0, {0, 0, 100, 100}, {0, 0, 49, 100}, false},                // 4900 / 10000
      {"just under half rounds down", 0, {0, 0, 100, 100}, {0, 0, 100, 50}, true},
      {"shifted by a third", 0, {0, 0, 90, 90}, {30, 0, 90, 90}, true},            // 5400 / 10800
      {"shifted by half", 0, {0, 0, 90, 90}, {45, 0, 90, 90}, false},             // 4050 / 12150
      {"other display", 1, {10, 10, 100, 100}, {10, 10, 100, 100}, false},
      {"apart", 0, {0, 0, 10, 10}, {20, 20, 10, 10}, false},
      {"empty rectangles", 0, {5, 5, 0, 0}, {5, 5, 0, 0}, false},
      {"far corner without overflow", 0, {4'294'967'000u, 0, 295, 10}, {4'294'967'000u, 0, 295, 10}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(same_place(0, c.a, c.display_b, c.b), c.same) << c.name;
}

TEST(RegionSlotUpdate, FollowsAPlaceAndDropsTheOldestOfSixteen) {
  std::vector<RegionSlot> slots;
  RegionSlot& first = region_slot_update(slots, 0, {0, 0, 100, 100}, 10);
  first.backoff_ms = 20'000;
  RegionSlot& again = region_slot_update(slots, 0, {10, 0, 100, 100}, 20);  // the same place, moved
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_EQ(again.x, 10u);
  EXPECT_EQ(again.last_seen, 20);
  EXPECT_EQ(again.backoff_ms, 20'000);

  for (std::uint32_t i = 1; i < 16; ++i) region_slot_update(slots, 0, {i * 200, 0, 100, 100}, 20 + i);
  ASSERT_EQ(slots.size(), 16u);
  RegionSlot& seventeenth = region_slot_update(slots, 1, {0, 0, 100, 100}, 99);
  ASSERT_EQ(slots.size(), 16u);
  EXPECT_EQ(slots.front().x, 200u) << "the oldest place was dropped";
  EXPECT_EQ(&seventeenth, &slots.back());
  EXPECT_EQ(seventeenth.display, 1u);
  EXPECT_EQ(seventeenth.neutral_state, 0u);
  EXPECT_EQ(seventeenth.queued_at, 0);
  EXPECT_EQ(seventeenth.backoff_ms, 0);
  EXPECT_FALSE(seventeenth.pending);
  EXPECT_FALSE(seventeenth.urgent_hit);
  EXPECT_EQ(seventeenth.last_seen, 99);
}

TEST(ApplyBackoff, LowScoresWaitLongerEachTime) {
  RegionSlot slot;
  std::vector<std::int64_t> waits;
  for (int i = 0; i < 5; ++i) {
    apply_backoff(slot, 0.1, 0.9);
    waits.push_back(slot.backoff_ms);
  }
  EXPECT_EQ(waits, (std::vector<std::int64_t>{10'000, 20'000, 40'000, 60'000, 60'000}));
  EXPECT_FALSE(slot.urgent_hit);
  apply_backoff(slot, 0.5, 0.9);
  EXPECT_EQ(slot.backoff_ms, 0);
  apply_backoff(slot, 0.9, 0.9);
  EXPECT_EQ(slot.backoff_ms, 60'000);
  EXPECT_TRUE(slot.urgent_hit);
  apply_backoff(slot, 0.3, 0.9);
  EXPECT_EQ(slot.backoff_ms, 0);
  EXPECT_FALSE(slot.urgent_hit);
}

}  // namespace
}  // namespace wendloft
