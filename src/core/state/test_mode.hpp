#pragma once
// The test-mode end as the server writes it: "YYYY-MM-DDTHH:MM:SS[.fff…](Z|±HH:MM)".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wendloft {

// Days from 1970-01-01 to a proleptic Gregorian date (negative before it).
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day);

// The instant in Unix milliseconds; none when the text does not read.
std::optional<std::int64_t> test_until_instant(std::string_view text);

// The end is set, reads, and lies strictly after `now_ms`.
bool test_mode_active_at(const std::optional<std::string>& test_until, std::int64_t now_ms);

}  // namespace wendloft
