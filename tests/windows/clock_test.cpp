#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/clock.hpp"

namespace wendloft::platform {
namespace {

TEST(WindowsClock, SystemTicksCountFrom1601AndAgreeWithTheLibraryClock) {
  constexpr std::int64_t kTicksFrom1601To1970 = 116'444'736'000'000'000;
  const auto library_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  const std::int64_t ms = (system_time_ticks() - kTicksFrom1601To1970) / 10'000;
  EXPECT_LT(std::abs(ms - library_ms), 2'000);
}

TEST(WindowsClock, MonotonicMillisecondsMoveOnWithTime) {
  const std::int64_t before = monotonic_ms();
  ::Sleep(50);
  const std::int64_t after = monotonic_ms();
  EXPECT_GE(after - before, 40);  // the system may wake a tick early
  EXPECT_GE(monotonic_ms(), after);
}

}  // namespace
}  // namespace wendloft::platform
