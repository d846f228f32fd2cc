#include "agent/sync_nudges.hpp"

namespace wendloft {

void NudgeSender::send(std::string_view reason) const {
  {
    std::lock_guard lock(queue_->mutex);
    if (queue_->receiver_gone) return;
    queue_->reasons.push_back(reason);
  }
  queue_->ready.notify_one();
}

NudgeReceiver::~NudgeReceiver() {
  if (!queue_) return;
  std::lock_guard lock(queue_->mutex);
  queue_->receiver_gone = true;
  queue_->reasons.clear();
}

std::optional<std::string_view> NudgeReceiver::receive(std::chrono::milliseconds timeout) {
  std::unique_lock lock(queue_->mutex);
  if (!queue_->ready.wait_for(lock, timeout, [&] { return !queue_->reasons.empty(); })) return std::nullopt;
  const std::string_view reason = queue_->reasons.front();
  queue_->reasons.pop_front();
  return reason;
}

std::pair<NudgeSender, NudgeReceiver> make_sync_nudges() {
  auto queue = std::make_shared<detail::NudgeQueue>();
  return {NudgeSender(queue), NudgeReceiver(queue)};
}

}  // namespace wendloft
