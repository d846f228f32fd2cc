#pragma once
// A scriptable timer and wake event that never block: waits answer from a
// script (the timer by default), and every arm, cancel, set and wait is kept.
#include <deque>
#include <vector>

#include "platform/scan_timer.hpp"

namespace wendloft::test {

class FakeWakeEvent : public platform::WakeEvent {
 public:
  void set() override;
  // A pending set answers wake; otherwise timed_out (nothing would wake it).
  platform::WaitOutcome wait(std::optional<std::chrono::milliseconds> timeout) override;

  bool pending = false;
  int sets = 0;
  std::vector<std::optional<std::chrono::milliseconds>> waits;  // the time-out of each wait
};

struct FakeArm {
  std::int32_t period_ms;
  std::uint32_t tolerable_delay_ms;
};

class FakeScanTimer : public platform::ScanTimer {
 public:
  std::expected<void, platform::TimerError> arm(std::int32_t period_ms, std::uint32_t tolerable_delay_ms) override;
  void cancel() override;
  // The next scripted outcome; with an empty script a pending wake, else the timer.
  platform::WaitOutcome wait_with(platform::WakeEvent& wake, std::optional<std::chrono::milliseconds> timeout) override;

  std::optional<platform::TimerError> arm_error;
  std::deque<platform::WaitOutcome> script;
  std::vector<FakeArm> arms;
  int cancels = 0;
  std::vector<std::optional<std::chrono::milliseconds>> waits;
};

}  // namespace wendloft::test
