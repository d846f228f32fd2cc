// The scanner's timer and wake event as Windows has them: a synchronization
// (auto-reset) waitable timer with a tolerable delay, an auto-reset event, and
// WaitForMultipleObjects with the timer first, so that when both are
// signalled the timer is taken and the event stays set.
#include <windows.h>

#include <algorithm>

#include "platform/scan_timer.hpp"
#include "platform/windows/windows_text.hpp"

namespace wendloft::platform {

namespace {

TimerError system_error(const char* call) { return TimerError{std::string(call) + ": " + win32::last_error_text()}; }

DWORD wait_ms(std::optional<std::chrono::milliseconds> timeout) {
  if (!timeout) return INFINITE;
  return static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(timeout->count(), 0, INFINITE - 1));
}

class WindowsWakeEvent final : public WakeEvent {
 public:
  explicit WindowsWakeEvent(HANDLE event) : event_(event) {}
  ~WindowsWakeEvent() override { ::CloseHandle(event_); }
  WindowsWakeEvent(const WindowsWakeEvent&) = delete;
  WindowsWakeEvent& operator=(const WindowsWakeEvent&) = delete;

  void set() override { ::SetEvent(event_); }

  WaitOutcome wait(std::optional<std::chrono::milliseconds> timeout) override {
    switch (::WaitForSingleObject(event_, wait_ms(timeout))) {
      case WAIT_OBJECT_0: return WaitOutcome::wake;
      case WAIT_TIMEOUT: return WaitOutcome::timed_out;
      default: return WaitOutcome::failed;
    }
  }

  HANDLE handle() const { return event_; }

 private:
  HANDLE event_;
};

class WindowsScanTimer final : public ScanTimer {
 public:
  explicit WindowsScanTimer(HANDLE timer) : timer_(timer) {}
  ~WindowsScanTimer() override { ::CloseHandle(timer_); }
  WindowsScanTimer(const WindowsScanTimer&) = delete;
  WindowsScanTimer& operator=(const WindowsScanTimer&) = delete;

  std::expected<void, TimerError> arm(std::int32_t period_ms, std::uint32_t tolerable_delay_ms) override {
    if (period_ms <= 0) return std::unexpected(TimerError{"the period must be above 0 ms"});
    LARGE_INTEGER due{};
    due.QuadPart = -static_cast<LONGLONG>(period_ms) * 10'000;  // relative, in 100 ns units
    if (::SetWaitableTimerEx(timer_, &due, period_ms, nullptr, nullptr, nullptr, tolerable_delay_ms) == FALSE)
      return std::unexpected(system_error("SetWaitableTimerEx"));
    return {};
  }

  void cancel() override { ::CancelWaitableTimer(timer_); }

  WaitOutcome wait_with(WakeEvent& wake, std::optional<std::chrono::milliseconds> timeout) override {
    auto* event = dynamic_cast<WindowsWakeEvent*>(&wake);
    if (event == nullptr) return WaitOutcome::failed;
    const HANDLE handles[2] = {timer_, event->handle()};
    switch (::WaitForMultipleObjects(2, handles, FALSE, wait_ms(timeout))) {
      case WAIT_OBJECT_0: return WaitOutcome::timer;
      case WAIT_OBJECT_0 + 1: return WaitOutcome::wake;
      case WAIT_TIMEOUT: return WaitOutcome::timed_out;
      default: return WaitOutcome::failed;
    }
  }

 private:
  HANDLE timer_;
};

}  // namespace

std::expected<std::unique_ptr<ScanTimer>, TimerError> create_scan_timer() {
  // No manual-reset flag: a synchronization timer, taken by the wait it releases.
  const HANDLE timer = ::CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  if (timer == nullptr) return std::unexpected(system_error("CreateWaitableTimerExW"));
  return std::make_unique<WindowsScanTimer>(timer);
}

std::expected<std::shared_ptr<WakeEvent>, TimerError> create_wake_event() {
  const HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (event == nullptr) return std::unexpected(system_error("CreateEventW"));
  return std::make_shared<WindowsWakeEvent>(event);
}

}  // namespace wendloft::platform
