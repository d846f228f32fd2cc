#include "agent/account_routes.hpp"

#include "agent/agent_context.hpp"
#include "agent/last_sync_round.hpp"
#include "core/localapi/account_notices.hpp"

namespace wendloft {

void user_sign_out() {
  AgentContext& agent = AGENT.expect();
  user_sign_out(agent.session, *agent.http, last_sync_round);
}

void report_monitoring_off(std::string_view reason) {
  AgentContext& agent = AGENT.expect();
  report_monitoring_off(agent.session, *agent.http, last_sync_round, reason);
}

Response delete_account() {
  AgentContext& agent = AGENT.expect();
  return delete_account(agent.session, *agent.http);
}

}  // namespace wendloft
