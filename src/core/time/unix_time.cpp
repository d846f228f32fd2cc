#include "core/time/unix_time.hpp"

#include <fmt/format.h>

#include "platform/clock.hpp"

namespace wendloft {

namespace {
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerMs = 10'000;
constexpr std::int64_t kUnixEpochTicks = 11'644'473'600 * kTicksPerSecond;
constexpr std::int64_t kMsPerDay = 86'400'000;

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Days since 1970-01-01 to a proleptic Gregorian date (era-based, epoch shifted to 0000-03-01).
CivilDate civil_from_days(std::int64_t days) {
  days += 719'468;
  const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const auto day_of_era = static_cast<unsigned>(days - era * 146'097);
  const unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
  const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned month_group = (5 * day_of_year + 2) / 153;
  const unsigned day = day_of_year - (153 * month_group + 2) / 5 + 1;
  const unsigned month = month_group < 10 ? month_group + 3 : month_group - 9;
  const std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}
}  // namespace

std::int64_t unix_ms_from_system_ticks(std::int64_t ticks) {
  if (ticks < kUnixEpochTicks) return 0;
  const std::int64_t since_epoch = ticks - kUnixEpochTicks;
  return since_epoch / kTicksPerSecond * 1000 + since_epoch % kTicksPerSecond / kTicksPerMs;
}

std::int64_t now_unix_ms() { return unix_ms_from_system_ticks(platform::system_time_ticks()); }

std::string format_utc_ms(std::int64_t ms) {
  const std::int64_t days = floor_div(ms, kMsPerDay);
  const std::int64_t rem = ms - days * kMsPerDay;
  const CivilDate date = civil_from_days(days);
  const std::string year = date.year < 0 ? fmt::format("-{:04}", -date.year) : fmt::format("{:04}", date.year);
  return fmt::format("{}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", year, date.month, date.day, rem / 3'600'000,
                     rem / 60'000 % 60, rem / 1000 % 60, rem % 1000);
}

}  // namespace wendloft
