// The per-tick closer-look cap and the confirmation window, also for values
// no settings page offers (a hand-edited state file can hold them).
#include <gtest/gtest.h>

#include <limits>

#include "core/scan/tick_stages.hpp"

namespace wendloft {
namespace {

constexpr auto U64_MAX = std::numeric_limits<std::uint64_t>::max();
constexpr auto I64_MAX = std::numeric_limits<std::int64_t>::max();

TEST(Stage2TickCap, Cases) {
  struct Case {
    std::uint64_t per_minute;
    std::int64_t interval;
    std::uint64_t cap;
  };
  const Case cases[] = {
      {6, 5'000, 2},            // the defaults
      {30, 5'000, 3},           // 2.5 rounds up
      {24, 5'000, 2},           // exactly 2
      {0, 5'000, 2},            // the per-minute budget stops every run instead
      {6, 0, 2},                // an interval of 0 still allows 2
      {6, -5'000, 2},           // a negative interval counts as 0
      {60, 60'000, 60},
      {U64_MAX, 5'000, U64_MAX / 60'000 + 1},  // beyond 64 bits: saturates, no wrap to a small cap
      {U64_MAX / 4, I64_MAX, U64_MAX / 60'000 + 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stage2_tick_cap(c.per_minute, c.interval), c.cap) << c.per_minute << " a minute at " << c.interval;
}

TEST(ConfirmationWindow, Cases) {
  EXPECT_EQ(confirmation_window_ms(5'000), 13'500);
  EXPECT_EQ(confirmation_window_ms(5'001), 13'502);  // integer arithmetic: 25,005 / 2 = 12,502
  EXPECT_EQ(confirmation_window_ms(0), 1'000);
  EXPECT_EQ(confirmation_window_ms(-9'000), 1'000);
  EXPECT_EQ(confirmation_window_ms(I64_MAX), I64_MAX);
  EXPECT_EQ(confirmation_window_ms(I64_MAX / 2), I64_MAX);
  const std::int64_t largest_exact = (I64_MAX - 1'000) / 5 * 2;
  EXPECT_EQ(confirmation_window_ms(largest_exact), largest_exact / 2 * 5 + 1'000);
  EXPECT_GT(confirmation_window_ms(largest_exact), 0);
}

}  // namespace
}  // namespace wendloft
