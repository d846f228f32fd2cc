// The body of the thread that a confirmed tray quit starts.
#include "agent/account_routes.hpp"
#include "agent/agent_context.hpp"
#include "agent/agent_window_loop.hpp"

namespace wendloft {

void quit_thread() {
  AgentContext& agent = AGENT.expect();
  report_monitoring_off("quit");
  agent_quitting = true;
  post_agent_message(agent, AgentMessage::quit_agent);
}

}  // namespace wendloft
