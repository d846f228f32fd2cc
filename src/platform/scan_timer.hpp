#pragma once
// The scanner thread's pacing, in the shape of a Win32 synchronization waitable
// timer and an auto-reset event: arm with a period and a tolerable delay,
// cancel, wait on the timer and the wake event together or on the wake event
// alone, with or without a time-out.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace wendloft::platform {

struct TimerError {
  std::string message;
};

enum class WaitOutcome { timer, wake, timed_out, failed };

// Auto-reset: a set releases one wait; sets before that wait do not add up.
class WakeEvent {
 public:
  virtual ~WakeEvent() = default;
  virtual void set() = 0;
  // Waits on this event alone (no time-out when `timeout` is empty).
  virtual WaitOutcome wait(std::optional<std::chrono::milliseconds> timeout) = 0;
};

class ScanTimer {
 public:
  virtual ~ScanTimer() = default;
  // First due `period_ms` from now, then every `period_ms`; the system may
  // delay a firing by up to `tolerable_delay_ms` to save wake-ups. A period of
  // 0 or below cannot be armed.
  virtual std::expected<void, TimerError> arm(std::int32_t period_ms, std::uint32_t tolerable_delay_ms) = 0;
  virtual void cancel() = 0;
  // Waits until the timer fires or `wake` is set (no time-out when `timeout` is
  // empty); when both are signalled the timer is taken and the event stays set.
  virtual WaitOutcome wait_with(WakeEvent& wake, std::optional<std::chrono::milliseconds> timeout) = 0;
};

std::expected<std::unique_ptr<ScanTimer>, TimerError> create_scan_timer();
std::expected<std::shared_ptr<WakeEvent>, TimerError> create_wake_event();

}  // namespace wendloft::platform
