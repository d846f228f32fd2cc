#include "agent/connection_cost.hpp"

#include "agent/agent_context.hpp"

namespace wendloft {

bool connection_metered() { return AGENT.expect().network_cost->is_metered_connection(); }

}  // namespace wendloft
