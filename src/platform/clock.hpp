#pragma once
// The precise system time.
#include <cstdint>

namespace wendloft::platform {

// The current system time in 100-nanosecond units since 1601-01-01T00:00:00Z.
std::int64_t system_time_ticks();

// A monotonic clock in milliseconds, for measuring durations.
std::int64_t monotonic_ms();

}  // namespace wendloft::platform
