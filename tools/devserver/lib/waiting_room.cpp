#include "devserver/lib/waiting_room.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace wendloft::devserver {
namespace {

void drop(int fd) {
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

}  // namespace

WaitingRoom::WaitingRoom() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WaitingRoom::~WaitingRoom() {
  close();
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

void WaitingRoom::open(HandOn hand_on, std::chrono::milliseconds idle_timeout) {
  close();
  std::lock_guard lock(mutex_);
  hand_on_ = std::move(hand_on);
  idle_timeout_ = idle_timeout;
  open_ = true;
  thread_ = std::thread([this] { run(); });
}

void WaitingRoom::park(int fd) {
  {
    std::lock_guard lock(mutex_);
    if (open_) {
      arrivals_.push_back({fd, std::chrono::steady_clock::now() + idle_timeout_});
      fd = -1;
    }
  }
  if (fd >= 0) {
    drop(fd);
    return;
  }
  wake();
}

void WaitingRoom::close() {
  {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  wake();
  if (thread_.joinable()) thread_.join();
}

void WaitingRoom::wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
}

void WaitingRoom::run() {
  std::vector<Waiting> waiting;
  std::vector<pollfd> polled;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      waiting.insert(waiting.end(), arrivals_.begin(), arrivals_.end());
      arrivals_.clear();
      if (!open_) break;
    }
    const auto now = std::chrono::steady_clock::now();
    auto next = now + std::chrono::hours(1);
    polled.assign(1, pollfd{wake_fd_, POLLIN, 0});
    for (const Waiting& w : waiting) {
      polled.push_back({w.fd, POLLIN, 0});
      next = std::min(next, w.deadline);
    }
    const auto wait_ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(next - now, now - now)).count();
    if (::poll(polled.data(), polled.size(), static_cast<int>(wait_ms)) < 0 && errno != EINTR) break;
    if (polled[0].revents != 0) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t got = ::read(wake_fd_, &count, sizeof count);
    }
    const auto after = std::chrono::steady_clock::now();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
      const short events = polled[i + 1].revents;
      if ((events & POLLIN) != 0) {
        hand_on_(waiting[i].fd);
      } else if (events != 0 || after >= waiting[i].deadline) {
        drop(waiting[i].fd);  // hung up, failed or idle too long
      } else {
        waiting[kept++] = waiting[i];
      }
    }
    waiting.resize(kept);
  }
  for (const Waiting& w : waiting) drop(w.fd);
}

}  // namespace wendloft::devserver
