// The precise system time (already in FILETIME's units and epoch) and the
// performance counter for durations.
#include "platform/clock.hpp"

#include <windows.h>

namespace wendloft::platform {

std::int64_t system_time_ticks() {
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

std::int64_t monotonic_ms() {
  static const std::int64_t frequency = [] {
    LARGE_INTEGER value{};
    ::QueryPerformanceFrequency(&value);  // never fails on Windows XP and later
    return value.QuadPart;
  }();
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  // Whole seconds first, so that the product cannot overflow.
  return now.QuadPart / frequency * 1000 + now.QuadPart % frequency * 1000 / frequency;
}

}  // namespace wendloft::platform
