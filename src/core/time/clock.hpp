#pragma once
// The time the scanner runs by, as an interface so tests can move it.
#include <cstdint>

namespace wendloft {

class Clock {
 public:
  virtual ~Clock() = default;
  // The current time in Unix milliseconds.
  virtual std::int64_t now_unix_ms() = 0;
};

// The system's clock (now_unix_ms).
Clock& system_clock();

}  // namespace wendloft
