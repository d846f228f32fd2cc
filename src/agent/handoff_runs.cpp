#include "agent/handoff_runs.hpp"

#include "core/api/monitoring.hpp"
#include "core/log/log.hpp"
#include "core/pipe/pipe_transport.hpp"
#include "core/queue/event_queue.hpp"
#include "core/state/state.hpp"
#include "core/sync/sync_round.hpp"
#include "core/token/device_token.hpp"
#include "core/version.hpp"

namespace wendloft {

namespace {

constexpr std::string_view RUN_KEY_PATH = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr std::string_view SCHEME_KEY_PATH = "Software\\Classes\\wendloft";

void close_settings_window(const HandoffServices& services) {
  if (const auto window = services.find_settings_window()) services.close_window(*window);
}

// The notice and a last round from the saved files, for an uninstall that no
// agent answered. Nothing is sent without a server, a token and a session.
void report_off_directly(const HandoffServices& services) {
  const State state = load_state(services.data_folder / STATE_FILE);
  if (!state.server) return;
  const std::optional<std::string> token = read_device_token(services.protection);
  if (!token) return;
  const std::unique_ptr<platform::HttpTransport> http = services.open_http();
  if (!http) return;
  const ApiSession session{state.server->base_url, *http, token};
  const auto notice = post_monitoring(session, "screen", "off");
  log_line_owned(std::string("monitoring-screen-off reason=uninstall-direct ok=") + (notice ? "true" : "false") +
                 " emailed=" + (notice && *notice ? "true" : "false"));
  std::mutex queue_lock;
  EventQueue queue = load_queue(services.data_folder / "queue.json");
  (void)post_sync(queue_lock, queue, session, make_heartbeat(services.clock.now_unix_ms(), false, services.os_label));
}

}  // namespace

bool post_to_agent(platform::LocalPipes& pipes, std::string_view path) {
  return pipe_request(pipes, Request{"POST", std::string(path), std::nullopt}).has_value();
}

void wait_agent_exit(const AgentExitWait& wait) {
  const std::int64_t deadline = wait.monotonic_ms() + wait.limit.count();
  while (wait.agent_lock_held()) {
    if (wait.monotonic_ms() >= deadline) {
      log_line("agent-exit-timeout");
      return;
    }
    wait.sleep(wait.step);
  }
}

void run_sign_in_handoff(const HandoffServices& services, std::string_view callback_url) {
  // The address holds the authorization code: it is sent, never logged.
  const Request request{"POST", "/local/auth-callback",
                        json::Value::object({{"url", json::Value::from_string(std::string(callback_url))}})};
  const bool delivered = pipe_request(services.pipes, request).has_value();
  log_line_owned(std::string("auth-handoff delivered=") + (delivered ? "true" : "false"));
  if (const auto window = services.find_settings_window()) services.raise_window(*window);
}

void run_uninstall_handoff(const HandoffServices& services) {
  close_settings_window(services);
  if (post_to_agent(services.pipes, "/local/uninstall"))
    services.wait_agent_exit();
  else
    report_off_directly(services);
  (void)services.registry.delete_value(RUN_KEY_PATH, "Wendloft");
  (void)services.registry.delete_value(RUN_KEY_PATH, "Tessarn");
  (void)services.registry.delete_key(SCHEME_KEY_PATH);
  log_line("uninstalled");
}

void run_update_handoff(const HandoffServices& services) {
  close_settings_window(services);
  if (post_to_agent(services.pipes, "/local/stop-for-update")) services.wait_agent_exit();
}

}  // namespace wendloft
