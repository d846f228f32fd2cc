#include "core/state/test_mode.hpp"

#include <charconv>

namespace wendloft {

namespace {

// A signed decimal integer filling the whole text (a leading '+' or '-' allowed).
std::optional<std::int64_t> read_integer(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('+') || text.starts_with('-')) return std::nullopt;
  }
  std::int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

std::optional<std::int64_t> test_until_instant(std::string_view text) {
  if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  const auto year = read_integer(text.substr(0, 4));
  const auto month = read_integer(text.substr(5, 2));
  const auto day = read_integer(text.substr(8, 2));
  const auto hour = read_integer(text.substr(11, 2));
  const auto minute = read_integer(text.substr(14, 2));
  const auto second = read_integer(text.substr(17, 2));
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;

  std::string_view rest = text.substr(19);
  std::int64_t millis = 0;
  if (rest.starts_with('.')) {
    std::size_t digits = 1;
    while (digits < rest.size() && is_digit(rest[digits])) ++digits;
    if (digits == 1) return std::nullopt;
    for (std::size_t i = 1; i <= 3; ++i) millis = millis * 10 + (i < digits ? rest[i] - '0' : 0);
    rest.remove_prefix(digits);
  }

  std::int64_t offset_minutes = 0;
  if (rest != "Z" && rest != "z") {
    if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') || rest[3] != ':') return std::nullopt;
    const auto offset_hours = read_integer(rest.substr(1, 2));
    const auto offset_mins = read_integer(rest.substr(4, 2));
    if (!offset_hours || !offset_mins) return std::nullopt;
    offset_minutes = (rest[0] == '+' ? 1 : -1) * (*offset_hours * 60 + *offset_mins);
  }

  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour >= 24 || *minute >= 60 || *second >= 61)
    return std::nullopt;
  return days_from_civil(*year, *month, *day) * 86'400'000 + (*hour * 3600 + *minute * 60 + *second) * 1000 + millis -
         offset_minutes * 60'000;
}

bool test_mode_active_at(const std::optional<std::string>& test_until, std::int64_t now_ms) {
  if (!test_until) return false;
  const auto instant = test_until_instant(*test_until);
  return instant && now_ms < *instant;
}

}  // namespace wendloft
