#include "agent/developer_routes.hpp"

#include <system_error>
#include <thread>

#include "agent/agent_context.hpp"
#include "agent/last_sync_round.hpp"
#include "core/localapi/developer_routes.hpp"
#include "core/localapi/local_replies.hpp"
#include "core/panic.hpp"
#include "core/sync/tuning_sync.hpp"
#include "core/time/unix_time.hpp"

namespace wendloft {

Response put_developer(const std::optional<json::Value>& body) {
  return put_developer(AGENT.expect().session, body, start_models_check);
}

Response delete_model(const std::optional<json::Value>& body) {
  const std::optional<std::string> slot = body_string_field(body, "slot");
  if (!slot || !is_known_slot(*slot)) return error_reply(400, "invalid");
  const bool deleted = delete_model_slot(AGENT.expect().sync, *slot, now_unix_ms());
  return {200, json::Value::object({{"deleted", json::Value::from_bool(deleted)}})};
}

void tuning_sync_thread() { tuning_sync(AGENT.expect().sync, now_unix_ms()); }

void start_tuning_sync() {
  try {
    std::thread(tuning_sync_thread).detach();
  } catch (const std::system_error&) {
    panic("failed to spawn thread");
  }
}

}  // namespace wendloft
