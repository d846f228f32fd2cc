#pragma once
// The agent channel: reasons for the "sync" thread to run a round now. Any
// thread sends; the "sync" thread alone receives. Unbounded, and a send never
// blocks; once the receiving end is gone sends are dropped.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace wendloft {

namespace detail {
struct NudgeQueue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::string_view> reasons;
  bool receiver_gone = false;
};
}  // namespace detail

class NudgeSender {
 public:
  // `reason` must be a static text ("sign-in", "start", "capture", "urgent").
  void send(std::string_view reason) const;

 private:
  friend std::pair<NudgeSender, class NudgeReceiver> make_sync_nudges();
  explicit NudgeSender(std::shared_ptr<detail::NudgeQueue> queue) : queue_(std::move(queue)) {}
  std::shared_ptr<detail::NudgeQueue> queue_;
};

class NudgeReceiver {
 public:
  NudgeReceiver(NudgeReceiver&&) noexcept = default;
  NudgeReceiver& operator=(NudgeReceiver&&) noexcept = default;
  ~NudgeReceiver();

  // The oldest reason sent; none when nothing came within `timeout`.
  std::optional<std::string_view> receive(std::chrono::milliseconds timeout);

 private:
  friend std::pair<NudgeSender, NudgeReceiver> make_sync_nudges();
  explicit NudgeReceiver(std::shared_ptr<detail::NudgeQueue> queue) : queue_(std::move(queue)) {}
  std::shared_ptr<detail::NudgeQueue> queue_;
};

// A new channel: its sending and its receiving end.
std::pair<NudgeSender, NudgeReceiver> make_sync_nudges();

}  // namespace wendloft
