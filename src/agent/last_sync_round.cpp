#include "agent/last_sync_round.hpp"

#include <thread>

#include "agent/agent_context.hpp"
#include "agent/sync_thread.hpp"
#include "core/sync/sync_round.hpp"

namespace wendloft {

void last_sync_round(bool sharing, std::string_view reason) { sync_round(AGENT.expect().sync, sharing, reason); }

void start_models_check() { std::thread(models_check_thread).detach(); }

}  // namespace wendloft
