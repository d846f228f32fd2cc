#include "core/time/clock.hpp"

#include "core/time/unix_time.hpp"

namespace wendloft {

namespace {
class SystemClock final : public Clock {
 public:
  std::int64_t now_unix_ms() override { return wendloft::now_unix_ms(); }
};
}  // namespace

Clock& system_clock() {
  static SystemClock clock;
  return clock;
}

}  // namespace wendloft
