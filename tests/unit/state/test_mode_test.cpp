#include <gtest/gtest.h>

#include <string>

#include "core/state/test_mode.hpp"
#include "core/time/unix_time.hpp"

namespace wendloft {
namespace {

std::optional<std::string> instant_text(std::string_view text) {
  const auto instant = test_until_instant(text);
  if (!instant) return std::nullopt;
  return format_utc_ms(*instant);
}

TEST(TestModeEnd, ReadsTheServersTimestamps) {
  const std::pair<const char*, const char*> cases[] = {
      {"2030-01-01T00:00:00Z", "2030-01-01T00:00:00.000Z"},
      {"2030-01-01T00:00:00z", "2030-01-01T00:00:00.000Z"},
      {"2030-01-01T00:30:00.5+01:00", "2029-12-31T23:30:00.500Z"},
      {"2030-01-01T10:00:00+02:00", "2030-01-01T08:00:00.000Z"},
      {"2030-01-01T10:00:00-02:30", "2030-01-01T12:30:00.000Z"},
      {"2030-01-01T10:00:00.123456Z", "2030-01-01T10:00:00.123Z"},
      {"2030-01-01T10:00:00.12Z", "2030-01-01T10:00:00.120Z"},
      {"2029-02-31T00:00:00Z", "2029-03-03T00:00:00.000Z"},
      {"2028-02-29T23:59:60Z", "2028-03-01T00:00:00.000Z"},
      {"1969-12-31T23:59:59.999Z", "1969-12-31T23:59:59.999Z"},
      {"2030-01-01T00:00:00+99:99", "2029-12-27T19:21:00.000Z"},  // offsets are not range-checked
      {"+030-01-01T00:00:00Z", "0030-01-01T00:00:00.000Z"},
  };
  for (const auto& [text, utc] : cases) EXPECT_EQ(instant_text(text), utc) << text;
}

TEST(TestModeEnd, RejectsMalformedTimestamps) {
  for (const char* text : {
           "2030-01-01T00:00:00",           // no zone
           "2030-01-01T24:00:00Z",          // hour 24
           "2030-01-01T00:60:00Z",          // minute 60
           "2030-01-01T00:00:61Z",          // second 61
           "2030-13-01T00:00:00Z",          // month 13
           "2030-00-01T00:00:00Z",          // month 0
           "2030-01-32T00:00:00Z",          // day 32
           "2030-01-00T00:00:00Z",          // day 0
           "2030-01-01T00:00:00.Z",         // a dot without digits
           "2030-01-01T00:00:00.5",         // fraction without zone
           "2030-01-01T00:00:00ZZ",         // more after the zone
           "2030-01-01T00:00:00 Z",         // a blank before the zone
           "2030-01-01T00:00:00+01",        // a short offset
           "2030-01-01T00:00:00+0100",      // an offset without colon
           "2030-01-01T00:00:00+01:000",    // a long offset
           "2030-01-01T00:00:00*01:00",     // no sign
           "2030-01-01 00:00:00Z",          // a blank for the T
           "2030/01/01T00:00:00Z",          // slashes
           "2030-1-01T00:00:00Z",           // a short month
           "2030-01-01T0a:00:00Z",          // a letter in the hour
           "2030-01-01T00:00:00\xC2\xB1" "01:00",  // a sign outside ASCII
           "2030-01-01T00:00:0",            // too short
           "",
       }) {
    EXPECT_EQ(test_until_instant(text), std::nullopt) << text;
  }
}

TEST(TestModeEnd, ActiveOnlyStrictlyBeforeTheEnd) {
  const std::int64_t end = *test_until_instant("2030-01-01T00:00:00Z");
  const std::int64_t in_2029 = *test_until_instant("2029-06-01T00:00:00Z");
  EXPECT_TRUE(test_mode_active_at(std::string("2030-01-01T00:00:00Z"), in_2029));
  EXPECT_TRUE(test_mode_active_at(std::string("2030-01-01T00:00:00Z"), end - 1));
  EXPECT_FALSE(test_mode_active_at(std::string("2030-01-01T00:00:00Z"), end));
  EXPECT_FALSE(test_mode_active_at(std::string("2030-01-01T00:00:00"), in_2029));
  EXPECT_FALSE(test_mode_active_at(std::string("2030-01-01T24:00:00Z"), in_2029));
  EXPECT_FALSE(test_mode_active_at(std::nullopt, in_2029));
}

TEST(TestModeEnd, DaysFromCivil) {
  const std::tuple<int, int, int, std::int64_t> cases[] = {
      {1970, 1, 1, 0}, {1969, 12, 31, -1}, {2000, 3, 1, 11017}, {1600, 1, 1, -135140}, {-1, 12, 31, -719529},
      {2024, 2, 29, 19782},
  };
  for (const auto& [y, m, d, days] : cases) EXPECT_EQ(days_from_civil(y, m, d), days) << y << "-" << m << "-" << d;
}

}  // namespace
}  // namespace wendloft
