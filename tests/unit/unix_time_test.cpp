#include <gtest/gtest.h>

#include "core/time/unix_time.hpp"

namespace wendloft {
namespace {

TEST(FormatUtcMs, Table) {
  const struct {
    std::int64_t ms;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {951782400000, "2000-02-29T00:00:00.000Z"},
      {1700000000123, "2023-11-14T22:13:20.123Z"},
      {-86'400'000, "1969-12-31T00:00:00.000Z"},
      {253402300799999, "9999-12-31T23:59:59.999Z"},
      {-62135596800000, "0001-01-01T00:00:00.000Z"},
      {4102444800000, "2100-01-01T00:00:00.000Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_utc_ms(c.ms), c.text) << c.ms;
}

TEST(UnixMsFromSystemTicks, ConvertsAndClampsBefore1970) {
  constexpr std::int64_t epoch = 116'444'736'000'000'000;  // 1970 in 100 ns units since 1601
  EXPECT_EQ(unix_ms_from_system_ticks(epoch), 0);
  EXPECT_EQ(unix_ms_from_system_ticks(epoch - 1), 0);
  EXPECT_EQ(unix_ms_from_system_ticks(0), 0);
  EXPECT_EQ(unix_ms_from_system_ticks(epoch + 9'999), 0);  // truncates below a millisecond
  EXPECT_EQ(unix_ms_from_system_ticks(epoch + 10'000), 1);
  EXPECT_EQ(unix_ms_from_system_ticks(epoch + 17'000'000'001'239'999), 1'700'000'000'123);
}

TEST(NowUnixMs, IsAfter2020) { EXPECT_GT(now_unix_ms(), 1'577'836'800'000); }

}  // namespace
}  // namespace wendloft
