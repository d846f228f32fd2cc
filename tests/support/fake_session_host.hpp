#pragma once
// A stand-in for the agent context: state, queue and token slot with real
// locks, counted wake-ups and status posts, and a log of the steps taken.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/state/session.hpp"
#include "support/fake_data_protection.hpp"

namespace wendloft::test {

class FakeSessionHost final : public SessionHost {
 public:
  std::mutex& state_lock() override { return state_mutex; }
  State& state() override;
  std::mutex& queue_lock() override { return queue_mutex; }
  EventQueue& queue() override;
  std::optional<std::string> session_token() override;
  void set_session_token(std::optional<std::string> token) override;
  platform::DataProtection& data_protection() override { return protection; }
  void set_wake_event() override;
  void post_status_changed() override;

  State state_value;
  EventQueue queue_value;
  std::optional<std::string> token;
  FakeDataProtection protection;
  std::mutex state_mutex;
  std::mutex queue_mutex;
  // Runs inside set_session_token, before the slot changes.
  std::function<void()> on_token_change;
  // Runs inside set_wake_event, before it is counted.
  std::function<void()> on_wake;
  int wakes = 0;
  int status_posts = 0;
  // "state", "queue", "token=..." (set_session_token), "wake", "status": in call order.
  std::vector<std::string> steps;
};

}  // namespace wendloft::test
