#include "agent/agent_context.hpp"

#include "core/panic.hpp"

namespace wendloft {

AgentContext::AgentContext(platform::DataProtection& protection, std::shared_ptr<platform::WakeEvent> wake,
                           std::unique_ptr<platform::HttpTransport> http_session, NudgeSender nudges)
    : http(std::move(http_session)), wake_event(std::move(wake)), events{.mutex{}, .value = std::move(nudges)},
      session(*this, protection) {}

std::mutex& AgentSession::state_lock() { return agent_.state.mutex; }
State& AgentSession::state() { return agent_.state.value; }
std::mutex& AgentSession::queue_lock() { return agent_.queue.mutex; }
EventQueue& AgentSession::queue() { return agent_.queue.value; }

std::optional<std::string> AgentSession::session_token() {
  std::lock_guard lock(agent_.token.mutex);
  return agent_.token.value;
}

void AgentSession::set_session_token(std::optional<std::string> next) {
  std::lock_guard lock(agent_.token.mutex);
  agent_.token.value = std::move(next);
}

void AgentSession::set_wake_event() { agent_.wake_event->set(); }

void AgentSession::post_status_changed() { post_agent_message(agent_, AgentMessage::status_changed); }

void post_agent_message(AgentContext& agent, AgentMessage message, std::uintptr_t wparam) {
  if (AgentWindow* window = agent.hwnd.load(std::memory_order_acquire)) window->post(message, wparam);
}

void send_agent_event(AgentContext& agent, std::string_view reason) {
  std::lock_guard lock(agent.events.mutex);
  agent.events.value.send(reason);
}

void AgentCell::set(std::unique_ptr<AgentContext> context) {
  AgentContext* expected = nullptr;
  if (!context_.compare_exchange_strong(expected, context.get(), std::memory_order_acq_rel))
    panic("agent context published twice");
  context.release();  // lives as long as the process
}

AgentContext& AgentCell::expect() const {
  AgentContext* context = get();
  if (context == nullptr) panic("agent started");
  return *context;
}

}  // namespace wendloft
