#include "agent/request_quit.hpp"

#include "agent/agent_context.hpp"

namespace wendloft {

void request_quit() {
  agent_quit_requested = true;
  agent_quitting = true;
  post_agent_message(AGENT.expect(), AgentMessage::quit_agent);
}

}  // namespace wendloft
