#include "agent/last_sync_round.hpp"

#include <system_error>
#include <thread>

#include "agent/agent_context.hpp"
#include "agent/sync_thread.hpp"
#include "core/panic.hpp"
#include "core/sync/sync_round.hpp"

namespace wendloft {

void last_sync_round(bool sharing, std::string_view reason) { sync_round(AGENT.expect().sync, sharing, reason); }

void start_models_check() {
  try {
    std::thread(models_check_thread).detach();
  } catch (const std::system_error&) {
    panic("failed to spawn thread");
  }
}

}  // namespace wendloft
