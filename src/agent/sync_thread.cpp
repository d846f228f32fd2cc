#include "agent/sync_thread.hpp"

#include <chrono>

#include "agent/agent_context.hpp"
#include "core/modelsync/sync_models.hpp"
#include "core/sync/sync_loop.hpp"
#include "core/sync/sync_round.hpp"

namespace wendloft {

void sync_thread(NudgeReceiver nudges) {
  AgentContext& agent = AGENT.expect();
  const WaitForNudge wait = [&nudges](std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const auto reason = nudges.receive(std::max(left, std::chrono::milliseconds(0)));
    return reason ? NudgeWait::message(*reason) : NudgeWait::timed_out();
  };
  run_sync_loop(agent.sync, wait, SYNC_TIMER_SECONDS);
}

void models_check_thread() { check_models_now(AGENT.expect().sync); }

}  // namespace wendloft
