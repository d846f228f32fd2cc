#include "support/fake_session_host.hpp"

namespace wendloft::test {

State& FakeSessionHost::state() {
  steps.push_back("state");
  return state_value;
}

EventQueue& FakeSessionHost::queue() {
  steps.push_back("queue");
  return queue_value;
}

std::optional<std::string> FakeSessionHost::session_token() { return token; }

void FakeSessionHost::set_session_token(std::optional<std::string> new_token) {
  if (on_token_change) on_token_change();
  steps.push_back(new_token ? "token=" + *new_token : "token=none");
  token = std::move(new_token);
}

void FakeSessionHost::set_wake_event() {
  if (on_wake) on_wake();
  steps.push_back("wake");
  ++wakes;
}

void FakeSessionHost::post_status_changed() {
  steps.push_back("status");
  ++status_posts;
}

}  // namespace wendloft::test
