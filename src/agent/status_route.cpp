#include "agent/status_route.hpp"

#include <mutex>

#include "agent/agent_context.hpp"
#include "core/files/data_folder.hpp"
#include "core/files/whole_file.hpp"
#include "core/localapi/status_document.hpp"
#include "platform/environment.hpp"
#include "platform/system_figures.hpp"

namespace wendloft {
namespace {

void copy_state(AgentContext& agent, bool dev, State& out) {
  std::lock_guard lock(agent.state.mutex);
  const State& state = agent.state.value;
  out.server = state.server;
  out.thresholds = state.thresholds;
  out.test_until = state.test_until;
  out.onboarding_complete = state.onboarding_complete;
  out.developer = state.developer;
  if (!dev) return;
  out.tuning = state.tuning;
  out.tuning_checked_at = state.tuning_checked_at;
  out.models = state.models;
}

MemoryFigures memory_figures() {
  auto& figures = platform::system_figures();
  return {figures.working_set_bytes().value_or(0), figures.private_bytes().value_or(0)};
}

template <typename T>
T copy_of(Guarded<T>& guarded) {
  std::lock_guard lock(guarded.mutex);
  return guarded.value;
}

}  // namespace

Response build_status(bool log, bool dev) {
  AgentContext& agent = AGENT.expect();
  StatusSnapshot s;
  copy_state(agent, dev, s.state);

  std::lock_guard sign_in_lock(agent.sign_in.mutex);
  const SignInSlot& slot = agent.sign_in.value;
  s.sign_in = {slot.server, slot.auth, slot.verifier.has_value(), slot.error};
  s.memory = memory_figures();
  s.signed_in = is_signed_in(agent.session);
  s.pause = {agent.asleep, agent.locked, agent.disconnected, agent.display_off};
  s.capturing = agent.capturing;
  s.stats = copy_of(agent.scan_stats);
  s.test_mode = test_mode_active(agent.session);
  {
    std::lock_guard lock(agent.queue.mutex);
    s.queue_length = agent.queue.value.events.size();
  }
  {
    std::lock_guard lock(agent.sync_status.mutex);
    s.last_sync_at = agent.sync_status.value.last_at;
    s.last_sync_result = agent.sync_status.value.last_result;
  }
  s.os_label = agent.os_label;
  s.device = device_name(platform::computer_name());
  s.reports_ask = reports_ask;
  if (dev) {
    s.model_notes = copy_of(agent.model_notes);
    // A stored minute is an object; before the first full minute there is none.
    if (auto minute = copy_of(agent.minute); !minute.is_null()) s.minute = std::move(minute);
    s.tuning_note = copy_of(agent.tuning_note);
    s.metered = agent.network_cost->is_metered_connection();
  }
  if (log) {
    auto text = read_whole_file(data_folder() / "wendloft.log");
    s.log_lines = last_log_lines(text ? std::optional<std::string>(std::move(*text)) : std::nullopt);
  }
  return {200, status_document(s, log, dev)};
}

}  // namespace wendloft
