// The scanner's timer and wake event on Linux: a timerfd, an eventfd and poll.
// timerfd has no per-timer slack, so the tolerable delay is accepted and the
// timer fires on time.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/scan_timer.hpp"

namespace wendloft::platform {

namespace {

std::string system_text(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

int poll_timeout(std::optional<std::chrono::milliseconds> timeout) {
  if (!timeout) return -1;
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, timeout->count()));
}

// Takes the signal of a readable descriptor; false when another reader took it first.
bool consume(int fd) {
  std::uint64_t count = 0;
  return ::read(fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

using Clock = std::chrono::steady_clock;

std::optional<std::chrono::milliseconds> remaining(std::optional<std::chrono::milliseconds> timeout,
                                                   Clock::time_point started) {
  if (!timeout) return std::nullopt;
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  return std::max(std::chrono::milliseconds(0), *timeout - spent);
}

class LinuxWakeEvent : public WakeEvent {
 public:
  explicit LinuxWakeEvent(int fd) : fd_(fd) {}
  ~LinuxWakeEvent() override { ::close(fd_); }

  void set() override {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
  }

  WaitOutcome wait(std::optional<std::chrono::milliseconds> timeout) override {
    const Clock::time_point started = Clock::now();
    for (;;) {
      pollfd readable{fd_, POLLIN, 0};
      const int ready = ::poll(&readable, 1, poll_timeout(remaining(timeout, started)));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return WaitOutcome::failed;
      if (ready == 0) return WaitOutcome::timed_out;
      if (consume(fd_)) return WaitOutcome::wake;
    }
  }

  int fd() const { return fd_; }

 private:
  int fd_;
};

class LinuxScanTimer : public ScanTimer {
 public:
  explicit LinuxScanTimer(int fd) : fd_(fd) {}
  ~LinuxScanTimer() override { ::close(fd_); }

  std::expected<void, TimerError> arm(std::int32_t period_ms, std::uint32_t) override {
    if (period_ms <= 0) return std::unexpected(TimerError{"the period must be above 0 ms"});
    itimerspec schedule{};
    schedule.it_interval.tv_sec = period_ms / 1000;
    schedule.it_interval.tv_nsec = static_cast<long>(period_ms % 1000) * 1'000'000;
    schedule.it_value = schedule.it_interval;
    if (::timerfd_settime(fd_, 0, &schedule, nullptr) != 0) return std::unexpected(TimerError{system_text("timerfd")});
    return {};
  }

  void cancel() override {
    const itimerspec stopped{};
    ::timerfd_settime(fd_, 0, &stopped, nullptr);
  }

  WaitOutcome wait_with(WakeEvent& wake, std::optional<std::chrono::milliseconds> timeout) override {
    auto* event = dynamic_cast<LinuxWakeEvent*>(&wake);
    if (event == nullptr) return WaitOutcome::failed;
    const Clock::time_point started = Clock::now();
    for (;;) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {event->fd(), POLLIN, 0}};
      const int ready = ::poll(fds, 2, poll_timeout(remaining(timeout, started)));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return WaitOutcome::failed;
      if (ready == 0) return WaitOutcome::timed_out;
      if ((fds[0].revents & POLLIN) != 0 && consume(fd_)) return WaitOutcome::timer;
      if ((fds[1].revents & POLLIN) != 0 && consume(event->fd())) return WaitOutcome::wake;
    }
  }

 private:
  int fd_;
};

}  // namespace

std::expected<std::unique_ptr<ScanTimer>, TimerError> create_scan_timer() {
  const int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd < 0) return std::unexpected(TimerError{system_text("timerfd_create")});
  return std::make_unique<LinuxScanTimer>(fd);
}

std::expected<std::shared_ptr<WakeEvent>, TimerError> create_wake_event() {
  const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) return std::unexpected(TimerError{system_text("eventfd")});
  return std::make_shared<LinuxWakeEvent>(fd);
}

}  // namespace wendloft::platform
