#pragma once
// Points in time as signed Unix milliseconds, and their one text form.
#include <cstdint>
#include <string>

namespace wendloft {

// Converts system ticks (100 ns since 1601-01-01) to Unix milliseconds; 0 before 1970.
std::int64_t unix_ms_from_system_ticks(std::int64_t ticks);

// The current time in Unix milliseconds.
std::int64_t now_unix_ms();

// "YYYY-MM-DDTHH:MM:SS.mmmZ" in UTC; negative inputs give the earlier date.
std::string format_utc_ms(std::int64_t ms);

}  // namespace wendloft
