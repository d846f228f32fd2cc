#include "update/update_thread.hpp"

#include <thread>

#include "core/files/data_folder.hpp"
#include "update/update_pass.hpp"

namespace wendloft {

void run_update_schedule(const UpdateSleep& sleep, const std::function<void()>& pass) {
  if (!sleep(builtin_update_first_delay())) return;
  do {
    pass();
  } while (sleep(UPDATE_INTERVAL));
}

void agent_update_pass(AgentContext& agent) {
  UpdateServices services;
  services.http = agent.http.get();
  services.network_cost = agent.network_cost.get();
  services.metered_downloads = [&agent] {
    std::lock_guard lock(agent.state.mutex);
    return agent.state.value.developer.metered_downloads;
  };
  services.quitting = [] { return agent_quitting.load(std::memory_order_acquire); };
  run_update_pass(builtin_update_endpoints(), services, data_folder());
}

void run_update_thread(const UpdateSleep& sleep) {
  run_update_schedule(sleep, [] { agent_update_pass(AGENT.expect()); });
}

void update_thread() {
  run_update_thread([](std::chrono::seconds duration) {
    std::this_thread::sleep_for(duration);
    return true;
  });
  std::terminate();  // unreachable: the agent's sleep never ends the schedule
}

}  // namespace wendloft
