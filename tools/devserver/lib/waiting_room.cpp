#include "devserver/lib/waiting_room.hpp"

#include <algorithm>

namespace wendloft::devserver {
namespace {

void drop(socket_t fd) {
  sockets::shutdown_both(fd);
  sockets::close(fd);
}

}  // namespace

WaitingRoom::WaitingRoom() = default;

WaitingRoom::~WaitingRoom() { close(); }

void WaitingRoom::open(HandOn hand_on, std::chrono::milliseconds idle_timeout) {
  close();
  std::lock_guard lock(mutex_);
  hand_on_ = std::move(hand_on);
  idle_timeout_ = idle_timeout;
  open_ = true;
  thread_ = std::thread([this] { run(); });
}

void WaitingRoom::park(socket_t fd) {
  bool parked = false;
  {
    std::lock_guard lock(mutex_);
    if (open_) {
      arrivals_.push_back({fd, std::chrono::steady_clock::now() + idle_timeout_});
      parked = true;
    }
  }
  if (!parked) {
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

void WaitingRoom::wake() { wake_.wake(); }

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
    polled.assign(1 + waiting.size(), pollfd{});
    polled[0].fd = wake_.read_end();
    for (std::size_t i = 0; i < waiting.size(); ++i) {
      polled[i + 1].fd = waiting[i].fd;
      next = std::min(next, waiting[i].deadline);
    }
    for (pollfd& entry : polled) entry.events = POLLIN;
    const auto wait_ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(next - now, now - now)).count();
    if (sockets::poll_all(polled.data(), polled.size(), static_cast<int>(wait_ms)) < 0) break;
    if (polled[0].revents != 0) wake_.drain();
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
