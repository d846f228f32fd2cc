#pragma once
// A clock that stands still until the test moves it.
#include <cstdint>

#include "core/time/clock.hpp"

namespace wendloft::test {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(std::int64_t start_ms = 1'767'225'600'000) : now_(start_ms) {}  // 2026-01-01T00:00:00Z
  std::int64_t now_unix_ms() override { return now_; }
  void advance(std::int64_t ms) { now_ += ms; }
  void set(std::int64_t ms) { now_ = ms; }

 private:
  std::int64_t now_;
};

}  // namespace wendloft::test
