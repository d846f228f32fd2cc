#include "support/fake_scan_timer.hpp"

namespace wendloft::test {

void FakeWakeEvent::set() {
  ++sets;
  pending = true;
}

platform::WaitOutcome FakeWakeEvent::wait(std::optional<std::chrono::milliseconds> timeout) {
  waits.push_back(timeout);
  if (!pending) return platform::WaitOutcome::timed_out;
  pending = false;
  return platform::WaitOutcome::wake;
}

std::expected<void, platform::TimerError> FakeScanTimer::arm(std::int32_t period_ms,
                                                             std::uint32_t tolerable_delay_ms) {
  arms.push_back(FakeArm{period_ms, tolerable_delay_ms});
  if (arm_error) return std::unexpected(*arm_error);
  return {};
}

void FakeScanTimer::cancel() { ++cancels; }

platform::WaitOutcome FakeScanTimer::wait_with(platform::WakeEvent& wake,
                                               std::optional<std::chrono::milliseconds> timeout) {
  waits.push_back(timeout);
  if (!script.empty()) {
    const platform::WaitOutcome outcome = script.front();
    script.pop_front();
    return outcome;
  }
  auto* fake = dynamic_cast<FakeWakeEvent*>(&wake);
  if (fake != nullptr && fake->pending) {
    fake->pending = false;
    return platform::WaitOutcome::wake;
  }
  return platform::WaitOutcome::timer;
}

}  // namespace wendloft::test
